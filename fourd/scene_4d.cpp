// Owns the 4-D scene drawing (draw_4d with the spun surface's styles, the tesseract, the labelled
// axes and the sine curve) and the latitude controls of the surface (spactivate, spslice, the
// panel's band, 4dcurve). Everything is drawn through the hooks, so writer methods see it; the
// records' positions are never changed here, only their active bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "fourd/display_options.h"
#include "fourd/fourd.h"
#include "fourd/fourd_hooks.h"
#include "fourd/scene_4d.h"
#include "fourd/scene_hooks.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "model/view_matrix.h"

// Draws one 4-D frame: draw_4d settles the surface style, draws the spun surface or the
// suspension, and then adds the tesseract, polytope and axes that the flags ask for. The surface
// comes from the shared record array, whose active bytes are a visibility switch in the ordinary
// styles but path opcodes in styles 8, 18 and 28. The latitude commands write those same bytes by
// record index, so they depend on the order in which the records were appended. Small wrappers
// pass colours, normals and vertices to the two hook tables and do nothing when a slot is empty.
static void draw_sine_curve();

FourDSceneServices fourd_scene_services;
double latitude_band_centre = 0.0, latitude_band_range = 180.0;

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int kWireFrameStyle = 102;

FourDServices& S() { return fourd_services; }
FourDSceneServices& G() { return fourd_scene_services; }

// Full alpha is forced in whatever the hook returns; without the hook the result is opaque black.
uint32_t hsv(double h, double s, double v) { return S().hsv_to_rgb ? S().hsv_to_rgb(h, s, v) | kOpaque : kOpaque; }
void colour(uint32_t packed) {
    if (G().set_colour) G().set_colour(packed);
}
int lighting() { return G().lighting_enabled ? G().lighting_enabled() : 0; }
void set_lighting(int on) {
    if (G().set_lighting) G().set_lighting(on);
}
void vertex(const double p[3]) {
    if (S().vertex) S().vertex(p);
}
void normal(const double n[3]) {
    if (S().normal) S().normal(n);
}
Vec3 as_vec(const double p[3]) { return Vec3{p[0], p[1], p[2]}; }

// The third column of the 3-D view matrix: the direction towards the viewer.
void view_normal() {
    const double n[3] = {view_matrix.m[8], view_matrix.m[9], view_matrix.m[10]};
    normal(n);
}

// Only the begin slot is tested, so whoever fills it must fill the end slot as well.
void line_strip(const double* const points[], int k) {
    if (!G().begin_line_strip) return;
    G().begin_line_strip();
    for (int i = 0; i < k; i++) vertex(points[i]);
    G().end_line_strip();
}
void line_loop(const double* const points[], int k) {
    if (!G().begin_line_loop) return;
    G().begin_line_loop();
    for (int i = 0; i < k; i++) vertex(points[i]);
    G().end_line_loop();
}
// A null n sends no normal, which suits the unlit fill of style 10.
void polygon(const double* n, const double* const points[], int k) {
    if (!S().begin_polygon) return;
    S().begin_polygon();
    if (n) normal(n);
    for (int i = 0; i < k; i++) vertex(points[i]);
    S().end_polygon();
}

void bead(const double p[3]) {
    Vec3 v = as_vec(p);
    if (G().draw_bead_sphere) G().draw_bead_sphere(params.bradius, &v);
}

