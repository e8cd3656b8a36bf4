// Knot energies (the MD energy and its relatives, pinwheel, angle, length, thickness and lattice
// energies), the minimum distance between non-adjacent segments, and the commands energy and
// distance. Reads the bead positions only.
#include "dynamics/energy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/command.h"
#include "core/dates.h"
#include "core/interrupt_check.h"
#include "core/parallel.h"
#include "core/output.h"
#include "core/parameters.h"
#include "dynamics/forces.h"
#include "core/segment_distance.h"
#include "model/knot_measures.h"
#include "invariants/measures.h"
#include "core/data_record.h"
#include "model/knot_arrays.h"
#include "model/segment_box_tree.h"
#include "model/segment_iterators.h"
#include "model/segment_pair_rows.h"

EnergyFunction energy_model = md_energy;
static EnergyFunction& current_energy_function = energy_model;
char* energy_format = nullptr;
static char*& energy_display_format = energy_format;
static double energy_coefficients[4] = {0, 0, 0, 0};
int closest_pair_first = 0, closest_pair_second = 2;
static double intercomponent_minimum = 1e18;

double energy_function() { return energy_model ? energy_model() : md_energy(); }

static const char* kDefaultFormat = "E = %f";
static const char* format_in_force() { return energy_format ? energy_format : kDefaultFormat; }

