// Owns the PostScript projection and fragment store for the length of one psout: two drawing
// passes (count, then collect), the markers, the sort, and the hand-over to the document writer.
// Hidden surfaces come only from the painter's order; nothing is clipped.
#include "export/ps_fragments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "export/export_services.h"
#include "export/pdf_output.h"
#include "export/ps_document.h"
#include "export/ps_old_method.h"
#include "export/ps_options.h"
#include "export/psout.h"
#include "invariants/crossing_engine.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/overlays/scene_extras.h"
#include "render/tubes/smooth_tubes.h"

PsProjection ps_projection;

std::vector<PsHolderDisc> (*ps_holder_discs_hook)() = nullptr;
std::vector<PsHolderDisc> ps_holder_discs() { return ps_holder_discs_hook ? ps_holder_discs_hook() : std::vector<PsHolderDisc>(); }

void ps_page_point(const Vec3& p, double* x, double* y) {
    const PsProjection& q = ps_projection;
    *x = q.s * (dot_product(&q.X, &p) - q.xs) + q.xt;
    *y = q.s * (dot_product(&q.Y, &p) - q.ys) + q.yt;
}

void ps_view_point(const Vec3& p, double* x, double* y) {
    *x = dot_product(&ps_projection.X, &p);
    *y = dot_product(&ps_projection.Y, &p);
}

static void widen_extent(double x, double y) {
    PsProjection& q = ps_projection;
    q.xmin = std::min(q.xmin, x);
    q.xmax = std::max(q.xmax, x);
    q.ymin = std::min(q.ymin, y);
    q.ymax = std::max(q.ymax, y);
}

// The next slot of the store, or null (counted all the same) once the store is full: the count
// check after the pass then abandons the output.
static PsFragment* next_fragment() {
    PsProjection& q = ps_projection;
    PsFragment* f = nullptr;
    if (q.count < q.capacity) {
        f = &q.store[q.count];
        *f = PsFragment{};
    } else {
        std::printf("%zu %zu\n", q.count, q.capacity);
    }
    q.count++;
    return f;
}

// ---- patches ----

// psmode 11: at the start of every ring of patches the position along the component in degrees,
// (ring number) x 360 / (ncurve x beads of the component).
static void ps_fragment_angle() {
    if (params.psmode != 11) return;
    const int n = params.par_Npoly;
    if (params.nsegments <= 0 || n % params.nsegments != 0) return;
    if (drawing_component < 0 || drawing_component >= knot.component_count) return;
    const ComponentRecord& c = knot.component_table[drawing_component];
    const double along = static_cast<double>(params.ncurve) * (c.last_bead - c.first_bead + 1);
    if (along > 0) ps_projection.current_angle = static_cast<float>((n / params.nsegments) * 360.0 / along);
}

// Shade of a corner: its normal towards the viewer (N.D) times `value`, kept inside (0, 1) and
// raised to psshade when that is positive. The key 100 x (sum of the corner depths) + 400 is
// 400 x (mean depth) + 400, so a patch sorts beside the depth marker of its mean depth.
void ps_emit_patch_fragment() {
    PsProjection& q = ps_projection;
    ps_fragment_angle();
    Vec3 normal_sum{0, 0, 0};
    for (int c = 0; c < 4; c++) add_vector(&normal_sum, &normal_sum, &face_normals[c]);
    if (params.psbackface && dot_product(&normal_sum, &q.D) < 0) return;
    double shade[4], x[4], y[4], depth_sum = 0;
    for (int c = 0; c < 4; c++) {
        double s = dot_product(&face_normals[c], &q.D) * params.value;
        s = std::min(std::max(s, 0.000001), 0.99999);
        if (params.psshade > 0) s = std::pow(s, params.psshade);
        shade[c] = s;
        ps_page_point(face_vertices[c], &x[c], &y[c]);
        depth_sum += dot_product(&q.D, &face_vertices[c]);
    }
    q.patch_counter++;
    if (!q.collecting) {
        for (int c = 0; c < 4; c++) widen_extent(x[c], y[c]);
        return;
    }
    PsFragment line_fragment{};
    PsFragment* f = q.scratch ? &line_fragment : next_fragment();
    if (!f) return;
    f->key = 100.0 * depth_sum + 400.0;
    for (int c = 0; c < 4; c++) {
        f->points[2 * c] = x[c];
        f->points[2 * c + 1] = y[c];
        f->shades[c] = shade[c];
    }
    f->angle = q.current_angle;
    f->patch_index = params.par_Npoly;
    f->component = drawing_component;
    if (q.scratch) write_scratch_patch_line(q.scratch, *f);
}

