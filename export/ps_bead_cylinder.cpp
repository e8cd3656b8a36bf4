// The PostScript page of a knot drawn as beads and cylinders: its own projection of the beads, one
// disc per bead and depth-ordered cylinder stretches, painted back to front. Never touches the
// drawing hooks or the knot's arrays (the page positions live in this module's own table).
#include "export/ps_bead_cylinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/graph_model.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/ps_document.h"
#include "export/ps_fragments.h"
#include "export/ps_options.h"
#include "export/ps_text.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"

namespace {

constexpr int kBeadKind = 2, kCappedKind = 0, kUncappedKind = 1;
// A template larger than this is not a page template: refused rather than copied per component.
constexpr long kMaxTemplateBytes = 256 * 1024;

struct PagePoint {
    double x, y, z;  // page x, y and the depth key 400 (D.P) + 400
};

std::vector<PagePoint> page_points;  // per bead, for one output

bool cylinders_only() { return knot_drawing_mode == 2; }
bool beads_only() { return knot_drawing_mode == 16; }
bool pair_table_mode() { return params.HVA != 0; }

// The counting pass only sizes the store; the writing pass claims the next slot, or null (counted
// all the same) once the store is full.
PsFragment* claim_fragment() {
    PsProjection& q = ps_projection;
    if (!q.collecting) {
        q.capacity++;
        return nullptr;
    }
    if (q.count >= q.capacity) {
        q.count++;
        return nullptr;
    }
    PsFragment* f = &q.store[q.count++];
    *f = PsFragment{};
    return f;
}

void add_stretch(bool capped, int component, const PagePoint& a, const PagePoint& b) {
    PsFragment* claimed = claim_fragment();
    if (!claimed) return;
    PsFragment& f = *claimed;
    f.key = (a.z + b.z) / 2;
    f.points[0] = a.x;
    f.points[1] = a.y;
    f.points[2] = b.x;
    f.points[3] = b.y;
    f.kind = capped ? kCappedKind : kUncappedKind;
    f.component = component;
}

PagePoint middle(const PagePoint& a, const PagePoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// A stretch of (3-D) length at least pssdl is halved; the first half is cut again by the same
// rule, the second half by repeated halving towards B, so a segment of length L' ends as 2^k
// equal stretches, k the least with L' / 2^k < pssdl. Only the stretch starting at the far end A
// is capped. (The writer refuses a pssdl that would cut one segment into more than 2^20 pieces.)
void add_cylinder_stretches(bool first, int component, double length, const PagePoint& a, const PagePoint& b) {
    if (length < params.pssdl) {
        add_stretch(first, component, a, b);
        return;
    }
    double h = length / 2;
    PagePoint last = middle(a, b);
    add_cylinder_stretches(first, component, h, a, last);
    while (h >= params.pssdl) {
        h /= 2;
        const PagePoint next = middle(last, b);
        add_cylinder_stretches(false, component, h, last, next);
        last = next;
    }
    add_stretch(false, component, last, b);
}

// The visible length of a segment is L - 0.8 bradius (the beads hide its ends); the far end A
// (smaller key, lowered a little so that the segment sorts behind the bead at A) moves towards B
// so that B->A keeps L'/L of its length.
void add_segment(int i, int j, int component) {
    const Vec3& p = knot.bead_positions[i];
    const Vec3& r = knot.bead_positions[j];
    const double length = point_distance(&p, &r);
    if (length == 0) return;
    const double visible = length - 0.8 * params.bradius;
    PagePoint a = page_points[static_cast<size_t>(i)], b = page_points[static_cast<size_t>(j)];
    if (b.z < a.z) std::swap(a, b);
    a.z -= 0.00001;
    const double t = visible / length;
    a.x = b.x + (a.x - b.x) * t;
    a.y = b.y + (a.y - b.y) * t;
    a.z = b.z + (a.z - b.z) * t;
    add_cylinder_stretches(true, component, visible, a, b);
}

void add_bead(int bead, int component) {
    PsFragment* claimed = claim_fragment();
    if (!claimed) return;
    PsFragment& f = *claimed;
    const PagePoint& pp = page_points[static_cast<size_t>(bead)];
    f.key = pp.z;
    f.points[0] = pp.x;
    f.points[1] = pp.y;
    f.kind = kBeadKind;
    f.component = component;
}

void collect_bead_cylinder_fragments() {
    const bool pass2 = ps_projection.collecting;
    if (!cylinders_only()) {
        if (pass2) print_text("Writing raw beads ... ");
        if (pair_table_mode()) {
            for (int b = 0; b < knot.bead_count; b++) add_bead(b, 0);
        } else {
            for (int k = 0; k < knot.component_count; k++) {
                const ComponentRecord& c = knot.component_table[k];
                for (int b = c.first_bead; b <= c.last_bead; b++) add_bead(b, k);
            }
        }
    }
    if (beads_only()) return;
    if (pass2) print_text("Done!\nWriting raw cylinders ... ");
    if (pair_table_mode()) {
        const int n = std::min(knot.bead_count, graph.pair_beads);
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (pair_is_edge(i, j)) add_segment(i, j, 0);
        return;
    }
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        const int last = c.closed ? c.last_bead : c.last_bead - 1;
        for (int b = c.first_bead; b <= last; b++) add_segment(b, knot.next_bead[b], k);
    }
}

// The template file whole, or empty (after a message) when it is missing or too large.
std::string read_template(const char* name) {
    const std::string path = resource_dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        report_formatted_string("!can't find file %s", path.c_str());
        return "";
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, got);
        if (static_cast<long>(text.size()) > kMaxTemplateBytes) {
            std::fclose(f);
            report_formatted_string("!template `%s' is larger than 256 kB, not used", path.c_str());
            return "";
        }
    }
    std::fclose(f);
    return text;
}