static inline const Vec3& bead(int b) { return knot.bead_positions[b]; }
static inline double edge_length(int b) {
    const Vec3& p = bead(b);
    const Vec3& q = bead(knot.next_bead[b]);
    double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
static inline double segments_distance_squared(int i, int j) {
    return segment_distance_squared(bead(i), bead(knot.next_bead[i]), bead(j), bead(knot.next_bead[j]));
}

// ---- The MD energy: sum of |e_i| |e_j| / d_ij^2, the pair term of two segments at distance d.

static inline double md_pair_term(int i, int j) { return edge_length(i) * edge_length(j) / segments_distance_squared(i, j); }

// The segment pairs in fixed blocks of rows (model/segment_pair_rows.h), rebuilt by each sum.
static std::vector<PairRow> pair_rows;

double md_energy() {
    const int rows = build_pair_rows(pair_rows);
    std::vector<double> partial((rows + kRowsPerBlock - 1) / kRowsPerBlock, 0.0);
    ProgressMeter progress(static_cast<long>(partial.size()));
    auto block = [&](int b, int first, int end) {
        double sum = 0;
        auto add = [&](int i, int j) { sum += md_pair_term(i, j); };
        for (int r = first; r < end; r++) for_each_pair_of_row(pair_rows[r], add);
        partial[b] = sum;
        progress.advance();
    };
    row_blocks_stopped = false;
    for_each_row_block(rows, block);
    progress.finish();
    if (row_blocks_stopped) return std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    for (double p : partial) sum += p;
    return sum;
}

// The MD energy of a regular n-gon, as fitted: the reference MDnorm subtracts.
static double md_reference(int n) {
    static const double table[] = {2.0,       5.0,       7.0,       9.155849,  11.029436, 12.9518,   14.750776, 16.570953,
                                   18.325663, 20.091496, 21.81831,  23.548096, 25.259939, 26.968111, 28.667725};
    if (n < 4) return 0.0;
    if (n <= 18) return table[n - 4];
    double x = n;
    if (n <= 200) return -1.54393 + 1.69009 * x - 0.000556206 * x * x + 3.00773e-6 * x * x * x - 5.88831e-9 * x * x * x * x;
    return 1.6450707307 * x - 0.10798721548;
}

double MD_energy_normalized() { return md_energy() - md_reference(knot.bead_count); }

// Every bead stands for the segment to its next bead, so an open component counts its closing one.
double MD_energy_old() {
    const int n = knot.bead_count;
    auto add_row = [n](int i, double& sum) {
        for (int j = i + 1; j < n; j++)
            if (i != knot.prev_bead[j] && i != knot.next_bead[j]) sum += md_pair_term(i, j);
    };
    return blocked_row_sum(n, add_row);
}

// NaN when stopped, as MD_energy_old: the walk takes every pair of segments of two components.
double MD_energy_hu() {
    double sum = 0;
    if (!for_each_intercomponent_segment_pair_while([&](int i, int, int j, int) { sum += md_pair_term(i, j); },
                                                    [] { return long_loop_may_go_on("energy"); }))
        return std::numeric_limits<double>::quiet_NaN();
    return sum;
}

// ---- Minimum distance between non-adjacent segments.

// The search keeps the first closest pair of the pair walk (for_each_segment_pair's order): the
// least (squared distance, position of i, position of j) over the pairs whose distance is a
// number, so that the order in which pairs are met does not matter. With no such pair the
// distance is 1e18 and the pair -1, -1; a stopped search returns NaN and keeps the last pair.
namespace {

struct Closest {
    double d2 = std::numeric_limits<double>::infinity();
    int qi = std::numeric_limits<int>::max(), qj = std::numeric_limits<int>::max();
    int i = -1, j = -1;
};

inline bool closer(double d2, int qi, int qj, const Closest& best) {
    if (d2 != best.d2) return d2 < best.d2;
    return qi != best.qi ? qi < best.qi : qj < best.qj;
}

// The blocks' pairs compared in block order; the distance and the pair go out.
double closest_of(const std::vector<Closest>& found) {
    Closest best;
    for (const Closest& f : found)
        if (f.i >= 0 && closer(f.d2, f.qi, f.qj, best)) best = f;
    closest_pair_first = best.i;
    closest_pair_second = best.j;
    return best.i < 0 ? 1e18 : std::sqrt(best.d2);
}

// Every pair of the walk, row blocks on the threads: the reference the tree search answers to, and
// the search for knots whose coordinates are not all finite or too large to square.
double walk_every_pair() {
    const int rows = build_pair_rows(pair_rows);
    std::vector<Closest> found(static_cast<size_t>(block_count(rows)));
    ProgressMeter progress(static_cast<long>(found.size()));
    auto block = [&](int b, int first, int end) {
        Closest best;  // the block's first closest pair, as the walk meets them
        for (int r = first; r < end; r++) {
            auto visit = [&](int i, int j) {
                const double d2 = segments_distance_squared(i, j);
                if (d2 == d2 && (best.i < 0 || d2 < best.d2)) best = Closest{d2, r, j, i, j};
            };
            for_each_pair_of_row(pair_rows[static_cast<size_t>(r)], visit);
        }
        found[static_cast<size_t>(b)] = best;
        progress.advance();
    };
    row_blocks_stopped = false;
    for_each_row_block(rows, block);
    progress.finish();
    if (row_blocks_stopped) return std::numeric_limits<double>::quiet_NaN();
    return closest_of(found);
}

// ---- The same pair from a tree of segment boxes in chain order (model/segment_box_tree.h).
//
// From each segment i (at position q) a branch-and-bound descent meets the segments after it: a
// node is left out when all its positions are at or before q, or when its box lies farther from
// i's box than the least distance found so far by more than rounding, so that every pair in it is
// farther. A smooth knot's least distance is about one edge (segment i against i + 2), so each
// descent meets a handful of leaves: near-linear. The least distance found by any block bounds
// the others' descents; each block still keeps its own least pair by the order above, and the
// pair of least distance itself is never left out, so the blocks' results combined give the
// same pair on any number of threads.
bool search_box_tree(const SegmentBoxTree& t, double rounding, std::vector<Closest>& found) {
    const int m = static_cast<int>(t.seq.size());
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    std::atomic<double> shared{std::numeric_limits<double>::infinity()};
    constexpr int kRows = 256;
    const int blocks = (m + kRows - 1) / kRows;
    found.assign(static_cast<size_t>(blocks), Closest{});
    ProgressMeter progress(blocks);
    auto block = [&](int k) {
        Closest best;
        double best_d = std::numeric_limits<double>::infinity();
        std::vector<int> stack;
        stack.reserve(128);
        const int first = k * kRows, end = std::min(m, first + kRows);
        for (int q = first; q < end; q++) {
            const int i = t.seq[static_cast<size_t>(q)];
            double lo[3], hi[3];
            segment_box(i, lo, hi);
            // Whether the node holds no position after q, or lies too far to hold a closer pair.
            auto skip = [&](int node, double gap) {
                if (gap - rounding > std::min(best_d, shared.load(std::memory_order_relaxed))) return true;
                int a, b;
                node_span(t, node, &a, &b);
                return b <= q;
            };
            stack.clear();
            if (!skip(1, node_gap(t, 1, lo, hi))) stack.push_back(1);
            while (!stack.empty()) {
                const int node = stack.back();
                stack.pop_back();
                if (node >= t.leaves) {
                    const int a = std::max(q + 1, (node - t.leaves) * t.leaf_size), b = std::min(m, (node - t.leaves + 1) * t.leaf_size);
                    for (int r = a; r < b; r++) {
                        const int j = t.seq[static_cast<size_t>(r)];
                        if (!walked_pair(i, j, t.comp_of_bead)) continue;
                        const double d2 = segment_distance_squared(p[i], p[next[i]], p[j], p[next[j]]);
                        if (!closer(d2, q, r, best)) continue;
                        best = Closest{d2, q, r, i, j};
                        best_d = std::sqrt(d2);
                        double s = shared.load(std::memory_order_relaxed);
                        while (best_d < s && !shared.compare_exchange_weak(s, best_d)) {
                        }
                    }
                    continue;
                }
                // The nearer child is met first; a child is dropped here rather than popped.
                const int l = 2 * node, r = l + 1;
                const double gl = node_gap(t, l, lo, hi), gr = node_gap(t, r, lo, hi);
                const bool take_l = !skip(l, gl), take_r = !skip(r, gr);
                if (gl <= gr) {
                    if (take_r) stack.push_back(r);
                    if (take_l) stack.push_back(l);
                } else {
                    if (take_l) stack.push_back(l);
                    if (take_r) stack.push_back(r);
                }
            }
        }
        found[static_cast<size_t>(k)] = best;
        progress.advance();
    };
    if (!blocks_in_waves(blocks, block, "distance measure")) return false;
    progress.finish();
    return true;
}

}  // namespace

double all_pairs_minimum_segment_distance() { return walk_every_pair(); }

double minimum_segment_distance() {
    SegmentBoxTree t;
    build_segment_box_tree(t);
    // Coordinates that are not all finite, or whose squares could overflow, go through every pair.
    double largest = 0;
    bool tame = true;  // a NaN passes through a max unseen: each coordinate is asked itself
    for (int b : t.seq)
        for (const Vec3* v : {&bead(b), &bead(knot.next_bead[b])})
            for (double c : {v->x, v->y, v->z}) {
                tame = tame && std::fabs(c) < 1e100;
                largest = std::max(largest, std::fabs(c));
            }
    if (!tame) return walk_every_pair();
    // What a computed distance may lie below the true one, and a box distance above it.
    const double rounding = 1e-9 * (1 + largest);
    std::vector<Closest> found;
    if (!search_box_tree(t, rounding, found)) return std::numeric_limits<double>::quiet_NaN();
    return closest_of(found);
}

// NaN when stopped: the walk takes every pair of segments of two components, minutes on a long link.
static double shortest_distance_diff_comp() {
    double best = 1e18;
    int first = closest_pair_first, second = closest_pair_second;
    const bool whole = for_each_intercomponent_segment_pair_while(
        [&](int i, int, int j, int) {
            double d = std::sqrt(segments_distance_squared(i, j));
            if (d < best) {
                best = d;
                first = i;
                second = j;
            }
        },
        [] { return long_loop_may_go_on("distance"); });
    if (!whole) return std::numeric_limits<double>::quiet_NaN();
    closest_pair_first = first;
    closest_pair_second = second;
    intercomponent_minimum = best;
    return best;
}

// ---- Pseudo-energies.

double shortest_distance_pseudo_energy() { return 100.0 * params.close / minimum_segment_distance(); }

double size_pseudo_energy() {
    if (knot.bead_count < 1) return 0.0;
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double nbeads_pseudo_energy() { return knot.bead_count; }
double ncomps_pseudo_energy() { return knot.component_count; }

// ---- Pinwheel energy: the pinwheel term of every ordered pair of distinct beads' segments.

static double pinwheel_sum(bool trace) {
    // Without the trace and the debug output every row is pure arithmetic: rows go to the threads.
    if (!trace && !params.Debug) {
        const int n = knot.bead_count;
        const int* next = knot.next_bead;
        auto add_row = [n, next](int i, double& sum) {
            Vec3 E, F;
            for (int j = 0; j < n; j++)
                if (j != i) sum += symmetrical_energy_force(bead(i), bead(next[i]), bead(j), bead(next[j]), E, F, 1);
        };
        return blocked_row_sum(n, add_row);
    }
    double sum = 0;
    Vec3 E, F;
    const int* next = knot.next_bead;
    for (int i = 0; i < knot.bead_count; i++) {
        for (int j = 0; j < knot.bead_count; j++) {
            if (i == j) continue;
            bool traced = trace && ((i == 0 && j == 5) || (i == 5 && j == 0));
            if (trace) {
                params.Debug = traced ? 1022 : 0;
                if (traced) std::printf(i == 0 ? "\n\n0 5:" : "\n5 0:");
            }
            double v = symmetrical_energy_force(bead(i), bead(next[i]), bead(j), bead(next[j]), E, F, 1);
            if (traced) std::printf("value is %f\n", v);
            sum += v;
        }
    }
    if (trace) params.Debug = 0;
    return sum;
}

double symmetric_energy() { return pinwheel_sum(false); }
static double d_symmetric_energy() { return pinwheel_sum(false); }
static double test_symmetric_energy() { return pinwheel_sum(true); }

// For each bead of one component the nearest segment of the other; the largest such nearest
// distance, taken both ways. Only for exactly two components.
static double farthest_nearest(int from, int to) {
    const ComponentRecord& a = knot.component_table[from];
    const ComponentRecord& b = knot.component_table[to];
    double worst = 0;
    for (int i = a.first_bead; i <= a.last_bead; i++) {
        double nearest2 = 1e300;
        for (int j = b.first_bead; j <= b.last_bead; j++) {
            double d2 = segments_distance_squared(i, j);
            if (d2 < nearest2) nearest2 = d2;
        }
        double d = std::sqrt(nearest2);
        if (d > worst) worst = d;
    }
    return worst;
}

double max_min_energy() {
    if (knot.component_count != 2) return 0.0;
    return std::fmax(farthest_nearest(0, 1), farthest_nearest(1, 0));
}

// ---- Angle and length energies.

double angle_energy() {
    double sum = 0;
    for_each_segment([&](int b, int) { sum += std::fabs(angle_at_bead(knot.next_bead[b]) - params.bangle); });
    return sum;
}

// The number of right-angle turns (with bangle 180, the angle sum counts the turning).
double turn_energy() { return round_to_int(angle_energy() / 90.0); }

double length_energy() {
    double sum = 0;
    for (int b = 0; b < knot.bead_count; b++) sum += std::fabs(edge_length(b) - params.spring_length);
    return sum;
}

double thickness_energy() { return total_knot_length() / knot_thickness(); }

// Unevenness of angles and edges: (max A / min A) (max L / min L) - 1, times 1000.
double eek_energy() {
    double minA = 1e9, maxA = -102.2, minL = 1e9, maxL = -102.2;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = bead(b);
        const Vec3& n = bead(knot.next_bead[b]);
        const Vec3& q = bead(knot.prev_bead[b]);
        Vec3 u{n.x - p.x, n.y - p.y, n.z - p.z}, w{q.x - p.x, q.y - p.y, q.z - p.z};
        double L = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        double lw = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        double c = (L > 0 && lw > 0) ? (u.x * w.x + u.y * w.y + u.z * w.z) / (L * lw) : 1.0;
        c = c > 1 ? 1 : (c < -1 ? -1 : c);
        double A = std::acos(c);
        if (A < minA) minA = A;
        if (A > maxA) maxA = A;
        if (L < minL) minL = L;
        if (L > maxL) maxL = L;
    }
    return (maxA / minA * maxL / minL - 1.0) * 1000.0;
}

// Distance from the cubic lattice: each coordinate's offset from the nearest integer, plus the
// offset of the edge length from a whole number (a short edge counts 1).
double cubic_lattice_energy() {
    double sum = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        double L = edge_length(b);
        double g = L < 0.5 ? 1.0 : L - round_to_int(L);
        const Vec3& p = bead(b);
        for (int k = 0; k < 3; k++) {
            double x = p[k];
            double o = x - round_to_int(x);
            sum += o * o + g * g;
        }
    }
    return sum;
}

