// The edit overlay after the scene: each tool's hover display with captions and lines, angle arcs,
// component handles, the component highlight, the proximity-map pair and the utility-sphere handles.
#include "ui/modes/edit_overlay.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>

#include "core/geometry.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dna/worms.h"
#include "dynamics/bead_deletion.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_modifications.h"
#include "model/view_matrix.h"
#include "model/world.h"
#include "render/scene/display_commands.h"
#include "render/overlays/glyphs.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"
#include "render/overlays/specials.h"
#include "render/scene/three_d_options.h"
#include "ui/camera/camera.h"
#include "ui/camera/trackball.h"
#include "ui/windows/console.h"
#include "ui/modes/edit_mode.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

// Scales the icosahedron and cube markers of the hover displays and of the map pair; wire
// cylinders, angle arcs and the component and sphere handles ignore it.
double select_scale = 1.0;
// One window depth shared by every component handle. draw_component_handles sets it before it asks
// component_handle_position for a place; if no first bead can be mapped, the last value stays.
static double handle_depth = 0.5;
static int overlay_line_y = 0, overlay_caption_y = 75;  // window y of the next line and caption
// Cleared at the start of each overlay draw and filled whether or not graphics are on, so between
// draws it holds the texts of the last one.
std::vector<std::string> overlay_texts;
// Either hook may be unset and is tested before the call. A false map_pair means no pair, a
// negative highlighted_component means no highlight.
EditOverlayHooks edit_overlay_hooks;

// Degrees in one radian; the angles here are computed and held in radians and multiplied by this
// only for display.
static constexpr double kDegrees = 57.29577951308232;
static constexpr int kEditPage = 128;

static void no_hover_display() {}
// Never null: tools without a display get the empty function, so the overlay calls through this
// pointer without a test.
static void (*tool_hover_function)() = no_hover_display;

// Guards each index that comes from hover, drag or join state, where a value such as -1 can stand
// for no bead. Run it before bead(), which does no range check.
static bool is_bead(int b) { return b >= 0 && b < knot.bead_count; }
static const Vec3& bead(int b) { return knot.bead_positions[b]; }
static int view_width() { return window_table[VIEW_WINDOW].width; }
static int view_height() { return window_table[VIEW_WINDOW].height; }
// GLUT reports 0 for a pressed button and 1 for a released one, so nonzero means up.
static bool button_up() { return left_button_state != 0; }
static bool edit_page_shown() { return (current_panel_page & kEditPage) != 0; }
static double max2(double a, double b) { return a > b ? a : b; }
// Declared ahead because draw_angles calls it before its definition.
static void draw_angle_arc(Vec3 p, Vec3 a, Vec3 b, double radius);

// ---- Text ----

static void overlay_line(const char* text) {
    overlay_texts.push_back(text);
    if (graphics_enabled) {
        // Not drawn at the origin where the view cannot be inverted; the text is still recorded.
        Vec3 w = {20.0, double(overlay_line_y), 0.5}, p;
        if (screen_to_world(&p, &w)) {
            glColor3d(1, 0.8, 0.6);
            draw_text_string(1, text, p.x, p.y, p.z);
        }
    }
    // Steps down even when the text could not be placed, so the following lines keep their usual
    // rows.
    overlay_line_y -= 15;
}

static void caption(const char* text) {
    // With bit 1 of info_flags clear, a caption is neither recorded nor drawn and takes up no row.
    if (!(info_flags & 1)) return;
    overlay_texts.push_back(text);
    if (graphics_enabled) {
        // The width is needed to centre the text: 200 pixels in an 800 pixel view start at x =
        // 300. Without a font the width counts as 0 and the text starts at the middle.
        int width = text_font ? bitmap_string_width(text_font, text) : 0;
        Vec3 w = {(view_width() - width) / 2.0, double(overlay_caption_y), 0.1}, p;
        if (screen_to_world(&p, &w)) {
            glColor3d(1, 0.9, 0.8);
            draw_text_string(1, text, p.x, p.y, p.z);
        }
    }
    overlay_caption_y -= 15;
}

// Formats into a fixed buffer; snprintf cuts a longer text to 299 characters and still terminates
// it.
template <typename... A>
static void overlay_linef(const char* format, A... args) {
    char buf[300];
    std::snprintf(buf, sizeof buf, format, args...);
    overlay_line(buf);
}

// ---- Glyphs ----