// ccmode 4: the template once per component, BLACK, WHITE (the component's colour) and COMP (its
// index) filled in. In pair-table mode every bead is drawn with bd0, so block 0 is always there.
void write_component_templates(FILE* out) {
    const std::string text = read_template("ps/beads-n-cyls.ps");
    const int blocks = std::max(knot.component_count, pair_table_mode() ? 1 : 0);
    for (int i = 0; i < blocks; i++) {
        double r = 0.5, g = 0.5, b = 0.5;
        if (i < knot.component_count) {
            const ComponentRecord& c = knot.component_table[i];
            r = c.red;
            g = c.green;
            b = c.blue;
        }
        const std::string white = format_to_string("%f %f %f  setrgbcolor\n", r, g, b);
        std::string block = text;
        replace_all(block, "BLACK", "0 0 0 setrgbcolor\n");
        replace_all(block, "WHITE", white);
        replace_all(block, "COMP", std::to_string(i));
        std::fprintf(out, "\n%s\n", block.c_str());
    }
}

// The per-component names the data lines call. With cylinders only the cylinder names are still
// needed (the lines call cc<i> and uc<i>); in pair-table mode everything is drawn as component 0.
void write_plain_procedures(FILE* out) {
    copy_file_to_stream(resource_dir.c_str(), "ps/balls-n-sticks.ps", out);
    if (!cylinders_only()) {
        std::fprintf(out, "%% The following are provided for convenience      if you want to\n"
                          "%% customize the appearance of different beads.\n\n");
        if (pair_table_mode()) std::fprintf(out, "/bd0 {bd} def\n");
    }
    if (pair_table_mode() && !beads_only()) std::fprintf(out, "/cc0 {cc} def\n/uc0 {uc} def\n");
    for (int k = 0; k < knot.component_count; k++) {
        if (!cylinders_only()) std::fprintf(out, "/bd%d {bd} def\n", k);
        std::fprintf(out, "/cc%d {cc} def\n/uc%d {uc} def\n", k, k);
    }
    std::fprintf(out, "\n %% End bd definitions\n\n");
}

void free_store() {
    ps_projection.store.clear();
    ps_projection.store.shrink_to_fit();
    page_points.clear();
    page_points.shrink_to_fit();
}