// Tube path of styles 8, 18 and 28: the active bytes are opcodes, the P0 points the path. A corner
// needs the two records before it, so a path that does not begin with a start record draws nothing
// until two records have passed.
void draw_tube_path() {
    const SpinSegment4ds* r = spin_surface.records;
    const int n = spin_surface.count;
    int i = 0;
    while (i < n) {
        // Each opcode consumes its own number of records: 2 and 5 take three, 4 takes two, 3 and
        // the rest take one. The active bytes of operand records are therefore not read as
        // opcodes, and a wrong step would put the whole remaining path out of phase.
        switch (r[i].active) {
        case 2:
            if (G().set_path_start) G().set_path_start(1);
            i += 3;
            break;
        case 3: i += 1; break;
        case 4:
            // An opcode whose operands would lie past the end is stepped over without being drawn.
            if (i + 1 < n) {
                colour(r[i + 1].colour);
                bead(r[i + 1].projected[0]);
            }
            i += 2;
            break;
        case 5:
            if (i + 2 < n) {
                // Here the first corner of the next record holds hue, saturation and value instead
                // of a point; the bead's position is in the record after it.
                const double* c = r[i + 1].corners[0];
                colour(hsv(c[0], c[1], c[2]));
                bead(r[i + 2].projected[0]);
            }
            i += 3;
            break;
        default:
            // Drawing lags one record behind, because a corner needs its successor: at i = 2 the
            // corner is record 1, between records 0 and 2, in the colour of record 1.
            if (i >= 2 && G().draw_rounded_corner) {
                colour(r[i - 1].colour);
                Vec3 corner = as_vec(r[i - 1].projected[0]), previous = as_vec(r[i - 2].projected[0]),
                     next = as_vec(r[i].projected[0]);
                G().draw_rounded_corner(&corner, &previous, &next);
            }
            i += 1;
            break;
        }
    }
}

// Both cubes of the tesseract at w = +-s: loops at z = +-s and the four struts along z.
void draw_cube_at(double s, double w) {
    // The corners go round the square, so each neighbouring pair in the loop shares an edge and no
    // diagonal is drawn.
    const double xy[4][2] = {{s, s}, {s, -s}, {-s, -s}, {-s, s}};
    for (double z : {s, -s}) {
        double p[4][3];
        for (int k = 0; k < 4; k++) project_4d_point(p[k], xy[k][0], xy[k][1], z, w);
        const double* pts[4] = {p[0], p[1], p[2], p[3]};
        line_loop(pts, 4);
    }
    const double corners[4][2] = {{-s, -s}, {-s, s}, {s, -s}, {s, s}};
    for (const auto& c : corners) {
        double a[3], b[3];
        project_4d_point(a, c[0], c[1], -s, w);
        project_4d_point(b, c[0], c[1], s, w);
        const double* pts[2] = {a, b};
        line_strip(pts, 2);
    }
}

void draw_axes() {
    set_lighting(0);
    view_normal();
    double origin[3];
    // The axis ends are used as 3-D points directly, so only the origin still has to be projected
    // here.
    project_4d_point(origin, 0, 0, 0, 0);
    for (int k = 0; k < 4; k++) {
        colour(hsv(90.0 * k, 0.7, 1));
        double end[3] = {axis_ends_4d[k].x, axis_ends_4d[k].y, axis_ends_4d[k].z};
        const double* pts[2] = {origin, end};
        line_strip(pts, 2);
        if (G().draw_text_string) G().draw_text_string(&axis_ends_4d[k], 1, axis_label_font_4d, four_d_axis_label(k));
    }
    set_lighting(1);
}

// trunc((x + 90) / 180 n): the record index of latitude x (degrees), held to 0 to n in reals, so
// a latitude far past a pole (or not a number) is that end of the surface, not an int overflow.
int latitude_index(double x, int n) {
    const double k = (x + 90.0) / 180.0 * n;
    if (!(k > 0)) return 0;
    return k >= n ? n : static_cast<int>(k);
}

}  // namespace