void broken_ps_emit_patch_fragment() {
    if (face_transform) face_transform();
    ps_emit_patch_fragment();
}

// ---- strings ----

// Kind 1 keys on the edge i-j (200 x (D.Pi + D.Pj) + 400), kind 2 on the bead (400 x D.Pi + 400).
static void add_string_fragment(int p, int i, int j, int component) {
    PsProjection& q = ps_projection;
    const Vec3* b = knot.bead_positions;
    double px, py, ix, iy, jx, jy;
    ps_page_point(b[p], &px, &py);
    ps_page_point(b[i], &ix, &iy);
    ps_page_point(b[j], &jx, &jy);
    if (!q.collecting) {
        widen_extent(ix, iy);
        return;
    }
    PsFragment line_fragment{};
    PsFragment* f = q.scratch ? &line_fragment : next_fragment();
    if (!f) return;
    if (q.string_kind == 2)
        f->key = 400.0 * dot_product(&q.D, &b[i]) + 400.0;
    else
        f->key = 200.0 * (dot_product(&q.D, &b[i]) + dot_product(&q.D, &b[j])) + 400.0;
    const double pts[6] = {px, py, ix, iy, jx, jy};
    std::copy(pts, pts + 6, f->points);
    f->component = component;
    if (q.scratch) write_scratch_string_line(q.scratch, *f);
}

// Closed components: every bead; open ones: first .. last - 2, the first bead taking itself as
// its previous bead (its cyclic neighbour, the far end, is not joined to it).
int collect_string_fragments() {
    int visited = 0;
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        const bool closed = c.closed != 0;
        const int last = closed ? c.last_bead : c.last_bead - 2;
        for (int i = c.first_bead; i <= last; i++) {
            const int p = (!closed && i == c.first_bead) ? i : knot.prev_bead[i];
            add_string_fragment(p, i, knot.next_bead[i], k);
            visited++;
        }
    }
    return visited;
}

// ---- markers ----

int add_depth_markers(bool store) {
    if (!store) return 21;
    for (int j = -10; j <= 10; j++) {
        PsFragment* f = next_fragment();
        if (!f) continue;
        f->key = 400.0 + 400.0 * j;
        f->points[0] = j;
        f->component = kPsDepthMarker;
    }
    return 21;
}