// The longest visible segment, for the bound on the number of stretches.
double longest_visible_segment() {
    double longest = 0;
    auto take = [&](int i, int j) {
        longest = std::max(longest, point_distance(&knot.bead_positions[i], &knot.bead_positions[j]) - 0.8 * params.bradius);
    };
    if (beads_only()) return 0;
    if (pair_table_mode()) {
        const int n = std::min(knot.bead_count, graph.pair_beads);
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (pair_is_edge(i, j)) take(i, j);
        return longest;
    }
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        const int last = c.closed ? c.last_bead : c.last_bead - 1;
        for (int b = c.first_bead; b <= last; b++) take(b, knot.next_bead[b]);
    }
    return longest;
}

}  // namespace

// The page: x = s (X.P - xs) + xt, y = s (Y.P - ys) + yt with the view's axes at full precision,
// the key z = 400 (D.P) + 400 (larger is nearer the viewer), fragments painted by ascending key.
int write_bead_cylinder_postscript(std::string& name, int argc, double number) {
    PsProjection& q = ps_projection;
    if (argc >= 2) params.pssdl = number;
    if (argc < 1 || name.empty()) name = "psout";
    if (!ends_with_nocase(name, ps_options.extension.c_str())) name += ps_options.extension;
    if (!(params.pssdl > 0) || !std::isfinite(params.pssdl)) {
        report_message("!bad value for subdivision limit");
        params.pssdl = 0.2;
        return 0;
    }
    const double longest = longest_visible_segment();
    if (!std::isfinite(longest) || longest / params.pssdl > 1048576.0) {
        report_format("!subdivision limit %g would cut a segment of length %g into more than 2^20 stretches",
                      params.pssdl, longest);
        return 0;
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 0;

    const double* m = view_matrix.m;
    q.X = Vec3{m[0], m[4], m[8]};
    q.Y = Vec3{m[1], m[5], m[9]};
    cross_product(&q.D, &q.X, &q.Y);
    normalize_vector(&q.D, &q.D);
    normalize_vector(&q.X, &q.X);
    normalize_vector(&q.Y, &q.Y);

    q.xmin = q.ymin = 1e300;
    q.xmax = q.ymax = -1e300;
    for (int b = 0; b < knot.bead_count; b++) {
        double x, y;
        ps_view_point(knot.bead_positions[b], &x, &y);
        q.xmin = std::min(q.xmin, x);
        q.xmax = std::max(q.xmax, x);
        q.ymin = std::min(q.ymin, y);
        q.ymax = std::max(q.ymax, y);
    }
    // The picture reaches past the bead centres by the larger drawn radius: beads (bradius) unless
    // only cylinders are drawn, cylinders (cradius) unless only beads are.
    double reach = cylinders_only() ? 0 : params.bradius;
    if (!beads_only()) reach = std::max(reach, params.cradius);
    q.xmin -= reach;
    q.ymin -= reach;
    q.xmax += reach;
    q.ymax += reach;
    const PsOptions& o = ps_options;
    double px0, py0, px1, py1;
    if (o.phantom && std::sscanf(o.phantom, "%lf %lf %lf %lf", &px0, &py0, &px1, &py1) == 4) {
        q.xmin = px0;
        q.ymin = py0;
        q.xmax = px1;
        q.ymax = py1;
        print_std_string(format_to_string("Using phantom knot with extent (%.3f, %.3f) to (%.3f, %.3f).\n", q.xmin,
                                          q.ymin, q.xmax, q.ymax));
    }
    q.xr = q.xmax - q.xmin;
    q.yr = q.ymax - q.ymin;
    q.range_max = std::max(q.xr, q.yr);
    if (!(q.xr != 0) || !(q.yr != 0) || !std::isfinite(q.xr) || !std::isfinite(q.yr)) {
        report_message("!x or y range is zero");
        discard_output(f);
        return 0;
    }
    q.xs = (q.xmin + q.xmax) / 2;
    q.ys = (q.ymin + q.ymax) / 2;
    const int* box = o.square_bbox;
    q.s = params.psscale > 0 ? params.psscale : std::min((box[2] - box[0]) / q.xr, (box[3] - box[1]) / q.yr);
    q.xt = (box[0] + box[2]) / 2.0;
    q.yt = (box[1] + box[3]) / 2.0;
    ps_page_bounding_box(&q.llx, &q.lly, &q.urx, &q.ury);

    const size_t slash = name.rfind('/');
    int header_box[4];
    ps_header_box(q, header_box);
    write_eps_header(f, slash == std::string::npos ? name : name.substr(slash + 1), header_box[0], header_box[1],
                     header_box[2], header_box[3]);
    if (params.pszinfo) std::fprintf(f, "\n%% Begin mergeinclude\n\n");
    std::fprintf(f, "\n\n%% Begin definitions\n\n");
    std::fprintf(f, "%% Page size: %s  %.0f x %.0f (in PostScript points)\n\n", ps_comment_text(o.page_name).c_str(),
                 o.page_width, o.page_height);
    std::fprintf(f, "\n%% High resolution bounding box:\n/bbox_llx %f def /bbox_lly %f def /bbox_urx %f def /bbox_ury %f def\n\n",
                 q.llx, q.lly, q.urx, q.ury);
    std::fprintf(f, "\n%% Scaled by %f\n", q.s);
    std::fprintf(f, "/beadR %f def\n", q.s * params.bradius);
    std::fprintf(f, "/cylR %f def\n\n", q.s * params.cradius);
    write_ps_transform(f);
    if (params.ccmode == 4) write_component_templates(f);
    else write_plain_procedures(f);
    std::fprintf(f, "%% End definitions\n\n");
    if (params.pszinfo) std::fprintf(f, "\n%% End mergeinclude\n\n");
    std::fprintf(f, "\n\ngsave\n\n%% Begin data\n\n");
    write_outline(f, kPsClip);

    page_points.resize(static_cast<size_t>(knot.bead_count));
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = knot.bead_positions[b];
        PagePoint& pp = page_points[static_cast<size_t>(b)];
        ps_page_point(p, &pp.x, &pp.y);
        pp.z = 400.0 * dot_product(&q.D, &p) + 400.0;
    }
    q.collecting = false;
    q.capacity = 0;
    q.count = 0;
    q.comparisons = 0;
    collect_bead_cylinder_fragments();
    q.store.assign(q.capacity, PsFragment{});
    q.collecting = true;
    collect_bead_cylinder_fragments();
    q.collecting = false;
    if (q.count != q.capacity) {
        print_std_string(format_to_string("psout_index and psout_nfragments differ! (%zu, %zu)\n", q.count, q.capacity));
        free_store();
        discard_output(f);
        return 0;
    }
    print_text("Done!\n");
    if (params.pssort) {
        print_text("Sorting ... ");
        sort_fragments_by_key(q.store);
        if (params.Debug) std::printf("number of qsort comparisons is %ld.\n", q.comparisons);
    } else {
        print_text("\n*** NOT sorting *** -- ");
    }
    for (const PsFragment& fr : q.store) {
        const double* p = fr.points;
        if (fr.kind == kBeadKind) std::fprintf(f, "%.2f %.2f bd%d", p[0], p[1], fr.component);
        else
            std::fprintf(f, "%.2f %.2f %.2f %.2f %s%d", p[0], p[1], p[2], p[3], fr.kind == kCappedKind ? "cc" : "uc",
                         fr.component);
        if (params.pszinfo) std::fprintf(f, " %% Zpos %f\n", fr.key);
        else std::fputc('\n', f);
    }
    write_outline(f, kPsFrame);
    std::fprintf(f, "%% End data\n");
    std::fprintf(f, params.badEPSF ? "grestore %% showpage\n" : "grestore showpage\n");
    const size_t fragments = q.count;
    free_store();
    if (!close_file(f)) return 0;
    print_formatted_int("Number of fragments = %d.\n", static_cast<int>(fragments));
    if (!q.quiet) print_formatted_string("PostScript written to `%s'.\n", name.c_str());
    return 1;
}
