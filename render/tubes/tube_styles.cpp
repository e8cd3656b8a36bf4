// Components drawn in their own style letters (the display of per-component styles) and the
// trough, a tube of a user-defined cross-section. The smooth tubes go through the shared ring
// arrays and the draw hooks; the trough's polygons go to GL directly and only with graphics.
#include "render/tubes/tube_styles.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_flags.h"
#include "model/knot_arrays.h"
#include "render/colour/component_style.h"
#include "render/scene/draw_knot.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"
#include "render/tubes/smooth_tubes.h"
#include "mesh/tube_frames.h"

TroughSection trough_section;

// The bead range of a component's tube: a closed component's whole loop, an open one's inner beads
// (its ends are the end sections).
static void tube_range(const ComponentRecord& c, int* start, int* end) {
    if (c.closed) {
        *start = c.first_bead;
        *end = c.last_bead;
    } else {
        *start = knot.next_bead[c.first_bead];
        *end = knot.prev_bead[c.last_bead];
    }
}

// The trough along the Bezier path of the range: at each path point P a frame (U, W) carried by
// projection like the tube's, the section point (x, y) placed at P + cyl-rad (x U + y W), and a
// polygon between the sections of consecutive points for each pair of neighbouring section points.
static void draw_trough(int component, int start, int end) {
    const TroughSection& t = trough_section;
    if (!graphics_enabled || t.points.size() < (t.open ? 2u : 3u) || end - start + 1 < 7) return;
    const int count = static_cast<int>(t.points.size());
    const int m = t.open ? count : count + 1;
    const double r = params.cyl_rad;
    const Vec3* p = knot.bead_positions;
    static std::vector<Vec3> corner;
    if (corner.size() < static_cast<size_t>(params.ncurve)) corner.resize(static_cast<size_t>(params.ncurve));
    int k = 0;
    Vec3 last{0, 0, 0}, u_prev{0, 0, 0}, w_prev{0, 0, 0};
    for (int j = start; j <= end; j++) {
        bezier_corner_points(&p[j], &p[knot.prev_bead[j]], &p[knot.next_bead[j]], params.ncurve, params.bezcpp,
                             corner.data());
        for (int i = 0; i < params.ncurve; i++, k++) {
            const Vec3& P = corner[static_cast<size_t>(i)];
            Vec3 U = u_prev, W = w_prev;
            if (k >= 1) {
                Vec3 d, T{0, 0, 0}, raw;
                subtract_vectors(&d, &P, &last);
                normalize_vector(&T, &d);
                if (k == 1) perpendicular_vector(&raw, &T);
                else cross_product(&raw, &T, &u_prev);
                W = raw;
                normalize_vector(&W, &raw);
                cross_product(&U, &W, &T);
            }
            if (k >= 2) {
                auto at = [&](const Vec3& centre, const Vec3& u, const Vec3& w, int s) {
                    const Vec3& q = t.points[static_cast<size_t>(s % count)];
                    return Vec3{centre.x + r * (q.x * u.x + q.y * w.x), centre.y + r * (q.x * u.y + q.y * w.y),
                                centre.z + r * (q.x * u.z + q.y * w.z)};
                };
                for (int s = 1; s < m; s++) {
                    Vec3 q0 = at(P, U, W, s - 1), q1 = at(P, U, W, s);
                    Vec3 p0 = at(last, u_prev, w_prev, s - 1), p1 = at(last, u_prev, w_prev, s);
                    Vec3 e1, e2, n, nn{0, 0, 0};
                    subtract_vectors(&e1, &p1, &p0);
                    subtract_vectors(&e2, &q0, &p0);
                    cross_product(&n, &e1, &e2);
                    normalize_vector(&nn, &n);
                    glBegin(GL_POLYGON);
                    glNormal3dv(&nn.x);
                    glVertex3dv(&q0.x);
                    glVertex3dv(&p0.x);
                    glVertex3dv(&p1.x);
                    glVertex3dv(&q1.x);
                    glEnd();
                }
            }
            last = P;
            u_prev = U;
            w_prev = W;
        }
    }
}