// The crossings of the projection onto X, Y, decided by the crossing finder's exact search (a
// bead lying on another strand is one crossing, never two). The strand nearer the viewer (larger
// depth D.P, interpolated at the crossing) is the upper one. The sign is the usual one: +1 when
// the upper strand's direction turned anticlockwise by less than half a turn meets the lower
// strand's, sin(lower - upper) > 0 with the angles on the page, so a right-handed crossing counts
// +1 and the signs add up to the writhe of the view.
int add_crossing_markers(bool store) {
    PsProjection& q = ps_projection;
    const int n = knot.bead_count;
    std::vector<Vec3> flat(static_cast<size_t>(n));
    std::vector<double> depth(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        const Vec3& p = knot.bead_positions[i];
        flat[static_cast<size_t>(i)] = Vec3{dot_product(&q.X, &p), dot_product(&q.Y, &p), 0};
        depth[static_cast<size_t>(i)] = dot_product(&q.D, &p);
    }
    CrossingSegments segments;
    segments.begin(n);
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        const int last = c.closed ? c.last_bead : c.last_bead - 1;
        for (int b = c.first_bead; b <= last; b++) segments.add(b, knot.next_bead[b], k);
    }
    CrossingSearch search;
    const int found = find_crossing_pairs(search, flat.data(), segments, CrossingPairRule{});
    if (!store) return found;
    const Vec3* pts = search.points ? search.points : flat.data();
    const double degrees = 180.0 / M_PI;
    for (int h = 0; h < found; h++) {
        const CrossingHit& hit = search.hits[static_cast<size_t>(h)];
        const int a0 = segments.start[static_cast<size_t>(hit.i)], a1 = segments.end[static_cast<size_t>(hit.i)];
        const int b0 = segments.start[static_cast<size_t>(hit.j)], b1 = segments.end[static_cast<size_t>(hit.j)];
        const double da = depth[static_cast<size_t>(a0)] + (depth[static_cast<size_t>(a1)] - depth[static_cast<size_t>(a0)]) * hit.s;
        const double db = depth[static_cast<size_t>(b0)] + (depth[static_cast<size_t>(b1)] - depth[static_cast<size_t>(b0)]) * hit.t;
        const double angle_a = std::atan2(pts[a1].y - pts[a0].y, pts[a1].x - pts[a0].x) * degrees;
        const double angle_b = std::atan2(pts[b1].y - pts[b0].y, pts[b1].x - pts[b0].x) * degrees;
        const double lower = da <= db ? angle_a : angle_b;  // equal depths: segment j is over
        const double upper = da <= db ? angle_b : angle_a;
        const double sign = std::sin((lower - upper) / degrees) > 0 ? 1.0 : -1.0;
        PsFragment* f = next_fragment();
        if (!f) continue;
        f->key = 400.0 * params.psxpos + 400.0;
        const double data[6] = {hit.x, hit.y, lower, upper, sign, static_cast<double>(h)};
        std::copy(data, data + 6, f->points);
        f->component = kPsCrossingMarker;
    }
    return found;
}

bool fragment_key_less(const PsFragment& a, const PsFragment& b) {
    ps_projection.comparisons++;
    return a.key < b.key;
}

// ---- the output ----

static bool old_method_wanted(const char* method) {
    return (method && method[0] && match_abbrev(method, "broken")) || broken_method_active ||
           knot_drawing_mode == 2048 || (show_flags & 0x20000u) || params.psclusters || params.psold;
}

static void draw_pass(bool strings) {
    if (strings) collect_string_fragments();
    else draw_view_window();
}

