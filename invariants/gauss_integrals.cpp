// The Gauss integrals over segment pairs (midpoint, split and exact solid-angle quadratures of the
// average crossing number, the writhe and the linking values) and the counts over random views:
// crossing number, bridge number and the largest plane section.
#include <cmath>
#include <limits>
#include <cstdlib>
#include <vector>

#include "core/interrupt_check.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"
#include "invariants/crossings.h"
#include "invariants/dowker.h"
#include "invariants/exact_gauss_kernel.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/segment_pair_rows.h"

static double gauss_acn_sum = 0;
double gauss_writhe_sum = 0;
static int gauss_split_count = 1;
static double gauss_split_step = 1.0;

namespace {

// The pairwise linking matrix exists only during print_pairwise_gauss_linking.
std::vector<double> linking_matrix;

inline Vec3 diff(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 unit(const Vec3& v) {
    double l = std::sqrt(dot(v, v));
    return l == 0 ? v : Vec3{v.x / l, v.y / l, v.z / l};
}

// The exact term of segments p1-p2 and p3-p4: the signed solid angle of the pair
// (invariants/exact_gauss_kernel.cpp), |omega| for the ACN and omega for the writhe.
inline void exact_term(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, double* unsigned_out,
                       double* signed_out) {
    const double omega = exact_gauss_omega(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z, p4.x, p4.y, p4.z);
    *unsigned_out = std::fabs(omega);
    *signed_out = omega;
}

// The split term with s sample points per segment (s = 1 is the midpoint term): every pair of
// sample points adds (c . r) / |r|^3, c = a x b for the two sub-segments a and b.
inline void split_term(int i, int j, int s, double h, double* unsigned_out, double* signed_out) {
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    Vec3 a = diff(p[next[i]], p[i]), b = diff(p[next[j]], p[j]);
    a = Vec3{h * a.x, h * a.y, h * a.z};
    b = Vec3{h * b.x, h * b.y, h * b.z};
    Vec3 c = cross(a, b);
    double abs_sum = 0, sum = 0;
    Vec3 pi = Vec3{p[i].x + 0.5 * a.x, p[i].y + 0.5 * a.y, p[i].z + 0.5 * a.z};
    for (int k = 0; k < s; k++) {
        Vec3 pj = Vec3{p[j].x + 0.5 * b.x, p[j].y + 0.5 * b.y, p[j].z + 0.5 * b.z};
        for (int l = 0; l < s; l++) {
            Vec3 r = diff(pi, pj);
            double rr = dot(r, r);
            double term = dot(c, r) / (rr * std::sqrt(rr));
            abs_sum += std::fabs(term);
            sum += term;
            pj = Vec3{pj.x + b.x, pj.y + b.y, pj.z + b.z};
        }
        pi = Vec3{pi.x + a.x, pi.y + a.y, pi.z + a.z};
    }
    *unsigned_out = abs_sum;
    *signed_out = sum;
}

// Sums term(i, j, &unsigned, &signed) over the segment pairs (all non-adjacent ones, or those of
// different components), block by block (model/segment_pair_rows.h), into the two Gauss sums; then
// the writhe sum is divided by 2 pi in place and the ACN returned.
// The rows and block sums keep their room between calls: searches that evaluate the forms once per
// trial (the DNA loops) then allocate nothing.
std::vector<PairRow> rows;
std::vector<double> acn, writhe;

// Runs the blocks of rows, each filling its acn and writhe entries, and adds the entries in block
// order, so the sums are the same on any number of threads (a stop that cut the blocks short makes
// both NaN); then the writhe sum is divided by 2 pi in place and the ACN returned.
template <class Block>
double sum_row_blocks(int n, Block& block) {
    row_blocks_stopped = false;
    for_each_row_block(n, block);
    gauss_acn_sum = gauss_writhe_sum = 0;
    if (row_blocks_stopped) gauss_acn_sum = gauss_writhe_sum = std::numeric_limits<double>::quiet_NaN();
    for (size_t b = 0; b < acn.size(); b++) {
        gauss_acn_sum += acn[b];
        gauss_writhe_sum += writhe[b];
    }
    gauss_writhe_sum /= 2 * M_PI;
    return gauss_acn_sum / (2 * M_PI);
}

template <class Term>
double gauss_form(bool intercomponent_only, Term term) {
    const int n = build_pair_rows(rows);
    acn.assign(size_t(block_count(n)), 0.0);
    writhe.assign(size_t(block_count(n)), 0.0);
    ProgressMeter progress(block_count(n));
    auto block = [&](int b, int first, int end) {
        double a = 0, w = 0;
        auto visit = [&](int i, int j) {
            double u, s;
            term(i, j, &u, &s);
            a += u;
            w += s;
        };
        for (int r = first; r < end; r++) for_each_pair_of_row(rows[r], visit, intercomponent_only);
        acn[b] = a;
        writhe[b] = w;
        progress.advance();
    };
    return sum_row_blocks(n, block);
}

// The end points of every segment by its start bead, coordinate by coordinate, for the kernel.
std::vector<double> segment_ends;

// The exact form runs the kernel over the runs of consecutive partners of each row, in the blocks
// of gauss_form and in the same order, so it too is the same on any number of threads.
double exact_form() {
    const int n = build_pair_rows(rows);
    const int beads = knot.bead_count;
    const size_t B = static_cast<size_t>(beads);
    segment_ends.resize(6 * B);
    double* e = segment_ends.data();
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    for (size_t b = 0; b < B; b++) {
        const Vec3& q = p[next[b]];
        e[b] = p[b].x;
        e[B + b] = p[b].y;
        e[2 * B + b] = p[b].z;
        e[3 * B + b] = q.x;
        e[4 * B + b] = q.y;
        e[5 * B + b] = q.z;
    }
    const GaussSegmentEnds ends{e, e + B, e + 2 * B, e + 3 * B, e + 4 * B, e + 5 * B};
    acn.assign(size_t(block_count(n)), 0.0);
    writhe.assign(size_t(block_count(n)), 0.0);
    ProgressMeter progress(block_count(n));
    auto block = [&](int b, int first, int end) {
        double a = 0, w = 0;
        auto run = [&](int i, int j_begin, int j_end) {
            const Vec3& p1 = p[i];
            const Vec3& p2 = p[next[i]];
            exact_gauss_run(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, ends, j_begin, j_end, &a, &w);
        };
        for (int r = first; r < end; r++) for_each_pair_run_of_row(rows[r], run);
        acn[b] = a;
        writhe[b] = w;
        progress.advance();
    };
    return sum_row_blocks(n, block);
}

bool accept_splits(int splits) {
    if (splits < 1 || splits > 16) {
        report_message("!Bad value for number of splits.");
        return false;
    }
    gauss_split_count = splits;
    gauss_split_step = 1.0 / splits;
    return true;
}

double split_form(int splits, bool intercomponent_only) {
    if (!accept_splits(splits)) return 0;
    const int s = gauss_split_count;
    const double h = gauss_split_step;
    return gauss_form(intercomponent_only,
                      [s, h](int i, int j, double* u, double* w) { split_term(i, j, s, h, u, w); });
}

}  // namespace

double midpoint_gauss_acn() {
    return gauss_form(false, [](int i, int j, double* u, double* w) { split_term(i, j, 1, 1.0, u, w); });
}

double split_gauss_acn(int splits) { return split_form(splits, false); }
double split_gauss_linking(int splits) { return split_form(splits, true); }

double exact_acn_and_writhe() { return exact_form(); }

bool gauss_measure_undefined(double value) {
    if (std::isfinite(value)) return false;
    if (!row_blocks_stopped) report_message("!no average crossing number: two segments of the knot meet");
    return true;
}

double exact_writhe() {
    exact_form();
    return gauss_writhe_sum;
}

void exact_acn_writhe_pair(double* acn_out, double* writhe_out) {
    double acn = exact_form();
    if (acn_out) *acn_out = acn;
    if (writhe_out) *writhe_out = gauss_writhe_sum;
}

// The entries are sums of signed solid angles over the pairs of two components: 4 pi times the
// linking number.
void print_pairwise_gauss_linking() {
    const int n = knot.component_count;
    if (n < 2) return;
    linking_matrix.assign(static_cast<size_t>(n) * n, 0.0);
    gauss_acn_sum = gauss_writhe_sum = 0;
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    for_each_segment_pair([&](int i, int ci, int j, int cj) {
        double u, s;
        exact_term(p[i], p[next[i]], p[j], p[next[j]], &u, &s);
        gauss_acn_sum += u;
        gauss_writhe_sum += s;
        if (ci != cj) linking_matrix[static_cast<size_t>(ci) * n + cj] += s;
    });
    gauss_writhe_sum /= 2 * M_PI;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            print_format("%d, %d: %f\n", i, j, linking_matrix[static_cast<size_t>(i) * n + j] / (4 * M_PI));
    linking_matrix.clear();
    linking_matrix.shrink_to_fit();
}

// ---- Random views ----

double average_crossings_bf(int views, int print) {
    if (views < 1) views = 500;
    Vec3 best_dir{0, 0, 1};
    int best = crossings_in_direction(best_dir);
    if (best < 0) return std::nan("");  // stopped, after its message: nothing measured
    bool view_stopped = false;
    double sum = 0;
    ProgressMeter progress(views);
    for (int v = 0; v < views; v++, progress.advance()) {
        if (!long_loop_may_go_on("acn bf")) {
            views = v;  // the mean of the views looked at
            break;
        }
        Vec3 d;
        random_unit_vector(&d);
        int count = crossings_in_direction(d);
        if (count < 0) {  // a view stopped: the mean of the views before it
            views = v;
            view_stopped = true;
            break;
        }
        if (count < best) {
            best = count;
            best_dir = d;
        }
        sum += count;
    }
    progress.finish();
    double mean = views > 0 ? sum / views : 0;
    if (!print || views < 1) return mean;
    print_format("Average xing # (bf: %d views) = %f +- %f   (min = %d, dir %f %f %f)\n", views, mean,
                 mean / std::sqrt(static_cast<double>(views)), best, best_dir.x, best_dir.y, best_dir.z);
    // The finder is left on the direction of fewest crossings (not after a stop: that search
    // would take as long as the one stopped). The beads' saved positions are not touched: they
    // hold the anchors of the relaxation.
    if (!view_stopped) crossings_in_direction(best_dir);
    return mean;
}

namespace {
const Vec3* bridge_view_source = nullptr;  // the positions average_bridge_number copied
}

// The bridges of the diagram seen along d (the knot is turned to look along d; called from
// average_bridge_number, which holds the copy of the positions it turns).
static int bridges_in_view(const Vec3& d) {
    Vec3 u, w;
    perpendicular_pair(&u, &w, &d);
    if (!params.silent) print_format("Projection direction: %f %f %f\n", d.x, d.y, d.z);
    if (bridge_view_source) {
        for (int b = 0; b < knot.bead_count; b++) {
            const Vec3& s = bridge_view_source[b];
            knot.bead_positions[b] = Vec3{dot(u, s), dot(w, s), dot(d, s)};
        }
    }
    int bridges = dowker_bridge_count();
    if (!params.silent) {
        execute_command_line("disp t");
        execute_command_line("nap .2");
        print_text("\n");
    }
    return bridges;
}

double average_bridge_number(int views, int show_limit, int* views_done) {
    if (views_done) *views_done = 0;
    if (views < 1) return 0;
    const int saved_projection = xing_projection_index();
    const int saved_silent = params.silent;
    set_xing_projection_index(kXingZ);
    if (views > show_limit) params.silent = 1;
    auto restore = [&] {
        set_xing_projection_index(saved_projection);
        params.silent = saved_silent;
    };
    Vec3* copy = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * static_cast<size_t>(knot.bead_count > 0 ? knot.bead_count : 1)));
    if (!copy) {
        report_message("!Can't get memory!!!  This is bad!!!!");
        restore();
        return 0;
    }
    for (int b = 0; b < knot.bead_count; b++) copy[b] = knot.bead_positions[b];
    bridge_view_source = copy;
    double sum = 0;
    ProgressMeter progress(views);
    // The views' own output is silenced, their progress is not (unless the user silenced it).
    auto advance = [&] {
        const int views_silent = params.silent;
        params.silent = saved_silent;
        progress.advance();
        params.silent = views_silent;
    };
    int stopped_at = -1;  // its message waits for the output that the views silenced
    for (int v = 0; v < views; v++, advance()) {
        if (!long_loop_may_go_on("abn")) {
            views = stopped_at = v;  // the mean of the views looked at
            break;
        }
        Vec3 d;
        random_unit_vector(&d);
        const int bridges = bridges_in_view(d);
        if (crossing_search_stopped()) {  // that view measured nothing: the mean of those before it
            views = stopped_at = v;
            break;
        }
        sum += bridges;
    }
    progress.finish();
    bridge_view_source = nullptr;
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b] = copy[b];
    std::free(copy);
    restore();
    params.dirty = 1;
    if (views_done) *views_done = views;
    if (stopped_at >= 0) report_formatted_int("!abn stopped after %d views", stopped_at);
    return views > 0 ? sum / views : 0;
}

int max_plane_intersections(const Vec3& d) {
    if (knot.bead_count < 1) return 0;
    std::vector<double> height(static_cast<size_t>(knot.bead_count));
    double lo = 1e300, hi = -1e300;
    for (int b = 0; b < knot.bead_count; b++) {
        double h = dot(d, knot.bead_positions[b]);
        height[static_cast<size_t>(b)] = h;
        if (h < lo) lo = h;
        if (h > hi) hi = h;
    }
    lo -= 0.1;
    hi += 0.1;
    const double step = (hi - lo) / 107;
    int best = 0;
    for (int k = 0; k < 108; k++) {
        const double plane = lo + k * step;
        int count = 0;
        for_each_segment([&](int b, int) {
            if ((height[static_cast<size_t>(b)] - plane) * (height[static_cast<size_t>(knot.next_bead[b])] - plane) < 0)
                count++;
        });
        if (count > best) best = count;
    }
    return best;
}