void draw_spun_surface() {
    if (!graphics_enabled || !spin_surface.records) return;
    const int style = surface_colour_mode;
    // These styles must leave before the loop below, which would take their opcodes for visibility
    // flags.
    if (style == 8 || style == 18 || style == 28) {
        if (style == 28) draw_sine_curve();
        draw_tube_path();
        return;
    }
    // Styles 3 and 13 keep the lighting they find. Style 10 is drawn unlit too, but it ends with
    // lighting switched on instead of restored, so it is handled separately.
    const bool unlit = style != 0 && style != 3 && style != 13 && style != 10;
    const int saved_lighting = lighting();
    if (unlit) set_lighting(0);
    if (style == 10) set_lighting(0);
    const SpinSegment4ds* r = spin_surface.records;
    for (int i = 0; i < spin_surface.count; i++, r++) {
        if (!r->active) continue;
        const double(*P)[3] = r->projected;
        switch (style) {
        case 0: {
            // The record's normal belongs to the order P0, P1, P2, P3: for the square (0,0),
            // (1,0), (1,1), (0,1) it points along +z. The reversed order therefore needs the
            // negated normal.
            const double* pts[4] = {P[0], P[3], P[2], P[1]};
            const double back[3] = {-r->normal[0], -r->normal[1], -r->normal[2]};
            polygon(back, pts, 4);
            break;
        }
        case 1: case 11: case kWireFrameStyle: {
            colour(r->colour);
            // P0 to P1 runs along the arc and P1 to P2 around the spin. A record draws these two
            // sides of its quad, and its neighbours add the other two where they exist.
            const double* pts[3] = {P[0], P[1], P[2]};
            line_strip(pts, 3);
            if (style == kWireFrameStyle) write_spun_postscript_record(P[0], P[1], P[2]);
            break;
        }
        case 2: case 12: case 5: case 15: {
            colour(r->colour);
            // Only the side along the arc is drawn, which gives the meridians.
            const double* pts[2] = {P[0], P[1]};
            line_strip(pts, 2);
            break;
        }
        case 3: case 13: {
            colour(r->colour);
            // Only the side around the spin is drawn, which gives the rings.
            const double* pts[2] = {P[1], P[2]};
            line_strip(pts, 2);
            break;
        }
        case 4: case 14: {
            colour(r->colour);
            const double* pts[4] = {P[0], P[1], P[2], P[3]};
            line_loop(pts, 4);
            break;
        }
        case 7: case 17: {
            colour(r->colour);
            const double* pts[3] = {P[0], P[1], P[2]};
            line_loop(pts, 3);
            break;
        }
        case 10: {
            colour(r->colour);
            const double* pts[4] = {P[0], P[3], P[2], P[1]};
            polygon(nullptr, pts, 4);
            break;
        }
        default: break;
        }
    }
    if (unlit) set_lighting(saved_lighting);
    if (style == 0 || style == 10) set_lighting(1);
}

// The two cubes have 12 edges each and the 8 links along w join equal corners, which makes the 32
// edges of the figure; p4dw is half the edge length.
static void draw_tesseract() {
    view_normal();
    const double s = params.p4dw;
    colour(0xFFFF0000u);  // blue
    draw_cube_at(s, s);
    colour(0xFF0000FFu);  // red
    draw_cube_at(s, -s);
    colour(0xFF00FF00u);  // green
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            for (int z = -1; z <= 1; z += 2) {
                double a[3], b[3];
                project_4d_point(a, s * x, s * y, s * z, s);
                project_4d_point(b, s * x, s * y, s * z, -s);
                const double* pts[2] = {a, b};
                line_strip(pts, 2);
            }
}