// mode 1: the smooth tube (with its open ends or its closing); 2: the trough.
static void draw_component_smooth(int component, int mode) {
    if (component < 0 || component >= knot.component_count) return;
    const ComponentRecord& c = knot.component_table[component];
    if (multi_valued_cylinders && mode == 1) params.cyl_rad = c.cylinder_radius;
    begin_smooth_tube_component(component);
    int start, end;
    tube_range(c, &start, &end);
    if (mode == 2) {
        draw_trough(component, start, end);
        return;
    }
    draw_smooth_tube_rings(component, start, end, c.closed != 0);
}

// A cylinder of the component's radius per segment, coloured by `ccmode`.
static void draw_component_cylinders(int component) {
    if (component < 0 || component >= knot.component_count) return;
    if (params.ccmode == 1) use_material(7);
    if (params.ccmode == 2) set_component_hue_colours(1);
    const ComponentRecord& c = knot.component_table[component];
    if (params.ccmode == 2 || params.ccmode == 4) set_material_colour("cyl", nullptr, 3, c.red, c.green, c.blue);
    if (c.first_bead == c.last_bead) return;
    int end = c.closed ? c.last_bead : knot.prev_bead[c.last_bead];
    const Vec3* p = knot.bead_positions;
    for (int j = c.first_bead; j <= end; j++) {
        drawing_bead = j;
        draw_cylinder_segment(c.cylinder_radius, &p[j], &p[knot.next_bead[j]]);
    }
}

// The component's style letters in order: B beads, b bead spheres of radius bradius, c cylinders,
// x the trough, s the smooth tube; other letters are skipped.
static void draw_component(int component) {
    if (component < 0 || component >= knot.component_count) return;
    drawing_component = component;
    params.npoly = 0;
    const ComponentRecord& c = knot.component_table[component];
    for (int i = 0; i < 7 && c.drawing_letters[i]; i++) {
        switch (c.drawing_letters[i]) {
            case 'B': draw_component_beads(component); break;
            case 'b':
                use_material(1);
                for (int j = c.first_bead; j <= c.last_bead; j++) draw_bead_sphere(params.bradius, &knot.bead_positions[j]);
                break;
            case 'c': draw_component_cylinders(component); break;
            case 'x': draw_component_smooth(component, 2); break;
            case 's': draw_component_smooth(component, 1); break;
            default: break;
        }
    }
}

// The scene of the per-component display. Hidden components stay hidden here as in the knot draw.
void draw_knot_by_component() {
    update_thing_for_ncur_nseg();
    for (int i = 0; i < knot.component_count; i++) {
        if (knot.component_table[i].attributes & kComponentHidden) continue;
        draw_component(i);
    }
    params.locdirty = 0;
    params.dirty = 0;
}

// Installs the current knot (3 to 1000 beads, scaled by 0.1) as the trough's cross-section.
static int newdraw_set_xsect() {
    int n = knot.bead_count;
    if (n < 3 || n > 1000) {
        report_formatted_int("!bad value of `%d' for number of beads", n);
        return 0;
    }
    trough_section.points.clear();
    for (int i = 0; i < n; i++) {
        const Vec3& b = knot.bead_positions[i];
        trough_section.points.push_back({0.1 * b.x, 0.1 * b.y, 0.1 * b.z});
    }
    trough_section.open = knot.component_count > 0 && !knot.component_table[0].closed;
    print_format("current knot with %d beads installed as trough cross section\n", n);
    params.dirty = 1;
    return 1;
}

// trough xsect | print. The tables go to standard output, not the console.
static int trough_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc < 1) return 1;
    if (match_abbrev(argv[1], "xsect")) {
        newdraw_set_xsect();
    } else if (match_abbrev(argv[1], "print") && ring_cos) {
        for (int i = 0; i < params.nsegments; i++) std::printf("%d: %f %f\n", i, ring_cos[i], ring_sin[i]);
        std::fflush(stdout);
    }
    return 1;
}

void register_trough_commands() { register_command("trough", trough_command, kOpenInClosedWorld); }