static double angle_MD_energy() {
    const double* c = energy_coefficients;
    double ea = angle_energy(), emd = md_energy();
    return c[0] * ea * ea + c[1] * emd * emd + c[2] * ea + c[3] * emd;
}

static double length_MD_energy() {
    const double* c = energy_coefficients;
    double el = length_energy(), emd = md_energy();
    return c[0] * el * el + c[1] * emd * emd + c[2] * el + c[3] * emd;
}

static double athickness_energy() { return knot_thickness(); }
static double ithickness_energy() { return inverse_thickness(); }
static double avxingnum_energy() { return exact_acn_and_writhe(); }

// ---- The energy command.

namespace {
struct EnergyModel {
    const char* name;
    EnergyFunction function;
};
// In matching order: a name given picks the first model it abbreviates.
const EnergyModel kModels[] = {
    {"MD", md_energy},
    {"MDnorm", MD_energy_normalized},
    {"MDold", MD_energy_old},
    {"MDhu", MD_energy_hu},
    {"shortest", shortest_distance_pseudo_energy},
    {"size", size_pseudo_energy},
    {"nbeads", nbeads_pseudo_energy},
    {"ncomps", ncomps_pseudo_energy},
    {"symm", symmetric_energy},
    {"se", symmetric_energy},
    {"dsymm", d_symmetric_energy},
    {"dse", d_symmetric_energy},
    {"tsymm", test_symmetric_energy},
    {"tse", test_symmetric_energy},
    {"maxmin", max_min_energy},
    {"angle", angle_energy},
    {"turn", turn_energy},
    {"length", length_energy},
    {"thickness", thickness_energy},
    {"athickness", athickness_energy},
    {"ithickness", ithickness_energy},
    {"eek", eek_energy},
    {"avxingnum", avxingnum_energy},
    {"cubic", cubic_lattice_energy},
    {"angMD", angle_MD_energy},
    {"lengthMD", length_MD_energy},
};
} // namespace