int write_postscript(std::string& name, const char* method, const char* caption, double number, int argc) {
    PsProjection& q = ps_projection;
    if (knot.bead_count == 0) {
        print_text("nothing to output\n");
        return 0;
    }
    if (knot_drawing_mode & (2 | 16)) return write_bead_cylinder_postscript(name, argc, number);
    if (old_method_wanted(method)) {
        print_text("reverting to old method for PostScript output\n");
        return write_old_postscript(name, method, caption, number, argc);
    }
    if (refuse_out_of_range_knot()) return 0;
    q.comparisons = 0;
    q.count = 0;
    q.capacity = 0;
    q.patch_counter = 0;
    q.current_angle = 0;
    if (argc < 1 || name.empty()) name = "psout";
    if (!ends_with_nocase(name, ps_options.extension.c_str())) name += ps_options.extension;
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 0;

    const int mode = params.psmode;
    q.string_family = mode >= 40 && mode <= 60;
    if (mode == 40 || mode == 41 || mode == 44 || mode == 45) q.string_kind = 1;
    else if (mode == 42 || mode == 43) q.string_kind = 2;
    else if (q.string_family && q.string_kind == 0) q.string_kind = 1;

    q.xmin = q.ymin = 100000;
    q.xmax = q.ymax = -100000;
    q.s = 1;
    q.xs = q.ys = q.xt = q.yt = 0;
    const double* m = view_matrix.m;
    q.X = Vec3{static_cast<float>(m[0]), static_cast<float>(m[4]), static_cast<float>(m[8])};
    q.Y = Vec3{static_cast<float>(m[1]), static_cast<float>(m[5]), static_cast<float>(m[9])};
    cross_product(&q.D, &q.X, &q.Y);
    normalize_vector(&q.D, &q.D);
    normalize_vector(&q.X, &q.X);
    normalize_vector(&q.Y, &q.Y);

    // Pass 1: the extent in view units (s = 1, no offsets) and the number of fragments.
    q.collecting = false;
    if (!q.string_family) {
        fix_twist_for_export(0);
        stash_draw_method(0);
        set_draw_method("postscript");
    }
    print_text("finding scale factors -- ");
    if (q.string_family) q.capacity = static_cast<size_t>(collect_string_fragments());
    else {
        draw_view_window();
        q.capacity = static_cast<size_t>(q.patch_counter);
    }
    print_text("done  ");

    const PsOptions& o = ps_options;
    double px0, py0, px1, py1;
    if (o.phantom && std::sscanf(o.phantom, "%lf %lf %lf %lf", &px0, &py0, &px1, &py1) == 4) {
        q.xmin = px0;
        q.ymin = py0;
        q.xmax = px1;
        q.ymax = py1;
        print_std_string(format_to_string("using phantom knot with extent (%.3f, %.3f) to (%.3f, %.3f)\n", q.xmin,
                                          q.ymin, q.xmax, q.ymax));
    } else {
        if (o.phantom) report_formatted_string("!phantom extent `%s' is not four numbers, using the knot's", o.phantom);
        const double widen = (mode >= 40 && mode <= 49 ? params.sradius : params.psmargin) / 2.0;
        q.xmin -= widen;
        q.ymin -= widen;
        q.xmax += widen;
        q.ymax += widen;
    }
    q.xr = q.xmax - q.xmin;
    q.yr = q.ymax - q.ymin;
    q.range_max = std::max(q.xr, q.yr);
    if (!(q.xr != 0) || !(q.yr != 0) || !std::isfinite(q.xr) || !std::isfinite(q.yr)) {
        report_message("!x or y range is zero.");
        close_file(f);
        if (!q.string_family) stash_draw_method(1);
        return 0;
    }
    q.xs = (q.xmin + q.xmax) / 2;
    q.ys = (q.ymin + q.ymax) / 2;
    const int* box = o.square_bbox;
    q.s = params.psscale > 0 ? params.psscale : std::min((box[2] - box[0]) / q.xr, (box[3] - box[1]) / q.yr);
    q.xt = (box[0] + box[2]) / 2.0;
    q.yt = (box[1] + box[3]) / 2.0;

    q.capacity += 21;
    if (params.psxing) q.capacity += static_cast<size_t>(add_crossing_markers(false));
    q.store.assign(q.capacity, PsFragment{});
    q.count = 0;
    print_text("writing raw data -- ");
    q.collecting = true;
    add_depth_markers(true);
    if (params.psxing) add_crossing_markers(true);
    draw_pass(q.string_family);
    q.collecting = false;
    if (!q.string_family) stash_draw_method(1);
    if (q.count != q.capacity) {
        std::fprintf(stderr, " *** number of fragments different from maximum index: %zu %zu %ld\n\n", q.count,
                     q.capacity, static_cast<long>(q.count) - static_cast<long>(q.capacity));
        close_file(f);
        q.store.clear();
        q.store.shrink_to_fit();
        return 0;
    }
    print_text("done  ");
    if (params.pssort) {
        print_text("sorting -- ");
        std::stable_sort(q.store.begin(), q.store.end(), fragment_key_less);
        if (params.Debug) std::printf("number of qsort comparisons is %ld.\n", q.comparisons);
    } else {
        print_text("\n*** NOT sorting *** -- ");
    }
    print_text("done.\nwriting PostScript ");
    write_ps_document(f, name, method ? method : "", caption ? caption : "");
    const int closed = close_file(f);
    q.store.clear();
    q.store.shrink_to_fit();
    if (!closed) return 0;
    if (!q.quiet) print_formatted_string("PostScript written to file `%s'.\n", name.c_str());
    return 1;
}

int psout_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    std::string name = argument_word(argv, 1, argc);
    write_postscript(name, argument_word(argv, 2, argc), argument_word(argv, 3, argc), doubles[1], argc);
    return 1;
}

void register_postscript_commands() {
    register_command("psout", psout_command);
    register_command("pdfout", pdfout_command);
    register_command("psoption,psop", psoption_command);
    register_command("pspattern,pspat", pspattern_command);
}

int write_postscript_named(const char* name) {
    std::string file = name ? name : "";
    return write_postscript(file, "", "", 0, 1);
}