// The sine y = 2.5 sin(phi) + 2.5 laid in the breakup plane (origin + phi xHat + y yHat) and turned
// with the view (q = C0 c.x + C1 c.y + C2 c.z), coloured along y.
static void draw_sine_curve() {
    if (sine_curve_segments < 1) return;
    // These values stand when the breakup hook is empty; a filled hook gets them as its starting
    // values.
    Vec3 origin{-5, -5, 0}, x_hat{1.5, 0, 0}, y_hat{0, 0.2, 0};
    if (G().breakup_plane) G().breakup_plane(&origin, &x_hat, &y_hat);
    const double* m = view_matrix.m;
    Vec3 C0{m[0], m[1], m[2]}, C1{m[4], m[5], m[6]}, C2{m[8], m[9], m[10]};
    Vec3 previous{0, 0, 0};
    for (int k = 0; k < sine_curve_segments; k++) {
        // The angle runs negative, so the curve grows against x_hat. With step 0.1, sample 10 has
        // phi = -1 and y = 2.5 sin(-1) + 2.5, about 0.40; y stays within 0..5.
        double phi = -k * sine_curve_phase_step;
        double y = 2.5 * std::sin(phi) + 2.5;
        // The factor 4 matches the surface colouring, which sums the depths of four corners: a
        // record lying wholly at depth y gets the same hue as the curve at y.
        double h = curve_colour_map.on ? curve_hue(y) : params.p4dhue + params.p4dhmult * 4 * y;
        colour(hsv(h, params.p4dsat, 1));
        Vec3 c{origin.x + phi * x_hat.x + y * y_hat.x, origin.y + phi * x_hat.y + y * y_hat.y,
               origin.z + phi * x_hat.z + y * y_hat.z};
        Vec3 q;
        from_basis_coordinates(&q, &c, &C0, &C1, &C2);
        // The first sample has no predecessor and gets a bead, so a setting of 4 draws one bead
        // and three cylinders.
        if (k == 0) {
            if (G().draw_bead_sphere) G().draw_bead_sphere(params.bradius, &q);
        } else if (G().draw_cylinder_segment) {
            G().draw_cylinder_segment(params.cradius, &q, &previous);
        }
        previous = q;
    }
}

void draw_4d() {
    if (params.p4dscm == 1) surface_colour_mode = params.p4dsm % 10 + 10;
    else if (params.p4dscm == 2) surface_colour_mode = params.p4dsm;
    if (surface_colour_mode == kWireFrameStyle && !open_spun_postscript_lines()) surface_colour_mode = 1;
    if (graphics_enabled && S().use_material) S().use_material(5);
    if (drawing_flags_4d & 1) {
        if (spin_state.spin_mode == 2) draw_spun_surface();
        else if (spin_state.spin_mode == 1) draw_suspension();
    }
    if (surface_colour_mode == kWireFrameStyle) {
        finish_spun_postscript();
        surface_colour_mode = 1;
        spin_state.rebuild_needed = 1;
        params.dirty = 1;
    }
    if (!graphics_enabled) return;
    // The tesseract is drawn unlit; the lighting the pass found is given back, or the next
    // frame's surfaces (and the passes after this one) would be drawn unlit too.
    const int lit = lighting();
    set_lighting(0);
    if (drawing_flags_4d & 2) draw_tesseract();
    if (drawing_flags_4d & 8) {
        if (S().use_material) S().use_material(7);
        set_lighting(1);
        draw_polytope(polytope_index_4d);
    }
    if (drawing_flags_4d & 4) draw_axes();
    set_lighting(lit);
}

static void activate_segments(int on, int quiet, int count, double start, double stop) {
    if (count < 2) {
        report_message("Command needs at least two parameters (start and stop in                   degrees latitude.");
        // With just a start and a stop the command activates; the third word decides only when it
        // is given.
        return;
    }
    const int flag = count == 2 ? 1 : on;
    const int n = spin_surface.count;
    // The ends may come in either order and the range is half-open: -45 to 45 of 360 records
    // covers 90 to 269. Records outside it keep their state, unlike in activate_latitude_band,
    // which writes the whole array.
    int lo = std::max(0, latitude_index(std::min(start, stop), n));
    int hi = std::min(n, latitude_index(std::max(start, stop), n));
    if (!quiet)
        print_format("%s from %d to %d of %d segments.\n", flag ? "Activating" : "Deactivating", lo, hi, n);
    for (int i = lo; i < hi; i++) spin_surface.records[i].active = static_cast<unsigned char>(flag);
}