// 2 bradius when beads are drawn, else the larger of the cylinder diameter and the bead radius.
static double glyph_size() {
    if (knot_drawing_mode & 16) return 2 * params.bradius;
    return max2(2 * params.cradius, params.bradius);
}

// Takes p in the coordinates of the current matrix, not always world ones: the add-loop display
// calls it inside the loop's own frame. The colour is whatever the caller set last.
static void icosahedron_at(const Vec3& p, double size) {
    if (!graphics_enabled) return;
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glScaled(size, size, size);
    wireIcosahedron();
    glPopMatrix();
}

static void cube_at(const Vec3& p, double size) {
    if (!graphics_enabled) return;
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glScaled(size, size, size);
    draw_wire_cube(2);
    glPopMatrix();
}

static void line(const Vec3& a, const Vec3& b) {
    if (!graphics_enabled) return;
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

static void colour(double r, double g, double b) {
    if (graphics_enabled) glColor3d(r, g, b);
}

// A cylinder is named by the bead it starts from and runs to that bead's next_bead, so i must be a
// bead that has a following one.
static Vec3 cylinder_midpoint(int i) {
    Vec3 m;
    midpoint(&m, &bead(i), &bead(knot.next_bead[i]));
    return m;
}

// The line from the drag target (yellow) to the dragged bead (red), both ends shaded.
static void target_line(const Vec3& target, const Vec3& b) {
    if (!graphics_enabled) return;
    glBegin(GL_LINES);
    glColor3d(1, 1, 0);
    glVertex3d(target.x, target.y, target.z);
    glColor3d(1, 0, 0);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

// The drag target lives in the bead array itself, in the slot at index bead_capacity. is_bead
// tests against bead_count, so that slot does not pass as a bead while the count stays within the
// capacity.
static const Vec3& drag_target() { return knot.bead_positions[knot.bead_capacity]; }

// ---- Shared pieces of the displays ----

static void draw_join_beads() {
    if (join_pair[0] < 0 || join_pair[1] < 0 || !is_bead(join_pair[0]) || !is_bead(join_pair[1])) return;
    caption("Release mouse to join beads.");
    colour(0, 1, 0);
    line(bead(join_pair[0]), bead(join_pair[1]));
    // At 2.4 times the larger radius this marker is bigger than glyph_size() gives for any
    // positive radii, so it still shows around a hover or drag marker on the same bead.
    double s = 2.4 * max2(params.cradius, params.bradius) * select_scale;
    icosahedron_at(bead(join_pair[0]), s);
    icosahedron_at(bead(join_pair[1]), s);
}

static void draw_cylinder_length() {
    // Needs bit 2 of info_flags. Beads at (0, 0, 0) and (3, 4, 0) give "length = 5.000".
    if (hover_kind != HOVER_CYLINDER || !is_bead(hover_index) || !(info_flags & 2)) return;
    Vec3 d;
    subtract_vectors(&d, &bead(knot.next_bead[hover_index]), &bead(hover_index));
    overlay_linef("length = %.3f", vector_length(&d));
}

// The angle at a bead between its two edges, and its supplement, the turning angle.
static void draw_angles() {
    // An open end has an edge on one side only, so it has no angle to show.
    if (hover_kind != HOVER_BEAD || !is_bead(hover_index) || is_open_end_bead(hover_index)) return;
    if (!(info_flags & (16 | 32))) return;
    const Vec3& p = bead(hover_index);
    Vec3 a, b, u = {0, 0, 0}, v = {0, 0, 0};
    subtract_vectors(&a, &bead(knot.prev_bead[hover_index]), &p);
    subtract_vectors(&b, &bead(knot.next_bead[hover_index]), &p);
    normalize_vector(&u, &a);
    normalize_vector(&v, &b);
    auto angle = [](const Vec3& x, const Vec3& y) {
        // Rounding can carry the dot product of two unit vectors slightly past 1 or -1, where acos
        // gives NaN; the clamp keeps the angle between 0 and pi.
        double c = dot_product(&x, &y);
        return std::acos(c > 1 ? 1 : c < -1 ? -1 : c);
    };
    if (info_flags & 16) {
        overlay_linef("edge angle = %.3f deg", angle(u, v) * kDegrees);
        colour(1, 0, 0);
        draw_angle_arc(p, u, v, 1.0);
    }
    if (info_flags & 32) {
        // Reversing u makes it point along the incoming edge, carried on past the bead. A straight
        // chain then has edge angle 180 and turning angle 0; an edge angle of 120 gives a turning
        // angle of 60.
        u = {-u.x, -u.y, -u.z};
        overlay_linef("turning angle = %.3f deg", angle(u, v) * kDegrees);
        colour(0, 1, 0);
        draw_angle_arc(p, u, v, 1.0);
    }
}

// A fan from the point over the angle from a towards b, in the plane of a and b.
static void draw_angle_arc(Vec3 p, Vec3 a, Vec3 b, double radius) {
    if (!graphics_enabled) return;
    double c = dot_product(&a, &b);
    double angle = std::acos(c > 1 ? 1 : c < -1 ? -1 : c);
    Vec3 cr, n = {0, 0, 0}, na;
    cross_product(&cr, &a, &b);
    normalize_vector(&n, &cr);
    // n x a is perpendicular to a, in the plane of a and b and on b's side, so the fan, which
    // starts at a and opens towards this axis, ends at b.
    cross_product(&na, &n, &a);
    Matrix4 f;
    frame_matrix(&f, &a, &na);  // columns a, n x a, a x (n x a) = n for unit a perpendicular to n
    // About ten slices per radian: a right angle gives int(16.02) = 16. Anything under 3 becomes
    // 2, so a tiny angle still draws and the division by k below never meets zero.
    int k = static_cast<int>(angle * 10.2);
    if (k < 3) k = 2;
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glMultMatrixd(f.m);
    glPushAttrib(GL_ENABLE_BIT);
    // The fan is flat and can be seen from either side, so culling must be off; the attribute push
    // around it restores the caller's setting.
    glDisable(GL_CULL_FACE);
    glNormal3d(0, 0, 1);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2d(0, 0);
    for (int i = 0; i <= k; i++) {
        double t = angle * i / k;
        glVertex2d(radius * std::cos(t), radius * std::sin(t));
    }
    glEnd();
    glPopAttrib();
    glPopMatrix();
}

// ---- The tool displays ----

static void draw_selected_object_move_bead_cyl() {
    Vec3 P = {0, 0, 0};
    // For a handle, hover_index is a component number, not a bead. This case must therefore come
    // before the is_bead test and return before anything uses the index as a bead.
    if (hover_kind == HOVER_HANDLE) {
        int c = hover_index;
        bool selected = c >= 0 && c < knot.component_count && (knot.component_table[c].attributes & kComponentSelected);
        caption(selected ? "Click to unselect this component." : "Click to select this component.");
        return;
    }
    if (!is_bead(hover_index)) return;
    const double s = glyph_size() * select_scale;
    if (hover_kind == HOVER_BEAD) {
        if (!is_bead(dragged_bead)) {
            colour(1, 0.8, 0.5);
            icosahedron_at(bead(hover_index), s);
        } else {
            // During a drag the marker moves to dragged_bead, while the position readout below
            // still follows hover_index.
            colour(1, 0, 0);
            icosahedron_at(bead(dragged_bead), s);
            if (edit_mode_on) {
                colour(1, 1, 0);
                icosahedron_at(drag_target(), s);
                target_line(drag_target(), bead(dragged_bead));
            }
        }
        P = bead(hover_index);
    } else if (hover_kind == HOVER_CYLINDER) {
        colour(0, 1, 1);
        if (graphics_enabled)
            draw_wire_cylinder(max2(2 * params.cradius, params.bradius), &bead(hover_index),
                               &bead(knot.next_bead[hover_index]));
        // For a cylinder the readout and the constraint axes refer to its middle: ends at x = 0
        // and x = 2 show x = 1.
        P = cylinder_midpoint(hover_index);
    } else {
        return;
    }
    if (info_flags & 4) {
        overlay_linef("%d: x = %.3f, y = %.3f, z = %.3f, r = %.3f", hover_index, P.x, P.y, P.z, vector_length(&P));
        overlay_linef("component #%d", component_of_bead(hover_index));
        if (show_delta) {
            Vec3 d;
            // Displacement of P from grab_point, shown only while show_delta is set.
            subtract_vectors(&d, &P, &grab_point);
            overlay_linef("dx = %.3f,  dy = %.3f, dz = %.3f, dr = %.3f", d.x, d.y, d.z, vector_length(&d));
        }
    }
    draw_join_beads();
    draw_cylinder_length();
    // The move and length tools share this function, so the parts that belong to one of them are
    // chosen here by edit_tool.
    if (edit_tool == TOOL_MOVE) {
        draw_angles();
        draw_movement_constraints(P);
        caption(button_up() ? "Click to move" : "Move to new position (may change knot type)");
    } else if (edit_tool == TOOL_LENGTH && hover_kind == HOVER_CYLINDER) {
        caption(button_up() ? "Click to change cylinder length"
                            : "Mouse left to reduce length, mouse right to increase");
    }
}

static void draw_selected_object_split_cyl() {
    if (hover_kind != HOVER_CYLINDER || !is_bead(hover_index)) return;
    caption("Click to split cylinder");
    double r = max2(2 * params.cradius, params.bradius);
    colour(1, 1, 0);
    if (graphics_enabled) draw_wire_cylinder(r, &bead(hover_index), &bead(knot.next_bead[hover_index]));
    icosahedron_at(cylinder_midpoint(hover_index), r * select_scale);
    draw_cylinder_length();
}

// The loop the add-loop tool would make: its beads and the spokes to its centre.
static void draw_selected_object_add_loop() {
    if ((hover_kind != HOVER_BEAD && hover_kind != HOVER_CYLINDER) || !is_bead(hover_index)) return;
    Vec3 u, w, C;
    double r;
    int n;
    // Fills the two in-plane axes, the centre, the radius and the bead count; the drawing below
    // uses nothing else about the loop.
    get_add_loop_parameters(hover_kind, hover_index, &u, &w, &C, &r, &n);
    // The count must be positive because the angle step divides by it. With none, only the caption
    // appears.
    if (graphics_enabled && n > 0) {
        colour(0.2, 1, 0.2);
        Matrix4 f;
        frame_matrix(&f, &u, &w);
        glPushMatrix();
        glTranslated(C.x, C.y, C.z);
        glMultMatrixd(f.m);
        const double step = 2 * M_PI / n;
        for (int k = 0; k < n; k++) {
            Vec3 q = {r * std::cos(step * k), r * std::sin(step * k), 0};
            icosahedron_at(q, params.bradius * select_scale);
            glBegin(GL_LINE_STRIP);
            // Each strip draws one side and one spoke: previous bead, this bead, centre. At k = 0
            // the previous bead is k = -1, the same place as the last one, so the polygon closes
            // without a special case.
            glVertex3d(r * std::cos(step * (k - 1)), r * std::sin(step * (k - 1)), 0);
            glVertex3d(q.x, q.y, 0);
            glVertex3d(0, 0, 0);
            glEnd();
        }
        glPopMatrix();
    }
    caption("Click to add loop.");
}

// A red X in the screen plane at c: the view rotation's rows are the screen axes in the world.
static void draw_red_x(const Vec3& c) {
    if (!graphics_enabled) return;
    const double* m = view_matrix.m;
    const Vec3 sx = {m[0], m[4], m[8]}, sy = {m[1], m[5], m[9]}, sz = {m[2], m[6], m[10]};
    // L and W are half sizes: with a larger radius of 0.5, L is 1.5 and W is 0.075, so each bar
    // measures 3 by 0.15.
    const double L = 3 * max2(params.bradius, params.cradius), W = 0.05 * L;
    Matrix4 f = kIdentityMatrix4;
    // The matrix is column-major, so storing the view's rows as columns makes its transpose. That
    // undoes the view rotation and keeps the X facing the screen at any orientation.
    f.m[0] = sx.x, f.m[1] = sx.y, f.m[2] = sx.z;
    f.m[4] = sy.x, f.m[5] = sy.y, f.m[6] = sy.z;
    f.m[8] = sz.x, f.m[9] = sz.y, f.m[10] = sz.z;
    glPushMatrix();
    glTranslated(c.x, c.y, c.z);
    glMultMatrixd(f.m);
    // Moves the X 0.2 along the screen's z axis, off the middle of the bead or cylinder it marks.
    glTranslated(0, 0, 0.2);
    // The two quads below form an upright plus sign; this turn makes it an X.
    glRotated(45, 0, 0, 1);
    colour(1, 0, 0);
    glNormal3d(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3d(-L, -W, 0), glVertex3d(L, -W, 0), glVertex3d(L, W, 0), glVertex3d(-L, W, 0);
    glVertex3d(-W, -L, 0), glVertex3d(W, -L, 0), glVertex3d(W, L, 0), glVertex3d(-W, L, 0);
    glEnd();
    glPopMatrix();
}

static void draw_selected_object_delete_bead_cyl() {
    if ((hover_kind != HOVER_BEAD && hover_kind != HOVER_CYLINDER) || !is_bead(hover_index)) return;
    colour(1, 0.6, 0);
    Vec3 c;
    if (hover_kind == HOVER_CYLINDER) {
        c = cylinder_midpoint(hover_index);
        if (graphics_enabled)
            draw_wire_cylinder(2 * params.cradius, &bead(hover_index), &bead(knot.next_bead[hover_index]));
        caption(button_up() ? "Click to cut string" : "Release button to cut string");
    } else {
        c = bead(hover_index);
        icosahedron_at(c, 2 * params.bradius * select_scale);
        caption(button_up() ? "Click to delete bead" : "Release button to delete bead");
    }
    draw_red_x(c);
}

static void draw_selected_object_flex_bead() {
    // Both neighbours are read below, so the bead must have one on each side.
    if (hover_kind != HOVER_BEAD || !is_bead(hover_index) || !is_interior_bead(hover_index)) return;
    const Vec3 &p = bead(hover_index), &a = bead(knot.prev_bead[hover_index]), &b = bead(knot.next_bead[hover_index]);
    // Reflects the bead through the midpoint of its neighbours: with a = (0, 0, 0), b = (2, 0, 0)
    // and p = (1, 1, 0), F is (1, -1, 0). The two edge lengths swap places, so neither length is
    // new.
    Vec3 F = {a.x + b.x - p.x, a.y + b.y - p.y, a.z + b.z - p.z};
    const double s = 2 * params.bradius * select_scale;
    colour(1, 1, 1);
    icosahedron_at(p, s);
    colour(1, 0.6, 0);
    icosahedron_at(F, s);
    if (graphics_enabled) {
        // Runs from one neighbour through F to the other, showing where the two edges would lie
        // after the flex.
        glBegin(GL_LINE_STRIP);
        glVertex3d(b.x, b.y, b.z);
        glVertex3d(F.x, F.y, F.z);
        glVertex3d(a.x, a.y, a.z);
        glEnd();
    }
    if (button_up()) caption("Click to flex bead");
    overlay_linef("Current location: %f %f %f", p.x, p.y, p.z);
    overlay_linef("Flex to : %f %f %f", F.x, F.y, F.z);
}

static void draw_selected_object_pivot() {
    // Drawing changes shared state here: pivot_segment is looked up afresh on each call and
    // becomes null when the hovered thing is not a bead that starts a segment. The overlay skips
    // this function when nothing is hovered, so the old pointer then stays.
    pivot_segment = hover_kind == HOVER_BEAD ? pivot_segment_at_bead(hover_index) : nullptr;
    if (!pivot_segment) return;
    colour(1, 1, 1);
    icosahedron_at(bead(hover_index), 2 * params.bradius * select_scale);
    if (button_up()) {
        static const char* const names[3] = {"theta", "phi", "tau"};
        char buf[100];
        // The remainder keeps the name lookup within the three entries when the index has been
        // counted up past 2; index 4 shows phi.
        std::snprintf(buf, sizeof buf, "Click and drag to modify %s%s", names[pivot_angle_index % 3],
                      pivot_to_end ? " (to end)" : "");
        caption(buf);
    }
    overlay_linef("%d: theta = %f, phi = %f, tau = %f", hover_index, pivot_segment->theta * kDegrees,
                  pivot_segment->phi * kDegrees, pivot_segment->tau * kDegrees);
}

// Works from dragged_bead and hovered_bead, not hover_index as the other displays do; a drag takes
// precedence over a hover.
static void draw_selected_object_drag_bead_cyl() {
    const double s = glyph_size() * select_scale;
    if (is_bead(dragged_bead)) {
        colour(1, 0, 0);
        icosahedron_at(bead(dragged_bead), s);
        if (edit_mode_on) {
            colour(1, 1, 0);
            icosahedron_at(drag_target(), s);
            target_line(drag_target(), bead(dragged_bead));
        }
    } else if (is_bead(hovered_bead)) {
        colour(1, 1, 1);
        icosahedron_at(bead(hovered_bead), s);
        // Another side effect of drawing: mouse_bead follows the hovered bead, and only when this
        // display runs with no bead being dragged.
        mouse_bead = hovered_bead;
    }
    draw_join_beads();
}

static void draw_selected_object_drag_bead_cyl_push_pull() {
    const double s = 2 * params.bradius * select_scale;
    if (is_bead(dragged_bead)) {
        colour(1, 0, 0);
        icosahedron_at(bead(dragged_bead), s);
        if (edit_mode_on) {
            colour(1, 1, 0);
            cube_at(drag_target(), s);
            target_line(drag_target(), bead(dragged_bead));
        }
    } else if (is_bead(hovered_bead)) {
        // The cube's colour tells the direction before the press: yellow for a positive push_sign,
        // cyan otherwise. During the drag the bead is red and its target is a yellow cube.
        if (push_sign > 0) colour(1, 1, 0);
        else colour(0, 1, 1);
        cube_at(bead(hovered_bead), s);
    }
}

// Swaps in the flex display without touching edit_tool; it lasts until set_tool_hover_function
// next chooses by tool.
void use_flex_hover_display() {
    tool_hover_function = draw_selected_object_flex_bead;
}

// Call this after edit_tool changes, as the display does not follow the variable by itself. The
// cases match single codes, so a sum of two tool bits falls to the empty display.
void set_tool_hover_function() {
    switch (edit_tool) {
        case TOOL_MOVE:
        case TOOL_LENGTH: tool_hover_function = draw_selected_object_move_bead_cyl; break;
        case TOOL_DELETE: tool_hover_function = draw_selected_object_delete_bead_cyl; break;
        case TOOL_SPLIT: tool_hover_function = draw_selected_object_split_cyl; break;
        case TOOL_ADD_LOOP: tool_hover_function = draw_selected_object_add_loop; break;
        case TOOL_FLEX: tool_hover_function = draw_selected_object_flex_bead; break;
        case TOOL_PIVOT: tool_hover_function = draw_selected_object_pivot; break;
        case TOOL_PUSH:
        case TOOL_PULL: tool_hover_function = draw_selected_object_drag_bead_cyl_push_pull; break;
        case TOOL_DRAG: tool_hover_function = draw_selected_object_drag_bead_cyl; break;
        default: tool_hover_function = no_hover_display; break;
    }
    redisplay_view_window();
}

// ---- Component handles ----

// 40 pixels beside the first cylinder's midpoint, on the side away from the window centre; false
// when the view cannot map the cylinder or the handle (nothing is set then).
bool component_handle_position(Vec3* out_window, Vec3* out_world, int i) {
    const int j = knot.next_bead[i];
    const Vec3 c = {view_width() / 2.0, view_height() / 2.0, 0};
    Vec3 mid, a, b, m;
    midpoint(&mid, &bead(i), &bead(j));
    if (!world_to_screen(&a, &bead(i)) || !world_to_screen(&b, &bead(j)) || !world_to_screen(&m, &mid)) return false;
    // Depth is dropped so that the vector work below stays in the window plane; the handle gets
    // its depth from handle_depth instead.
    a.z = b.z = m.z = 0;
    // From here to the final sum, positions are relative to the window centre, which makes the
    // direction of m the direction away from it.
    subtract_vectors(&a, &a, &c);
    subtract_vectors(&b, &b, &c);
    subtract_vectors(&m, &m, &c);
    Vec3 d, e = {0, 0, 0}, t, f, g = {0, 0, 0};
    subtract_vectors(&d, &b, &a);
    normalize_vector(&e, &m);
    cross_product(&t, &e, &d);
    // d x (e x d) is the part of e perpendicular to the cylinder. With the midpoint 100 pixels
    // right of the centre and a vertical cylinder, g is (1, 0) and the handle lands 140 pixels
    // right of the centre.
    cross_product(&f, &d, &t);
    normalize_vector(&g, &f);
    const Vec3 window = {m.x + 40 * g.x + c.x, m.y + 40 * g.y + c.y, handle_depth};
    Vec3 world;
    if (!screen_to_world(&world, &window)) return false;
    *out_window = window;
    *out_world = world;
    return true;
}

static void draw_component_handles() {
    if (knot.component_count <= 0) return;
    // The depths of first beads the view cannot map are left out; with none, no handle is drawn.
    double sum = 0;
    int mapped = 0;
    for (int c = 0; c < knot.component_count; c++) {
        Vec3 w;
        if (!world_to_screen(&w, &bead(knot.component_table[c].first_bead))) continue;
        sum += w.z;
        mapped++;
    }
    if (mapped == 0) return;
    // The mean puts all handles at one depth: first beads at 0.4 and 0.6 give 0.5. It is set
    // before the graphics test, so it is also kept current without drawing.
    handle_depth = sum / mapped;
    if (!graphics_enabled) return;
    for (int c = 0; c < knot.component_count; c++) {
        const int first = knot.component_table[c].first_bead;
        Vec3 win, world;
        if (!component_handle_position(&win, &world, first)) continue;
        const bool selected = (knot.component_table[c].attributes & kComponentSelected) != 0;
        glPushMatrix();
        glTranslated(world.x, world.y, world.z);
        // Dividing by vscale offsets the view's scale: doubling vscale halves the handle's size in
        // the world.
        const double k = 0.35 / params.vscale;
        glScaled(k, k, k);
        glScaled(selected ? 0.3 : 0.4, selected ? 0.3 : 0.4, selected ? 0.3 : 0.4);
        glColor3d(0, 0, 0);
        if (selected) wireDodecahedron();
        else wireOctahedron();
        // The coloured solid is slightly smaller than the black wire shape of the same kind, so
        // its faces do not cover the edges.
        glScaled(0.94, 0.94, 0.94);
        if (selected) {
            glColor3d(1, 0.7, 0.4);
            draw_solid_dodecahedron();
        } else {
            glColor3d(0.4, 0.5, 0.6);
            draw_solid_octahedron();
        }
        glPopMatrix();
        // Comes after the matrix pop because both ends are in the caller's coordinates, not the
        // handle's scaled ones.
        line(world, cylinder_midpoint(first));
    }
}

// The component's tube path again, wire-framed and fattened, in the highlight colour.
static void draw_selected_object_component(int k) {
    if (k < 0 || k >= knot.component_count || !graphics_enabled) return;
    const ComponentRecord& rc = knot.component_table[k];
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_LIGHTING);
    const unsigned int h = selection_colour;
    // The lowest byte is red and the highest is alpha: 0xFF0080FF gives red 255, green 128, blue
    // 0, alpha 255.
    glColor4ub(h & 255, (h >> 8) & 255, (h >> 16) & 255, (h >> 24) & 255);
    // Pairs with the call with 1 after the drawing, around the change to cradius. tube_radius is
    // saved and put back separately; keep both pairs whole, or later drawing could use the
    // fattened radius.
    stash_drawing_parameters(0);
    params.cradius *= 1.3;
    // The path emitter rings at tube_radius: the fattened cylinder radius for the highlight.
    const double saved_tube_radius = tube_radius;
    tube_radius = params.cradius;
    update_thing_for_ncur_nseg();
    set_path_start(1);
    auto corner = [](int b) { draw_rounded_corner(&bead(b), &bead(knot.prev_bead[b]), &bead(knot.next_bead[b])); };
    // A closed component gets a corner at each bead from first to last and is then closed up. An
    // open one over beads 4 to 8 gets a cap at 4, corners at 5, 6 and 7, and a cap at 8, emitted
    // in that order along the path.
    if (rc.closed) {
        for (int b = rc.first_bead; b <= rc.last_bead; b++) corner(b);
        closeup_fast_draw_curved_cylinder();
    } else {
        draw_end_caps_open_component(0, k);
        // With only two beads the walk starts on the last bead and draws no corner. The index
        // bound also ends it if next_bead leads past last_bead.
        for (int b = knot.next_bead[rc.first_bead]; b != rc.last_bead && b <= rc.last_bead; b = knot.next_bead[b])
            corner(b);
        draw_end_caps_open_component(1, k);
    }
    tube_radius = saved_tube_radius;
    stash_drawing_parameters(1);
    glPopAttrib();
}

// ---- Proximity-map pair and utility-sphere handles ----

static void draw_map_pair() {
    int i = 0, j = 0, mode = 1;
    if (!edit_overlay_hooks.map_pair || !edit_overlay_hooks.map_pair(&i, &j, &mode)) return;
    if (knot.bead_count <= 3 || !is_bead(i) || !is_bead(j) || !graphics_enabled) return;
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(0, 1, 0);
    glLineWidth(static_cast<float>(line_width));
    Vec3 p = bead(i), q = bead(j);
    const double s = 1.2 * params.bradius * select_scale;
    // In mode 1 the indices name cylinders, and p and q move from the beads to the closest points
    // of the two segments. The other modes mark the beads themselves, and mode 4 alone draws no
    // line between them.
    if (mode == 1) {
        const Vec3 &a1 = bead(knot.next_bead[i]), &b1 = bead(knot.next_bead[j]);
        closest_points_on_segments(&bead(i), &a1, &bead(j), &b1, &p, &q);
        draw_wire_cylinder(1.2 * params.cradius, &bead(i), &a1);
        draw_wire_cylinder(1.2 * params.cradius, &bead(j), &b1);
    } else if (mode == 4) {
        for (const Vec3* v : {&p, &q}) {
            glPushMatrix();
            glTranslated(v->x, v->y, v->z);
            glScaled(s, s, s);
            wireDodecahedron();
            glPopMatrix();
        }
    } else {
        icosahedron_at(p, s);
        icosahedron_at(q, s);
    }
    if (mode != 4) {
        glColor3d(1, 0, 0);
        glLineWidth(static_cast<float>(2 * line_width));
        line(p, q);
    }
    glPopAttrib();
}

// Each handle sits 30 pixels beyond the sphere's rim along a screen axis; its foot is the rim
// point in its direction from the centre. False when the view cannot map them (handles and feet
// then hold nothing to draw).
bool update_utility_sphere_handle_location(Vec3 handles[2], Vec3 feet[2]) {
    const double* m = view_matrix.m;
    const Vec3 axes[2] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}};
    const Vec3& c = utility_sphere_centre;
    for (int k = 0; k < 2; k++) {
        Vec3 rim = {c.x + utility_sphere_radius * axes[k].x, c.y + utility_sphere_radius * axes[k].y,
                    c.z + utility_sphere_radius * axes[k].z};
        Vec3 w;
        if (!world_to_screen(&w, &rim)) return false;
        if (k == 0) w.x += 30;
        else w.y += 30;
        if (!screen_to_world(&handles[k], &w)) return false;
        // The handle need not lie exactly on the axis after the trip through window coordinates,
        // so the foot is found from the handle's real direction rather than reusing the rim point.
        Vec3 d, u = {0, 0, 0};
        subtract_vectors(&d, &handles[k], &c);
        normalize_vector(&u, &d);
        feet[k] = {c.x + utility_sphere_radius * u.x, c.y + utility_sphere_radius * u.y,
                   c.z + utility_sphere_radius * u.z};
    }
    // A failure on the second axis returns after the first handle and foot were written, so
    // callers must go by the result and not by the contents.
    return true;
}