static bool bangle_note_printed = false;

// True when the text holds exactly one conversion of a double (f, e, E, g or G with optional
// flags, width and precision) and otherwise plain text and %%.
bool is_energy_format(const char* text) {
    int conversions = 0;
    for (const char* s = text; *s; s++) {
        if (*s != '%') continue;
        s++;
        if (*s == '%') continue;
        while (*s && std::strchr("-+ #0", *s)) s++;
        while (*s >= '0' && *s <= '9') s++;
        if (*s == '.') {
            s++;
            while (*s >= '0' && *s <= '9') s++;
        }
        if (!*s || !std::strchr("feEgG", *s)) return false;
        conversions++;
    }
    return conversions == 1;
}

static void print_energy_value(const char* fmt, double value) {
    char line[512];
    std::snprintf(line, sizeof line, fmt, value);
    print_text(line);
    print_text("\n");
    if (data_recording_on) data_set_double_field('e', value);
}

static void print_current_energy() {
    const double e = energy_model();
    if (!std::isnan(e)) print_energy_value(format_in_force(), e);  // a stopped measure has said so
}

static int select_energy_model(const char* name, double* doubles, int argc) {
    const EnergyModel* chosen = nullptr;
    for (const EnergyModel& m : kModels)
        if (match_abbrev(name, m.name)) {
            chosen = &m;
            break;
        }
    if (!chosen) {
        report_message("!Unknown energy model (choose from: MD MDnorm MDhu shortest thickness athickness ithickness "
                       "size symm maxmin nbeads ncomps angle turn length angMD lengthMD avxingnum eek cubic).");
        return 0;
    }
    energy_model = chosen->function;
    if (chosen->function == turn_energy) {
        params.bangle = 180.0;
        if (!bangle_note_printed) print_text("setting parameter `bangle' to 180.0\n");
        bangle_note_printed = true;
    } else if (chosen->function == thickness_energy) {
        print_text("energy is total length / knot thickness\n");
    } else if (chosen->function == athickness_energy) {
        print_text("energy is absolute knot thickness\n");
    } else if (chosen->function == ithickness_energy) {
        print_text("energy is 1.0 / absolute knot thickness\n");
    } else if (chosen->function == angle_MD_energy || chosen->function == length_MD_energy) {
        if (argc < 6) report_message("!needs four values");
        for (int k = 0; k < 4; k++) energy_coefficients[k] = doubles[2 + k];
        const double* c = energy_coefficients;
        if (chosen->function == angle_MD_energy)
            print_format("E = (%f) * E_a ^2 + (%f) * E_MD ^2 + (%f) * E_a + (%f) * E_MD\n", c[0], c[1], c[2], c[3]);
        else
            print_format("E = (%f) * E_L ^2 + (%f) * E_MD ^2 + (%f) * E_L + (%f) * E_MD\n", c[0], c[1], c[2], c[3]);
    }
    return 1;
}