void activate_latitude_band() {
    const int n = spin_surface.count;
    // Clamping both ends lets the band reach past the poles. The starting values, centre 0 and
    // range 180, give 0 and n, which shows the whole surface.
    auto f = [n](double x) { return std::clamp(latitude_index(x, n), 0, n); };
    const int lo = f(latitude_band_centre - latitude_band_range), hi = f(latitude_band_centre + latitude_band_range);
    for (int i = 0; i < n; i++) spin_surface.records[i].active = i >= lo && i < hi ? 1 : 0;
    // While updates are suspended the bytes are already changed, but refreshing and redrawing are
    // left out.
    if (spin_update_suspended == 1) return;
    refresh_spun_surface();
    if (S().redisplay_view_window) S().redisplay_view_window();
}

// Rings of m = 4dss records: k = m x pole hidden at each end (at most half the surface each), then
// slice rings shown and gap rings hidden in turn.
static void slice_spun_surface(int pole, int slice, int gap) {
    print_format("pole = %d, slice = %d, gap = %d\n", pole, slice, gap);
    if (slice == 0 || gap == 0) {
        report_message("!last two parameters must be non-zero.");
        return;
    }
    const int n = spin_surface.count;
    const long long m = params.p4dss;
    // The product is formed in 64 bits so that large words cannot overflow before the clamp; a
    // negative pole count becomes 0.
    long long k = m * pole;
    k = std::clamp(k, 0LL, static_cast<long long>(n / 2));
    SpinSegment4ds* r = spin_surface.records;
    for (int i = 0; i < n; i++) r[i].active = i < k || i >= n - k ? 0 : 1;
    // With 4dss 10, pole 1, slice 2, gap 1 and 100 records, k is 10, the period 30 and the shown
    // part 20: records 10..29 show, 30..39 hide, 40..59 show, and so on up to 89.
    const long long period = m * (static_cast<long long>(slice) + gap), shown = m * slice;
    // A period that is not positive, possible with negative words, would break the remainder, so
    // then only the poles are hidden.
    if (k < n - k && period > 0)
        for (long long i = k; i < n - k; i++) r[i].active = ((i - k) % period) < shown ? 1 : 0;
    params.dirty = 1;
}

namespace {

int spactivate_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    activate_segments(argc >= 3 ? ints[2] : 0, argc >= 4 ? ints[3] : 0, argc, argc >= 1 ? doubles[0] : 0.0,
                      argc >= 2 ? doubles[1] : 0.0);
    return 1;
}

int spslice_handler(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    slice_spun_surface(argc >= 1 ? ints[0] : 0, argc >= 2 ? ints[1] : 0, argc >= 3 ? ints[2] : 0);
    return 1;
}

// The curve colour map: depth a..b onto hue A..B linearly, hue A below a and hue B above b.
int curve_handler(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    CurveColourMap& m = curve_colour_map;
    // Fewer than four words switch the map off but leave its numbers in place.
    if (argc < 4) {
        m.on = 0;
        print_text("curve colour mode set to default.\n");
        return 1;
    }
    // Equal depths would divide by zero in the slope; the map in use stays untouched.
    if (doubles[1] == doubles[0]) {
        report_message("!range must be non-zero.");
        return 1;
    }
    m.a = doubles[0];
    m.b = doubles[1];
    m.hue_a = doubles[2];
    m.hue_b = doubles[3];
    // Mapping depths 0..5 to hues 0..200 gives a slope of 40, so curve_hue returns 80 at depth 2.
    m.slope = (m.hue_b - m.hue_a) / (m.b - m.a);
    m.on = 1;
    print_format("%f maps to hue of %f\n%f maps to hue of %f\n", m.a, m.hue_a, m.b, m.hue_b);
    return 1;
}

}  // namespace

void register_4d_scene_commands() {
    register_command("spactivate", spactivate_handler);
    register_command("spslice", spslice_handler);
    register_command("4dcurve", curve_handler);
}