static void draw_utility_sphere_handle() {
    Vec3 h[2], f[2];
    if (!update_utility_sphere_handle_location(h, f)) return;
    for (int k = 0; k < 2; k++) {
        icosahedron_at(h[k], 0.133 / params.vscale);
        line(h[k], f[k]);
    }
}

// ---- The overlay ----

void draw_selection_overlay() {
    // Cleared before the early return below, so no texts linger once the edit callbacks are off.
    overlay_texts.clear();
    // The map pair and the component highlight come before the edit_callbacks_on test because they
    // are shown outside edit mode as well.
    draw_map_pair();
    if (edit_overlay_hooks.highlighted_component) {
        int k = edit_overlay_hooks.highlighted_component();
        if (k >= 0) draw_selected_object_component(k);
    }
    if (!edit_callbacks_on) return;
    // Both rows restart on each draw: in a view 600 high, lines go at 580, 565, 550 and captions
    // at 75, 60, 45.
    overlay_line_y = view_height() - 20;
    overlay_caption_y = 75;
    // Held in a constant so that the push here and the pop at the end agree, even if show_flags
    // were to change in between.
    const bool lights_off = show_flags == 0 && graphics_enabled;
    if (lights_off) {
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
    }
    if (hover_kind != HOVER_NONE) {
        tool_hover_function();
    } else if (button_up() && edit_page_shown()) {
        caption("Click on a bead or a cylinder to edit it");
        caption("Click on background for usual view change operations");
        caption("Click on component handles to select component (Ctrl-A selects all, Ctrl-Z toggles selected)");
        caption("DEL deletes selected components, SHIFT-DEL keeps selected");
    }
    if ((info_flags & 8) && edit_page_shown()) draw_component_handles();
    // This bit makes show_flags nonzero, so the sphere handles are never drawn inside the
    // lighting-off block above.
    if (show_flags & 1024) draw_utility_sphere_handle();
    if (lights_off) glPopAttrib();
}