static int compute_knot_energy(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    const char* word = argv[1];
    if (argc >= 1 && match_abbrev(word, "model")) {
        if (select_energy_model(argv[2], doubles, argc)) print_current_energy();
        return 1;
    }
    if (argc >= 1 && match_abbrev(word, "format")) {
        if (argc >= 2) {
            if (is_energy_format(argv[2])) {
                std::free(energy_format);
                energy_format = strdup(argv[2]);
            }
        }
        print_format("energy format string set to >%s<\n", format_in_force());
        return 1;
    }
    if (refuse_unmeasurable_knot()) return 1;
    if (argc >= 1 && match_abbrev(word, "-TeX")) {
        const double e = energy_model();
        if (!std::isnan(e)) print_energy_value("E_{MD} = %.1f", e);  // a stopped measure has said so
        return 1;
    }
    print_current_energy();
    return 1;
}

static int distance_command(char[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (refuse_unmeasurable_knot()) return 1;
    // No pair leaves the search's starting value (1e18), which is no distance to print.
    if (argc == 0) {
        double d = minimum_segment_distance();
        if (std::isnan(d)) return 1;  // stopped, after its message
        if (d >= 1e18) {
            report_message("!no two non-adjacent cylinders to measure");
            return 1;
        }
        print_format("minimum distance is %f between cylinder %d and cylinder %d\n", d, closest_pair_first,
                     closest_pair_second);
    } else {
        double d = shortest_distance_diff_comp();
        if (std::isnan(d)) return 1;  // stopped, after its message
        if (d >= 1e18) {
            report_message("!no two components to measure between");
            return 1;
        }
        print_format("minimum distance is %f between cylinder %d and cylinder %d (different components)\n", d,
                     closest_pair_first, closest_pair_second);
    }
    return 1;
}

void register_energy_commands() {
    register_command("energy", compute_knot_energy, kOpenInClosedWorld);
    register_command("distance,dist", distance_command, kOpenInClosedWorld);
}
