// Component labels: ticks and flags along each component, end labels and centred screen-space
// labels, drawn as bitmap text at points taken through the window.
#include "ui/bead_labels.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/draw_hooks.h"
#include "render/orientation_arrows.h"
#include "render/three_d_options.h"
#include "ui/camera.h"
#include "ui/console.h"

// Draws the text that marks beads and components in the view. draw_bead_labels picks a style from
// params and hands each component that is not hidden to one helper, passing the axes from
// get_rotation_axes where the helper needs them. The helpers read bead positions from the shared
// knot arrays, send lines through draw_hooks and place text either directly in world space or by
// way of screen coordinates. Box labels come last, through hooks that start out empty and are
// tested before use.
LabelHooks label_hooks = {};

// Red sits in the lowest byte, then green, then blue, and the top byte is ignored: 0xFF99CCFF
// gives 255, 204, 153.
static void set_packed_colour(unsigned int c) {
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

static void hook_line(const Vec3& a, const Vec3& b) {
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    draw_hooks.begin_line_strip();
    draw_hooks.vertex(pa);
    draw_hooks.vertex(pb);
    draw_hooks.end_line_strip();
}

// Halves round away from zero (std::lround).
std::string bead_tick_text(int mode, int i) {
    char buf[48];
    // Masses are shown in hundredths as whole numbers, so 1.256 at bead 12 reads "126" in mode 1
    // and "12:126" in mode 2. Without a mass array the value is 0.
    long m = knot.bead_masses ? std::lround(100 * knot.bead_masses[i]) : 0;
    if (mode == 0) std::snprintf(buf, sizeof buf, "%d", i);
    else if (mode == 1) std::snprintf(buf, sizeof buf, "%ld", m);
    else if (mode == 2) std::snprintf(buf, sizeof buf, "%d:%ld", i, m);
    else buf[0] = 0;
    return buf;
}

// Through the window and back, so the raster position lands where the point is seen.
static void text_through_window(void* font, const char* text, const Vec3& p) {
    Vec3 s, q;
    world_to_screen(&s, &p);
    screen_to_world(&q, &s);
    draw_string_in_font(font, text, q.x, q.y, q.z);
}

// An open component gets its bare number at the first bead when start_only is set, otherwise "f"
// and "l" labels at its two ends. A closed one gets a single number midway between first and last
// bead, whatever start_only says.
static void end_labels(int c, int start_only, const Vec3& z) {
    const ComponentRecord& comp = knot.component_table[c];
    // The larger radius counts: with 0.5 and 0.3 the text is lifted 0.7 along z.
    double o = std::max(params.sradius, params.cradius) + 0.2;
    Vec3 lift = {o * z.x, o * z.y, o * z.z}, p;
    char buf[32];
    const Vec3& first = knot.bead_positions[comp.first_bead];
    const Vec3& last = knot.bead_positions[comp.last_bead];
    if (!comp.closed) {
        add_vector(&p, &first, &lift);
        std::snprintf(buf, sizeof buf, start_only ? "%d" : "f%d", c);
        text_through_window(GLUT_BITMAP_HELVETICA_18, buf, p);
        if (!start_only) {
            add_vector(&p, &last, &lift);
            std::snprintf(buf, sizeof buf, "l%d", c);
            text_through_window(GLUT_BITMAP_HELVETICA_18, buf, p);
        }
    } else {
        p = {(first.x + last.x) / 2 + lift.x, (first.y + last.y) / 2 + lift.y, (first.z + last.z) / 2 + lift.z};
        std::snprintf(buf, sizeof buf, "%d", c);
        text_through_window(GLUT_BITMAP_HELVETICA_18, buf, p);
    }
}

static void centred_label(const char* text, const Vec3& p) {
    Vec3 s, q;
    world_to_screen(&s, &p);
    // The shift is made in screen units, so centring does not depend on zoom: a text 40 wide moves
    // by -20, plus the common label_offset.
    s.x += -bitmap_string_width(GLUT_BITMAP_HELVETICA_18, text) / 2 + label_offset.x;
    s.y += -9 + label_offset.y;
    screen_to_world(&q, &s);
    draw_string_in_font(GLUT_BITMAP_HELVETICA_18, text, q.x, q.y, q.z);
}

static Vec3 midpoint(int a, int b) {
    const Vec3 &p = knot.bead_positions[a], &q = knot.bead_positions[b];
    return {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
}

static void screen_labels(int c) {
    const ComponentRecord& comp = knot.component_table[c];
    if (c == 0) set_packed_colour(label_colours[2]);
    char buf[32];
    std::snprintf(buf, sizeof buf, "F %d", c);
    centred_label(buf, midpoint(comp.first_bead, knot.next_bead[comp.first_bead]));
    // The "L" label needs at least four beads: indices 10 to 13 get one, 10 to 12 do not.
    if (comp.last_bead - comp.first_bead >= 3) {
        std::snprintf(buf, sizeof buf, "L %d", c);
        // For a closed component this picks the closing edge from last bead to first, for an open
        // one its final edge.
        int other = comp.closed ? comp.first_bead : knot.prev_bead[comp.last_bead];
        centred_label(buf, midpoint(comp.last_bead, other));
    }
    for (int i = comp.first_bead; i <= comp.last_bead; i++) {
        std::snprintf(buf, sizeof buf, "%d", i);
        centred_label(buf, knot.bead_positions[i]);
    }
}

static void tick_labels(int c, const Vec3& x, const Vec3& y) {
    const ComponentRecord& comp = knot.component_table[c];
    const int mode = params.label_mode;
    for (int i = comp.first_bead; i <= comp.last_bead; i++) {
        const Vec3& p = knot.bead_positions[i];
        Vec3 d, e, q;
        // The successor is read for the last bead too, so next_bead must hold a valid index there
        // even in an open component.
        subtract_vectors(&d, &knot.bead_positions[knot.next_bead[i]], &p);
        double L = params.cyl_rad + 1.022;
        // The tick runs along whichever view axis the edge follows less, so it crosses the strand
        // instead of lying on it; a tie goes to x. The sign of the bead's own coordinate points it
        // away from the origin.
        if (std::fabs(dot_product(&d, &x)) > std::fabs(dot_product(&d, &y))) {
            double s = dot_product(&p, &y) > 0 ? L : -L;
            e = {p.x + s * y.x, p.y + s * y.y, p.z + s * y.z};
            q = e;
        } else {
            bool right = dot_product(&p, &x) > 0;
            double s = right ? L : -L;
            e = {p.x + s * x.x, p.y + s * x.y, p.z + s * x.z};
            // Text runs rightward from its start, so a label on the left begins 0.6 further out to
            // keep off its tick.
            q = right ? e : Vec3{e.x - 0.6 * x.x, e.y - 0.6 * x.y, e.z - 0.6 * x.z};
        }
        // Set again for each bead, because the text and flag below change the current colour.
        set_packed_colour(label_colours[1]);
        hook_line(p, e);
        std::string text = bead_tick_text(mode, i);
        if (!text.empty()) {
            set_packed_colour(label_colours[2]);
            draw_string_8x13(text.c_str(), q.x, q.y, q.z);
        }
        // Counted from the component's first bead, so one starting at 40 has flags at 40, 55, 70.
        if ((i - comp.first_bead) % 15 == 0) {
            Vec3 perp, n0, n = {0, 0, 0}, f;
            perpendicular_vector(&perp, &d);
            cross_product(&n0, &perp, &d);
            normalize_vector(&n, &n0);
            double k = 3.5 * params.cyl_rad;
            // p + d is the next bead; the flag ends beyond it, moved at right angles to the edge
            // by 3.5 cylinder radii.
            f = {p.x + d.x + k * n.x, p.y + d.y + k * n.y, p.z + d.z + k * n.z};
            set_packed_colour(label_colours[3]);
            hook_line(p, f);
            char buf[64];
            if (comp.name[0]) std::snprintf(buf, sizeof buf, "%s (%d)", comp.name, c);
            else std::snprintf(buf, sizeof buf, " Comp #%d", c);
            draw_string_8x13(buf, f.x, f.y, f.z);
        }
    }
}

void draw_bead_labels() {
    if (!graphics_enabled) return;
    if (params.HVA) {
        set_packed_colour(label_colours[0]);
        char buf[32];
        for (int i = 0; i < knot.bead_count; i++) {
            std::snprintf(buf, sizeof buf, "  %d", i);
            const Vec3& p = knot.bead_positions[i];
            draw_string_8x13(buf, p.x, p.y, p.z);
        }
        // HVA numbering replaces everything below: component styles, the hidden test and box
        // labels.
        return;
    }
    Vec3 x, y, z;
    get_rotation_axes(&x, &y, &z);
    for (int c = 0; c < knot.component_count; c++) {
        if (knot.component_table[c].attributes & kComponentHidden) continue;
        switch (params.label_mode) {
            case 5: end_labels(c, 1, z); break;
            case 4: screen_labels(c); break;
            case 3: end_labels(c, 0, z); break;
            // Modes 0 to 2 choose the tick text; other values landing here still draw ticks and
            // flags, with no text at the ticks.
            default: tick_labels(c, x, y); break;
        }
    }
    if (label_hooks.box_count && label_hooks.box_count() && label_hooks.draw_box_labels) {
        set_packed_colour(0xFF99CCFFu);
        label_hooks.draw_box_labels(&x, &y);
    }
}
