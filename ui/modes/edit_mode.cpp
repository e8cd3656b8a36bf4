// Edit mode of the view window: tool keys, the mouse tools and their releases, joins, added loops,
// hover picking, the bead move tool and the pick ray. Every finished edit is one undo step; with
// prohibit_unsafe on, an unsafe result is replaced by the ".temp" copy taken at the press.
#include "ui/modes/edit_mode.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/simple_constructors.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/geometry.h"
#include "core/module_state.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dna/worms.h"
#include "dynamics/bead_deletion.h"
#include "dynamics/relax.h"
#include "model/bead_operations.h"
#include "model/component_surgery.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/knot_modifications.h"
#include "model/segment_iterators.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/windows/input_hooks.h"
#include "ui/camera/trackball.h"
#include "ui/events/modifiers.h"
#include "ui/text/txt.h"
#include "ui/text/txt_overlay.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

int edit_tool = TOOL_MOVE, default_edit_tool = TOOL_MOVE;
int edit_mode_on = 0, edit_callbacks_on = 0;
int hover_kind = HOVER_NONE, hover_index = -1;
int press_kind = HOVER_NONE, press_index = -1;
static int press_x = 0, press_y = 0;
int hovered_bead = -1, dragged_bead = -1;
int join_pair[2] = {-1, -1};
static unsigned char restore_default_tool = 0;
int push_along_ray = 0;
int push_sign = 1;
Vec3 pick_ray_direction = {0, 0, 1};
static Vec3 drag_screen_point;
static Vec3 length_centre, length_half_vector;  // the length tool's cylinder at the press: midpoint, half vector
int prohibit_unsafe = 1, join_open_ends = 1, loop_beads = 8, loop_offset_mode = 2;
double loop_edge_length = 1.0, loop_offset = 0.0;
char select_callback[260] = "";

static double pick_radius = 12.0;

namespace {
// The pointer, the keys held and the tools they chose: a test that presses a button or a key and
// ends before the release must not leave the next test's view keys choosing as if it were held.
struct PointerState {
    int left_button, key_held, tool, default_tool, hover, hover_at, press, press_at, hovered, dragged;
    int push_along, push_direction;
    unsigned char restore_tool;
};
PointerState kept_pointer;
const bool pointer_registered = register_module_state(
    "edit pointer and keys",
    [] {
        kept_pointer = {left_button_state, view_key_held, edit_tool,    default_edit_tool, hover_kind,
                        hover_index,       press_kind,    press_index,  hovered_bead,      dragged_bead,
                        push_along_ray,    push_sign,     restore_default_tool};
    },
    [] {
        left_button_state = kept_pointer.left_button;
        view_key_held = kept_pointer.key_held;
        edit_tool = kept_pointer.tool;
        default_edit_tool = kept_pointer.default_tool;
        hover_kind = kept_pointer.hover;
        hover_index = kept_pointer.hover_at;
        press_kind = kept_pointer.press;
        press_index = kept_pointer.press_at;
        hovered_bead = kept_pointer.hovered;
        dragged_bead = kept_pointer.dragged;
        push_along_ray = kept_pointer.push_along;
        push_sign = kept_pointer.push_direction;
        restore_default_tool = kept_pointer.restore_tool;
    });
}  // namespace
static unsigned char skip_beads = 0, skip_cylinders = 0;
int info_flags = 15;
static Vec3 hover_mouse_point;

int move_mode = 2;
int move_constraints = 1;
int constraint_axes_choice = 1, constraint_planes_choice = 0;
int show_delta = 0;
static int move_active = 0, grabbed_bead = -1, grabbed_component = -1;
Vec3 grab_point;
static Vec3 grab_screen_point;
int mouse_bead = -1;

void (*edit_motion_callback)(int, int) = nullptr;

static int view_height() { return window_table[VIEW_WINDOW].height; }
static bool is_bead(int b) { return b >= 0 && b < knot.bead_count; }
static Vec3& bead(int b) { return knot.bead_positions[b]; }

WormSegment* pivot_segment = nullptr;
int pivot_angle_index = 0;
static double pivot_start_value = 0, pivot_press_time = 0;  // the press: its angle and time
int pivot_to_end = 0;

WormSegment* pivot_segment_at_bead(int b) {
    if (!worms_present || worm_list.empty() || !is_bead(b)) return nullptr;
    return find_worm_segment(b);
}

static bool movement_constrained() { return move_constraints != 1 && move_constraints != 0; }

void draw_movement_constraints(Vec3 p) {
    if (!movement_constrained() || !graphics_enabled) return;
    glColor3d(1, 0.6, 0.2);
    const bool blocked[3] = {(move_constraints & 0xa2) != 0, (move_constraints & 0x64) != 0,
                             (move_constraints & 0xc8) != 0};
    for (int axis = 0; axis < 3; axis++) {
        if (blocked[axis]) continue;
        Vec3 a = p, b = p;
        (&a.x)[axis] -= 1.5;
        (&b.x)[axis] += 1.5;
        glBegin(GL_LINES);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
        glEnd();
    }
}
// The drag target: the spare slot after the beads, never a bead itself.
static Vec3& drag_target() { return knot.bead_positions[knot.bead_capacity]; }

static void set_motion(void (*fn)(int, int)) {
    edit_motion_callback = fn;
    if (view_window_live()) {
        select_view_window();
        glutMotionFunc(fn);
    }
}

// ---- Picking ----

void set_edit_targets(const char* letters) {
    skip_beads = skip_cylinders = 1;
    for (const char* p = letters; p && *p; p++) {
        if (*p == 'b') skip_beads = 0;
        if (*p == 'c') skip_cylinders = 0;
    }
}

// gluProject's mapping with the product P x MV formed once (column-major), for the pick loops.
namespace {
struct Projector {
    double m[16];
    int vp[4];
    Projector() {
        const double* P = cached_projection.m;
        const double* V = cached_modelview.m;
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++) {
                double s = 0;
                for (int k = 0; k < 4; k++) s += P[k * 4 + r] * V[c * 4 + k];
                m[c * 4 + r] = s;
            }
        for (int i = 0; i < 4; i++) vp[i] = cached_viewport[i];
    }
    // Window x, y with the depth set to 0; false when the point is on the eye plane.
    bool project(const Vec3& p, Vec3* out) const {
        double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w == 0.0) return false;
        double x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
        double y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
        out->x = vp[0] + vp[2] * (x + 1) / 2;
        out->y = vp[1] + vp[3] * (y + 1) / 2;
        out->z = 0;
        return true;
    }
};
}  // namespace

// Nearest handle, then nearest bead, then (only with no bead) the last cylinder whose band holds
// the pointer. The matrices are brought up to date once for the whole pick (every projection in
// one pick uses the same camera) and every bead is projected once, for the beads and the
// cylinders alike; squared distances keep the order and the ties of the distances.
void select_something(int x, int y) {
    static int previous_kind = HOVER_NONE, previous_index = -1;
    static std::vector<Vec3> window_points;
    static std::vector<unsigned char> projected;
    set_vector(&hover_mouse_point, x, view_height() - y, 0);
    hover_kind = HOVER_NONE;
    hover_index = -1;
    double best = 102.2 * pick_radius;
    matrices_stale = 1;
    update_projection_matrices();
    const Projector proj;
    Vec3 w;
    if ((info_flags & 8) && knot.component_count > 0) {
        for (int c = 0; c < knot.component_count; c++) {
            Vec3 world;
            if (!component_handle_position(&w, &world, knot.component_table[c].first_bead)) continue;
            w.z = 0;
            double d = vector_distance(&w, &hover_mouse_point);
            if (d <= pick_radius && d < best) {
                best = d;
                hover_kind = HOVER_HANDLE;
                hover_index = c;
            }
        }
    }
    const int n = knot.bead_count;
    const double px = hover_mouse_point.x, py = hover_mouse_point.y, r = pick_radius;
    if (hover_kind != HOVER_HANDLE && n > 0 && !(skip_beads && skip_cylinders)) {
        window_points.resize(n);
        projected.resize(n);
        for (int b = 0; b < n; b++) projected[b] = proj.project(bead(b), &window_points[b]);
    }
    if (hover_kind != HOVER_HANDLE && !skip_beads) {
        double best2 = best * best;
        const double r2 = r * r;
        for (int b = 0; b < n; b++) {
            if (!projected[b]) continue;
            const double dx = window_points[b].x - px, dy = window_points[b].y - py, d2 = dx * dx + dy * dy;
            if (d2 <= r2 && d2 < best2) {
                best2 = d2;
                hover_kind = HOVER_BEAD;
                hover_index = b;
            }
        }
    }
    if (hover_kind == HOVER_NONE && !skip_cylinders) {
        for_each_segment([&](int b, int) {
            const int e = knot.next_bead[b];
            if (!projected[b] || !projected[e]) return;
            const Vec3 &a2 = window_points[b], &b2 = window_points[e];
            // A band of half-width r lies inside the segment's box grown by r.
            if (px < std::min(a2.x, b2.x) - r || px > std::max(a2.x, b2.x) + r || py < std::min(a2.y, b2.y) - r ||
                py > std::max(a2.y, b2.y) + r)
                return;
            if (point_in_segment_band(&a2, &b2, &hover_mouse_point, r)) {
                hover_kind = HOVER_CYLINDER;
                hover_index = b;
            }
        });
    }
    if (hover_kind != previous_kind || hover_index != previous_index) {
        previous_kind = hover_kind;
        previous_index = hover_index;
        redisplay_view_window();
    }
}

// ---- The pick ray ----

bool mouse_pick_ray(int x, int y, Vec3* near_point, Vec3* direction) {
    if (matrices_stale) update_projection_matrices();
    Vec3 w0 = {double(x), double(view_height() - y), 0.0}, w1 = {double(x), double(view_height() - y), 1.0};
    Vec3 near_world, far_world;
    if (!screen_to_world(&near_world, &w0) || !screen_to_world(&far_world, &w1)) return false;
    Vec3 d, u = {0, 0, 0};
    subtract_vectors(&d, &near_world, &far_world);
    normalize_vector(&u, &d);
    *near_point = near_world;
    *direction = u;
    return true;
}

// The bead seen most nearly along the ray: the largest |cos| between the ray and near -> bead.
int closest_bead_to_line(const Vec3& near_point, const Vec3& direction) {
    int best = 0;
    double best_v = -1.0;
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3 d, u = {0, 0, 0};
        subtract_vectors(&d, &bead(b), &near_point);
        normalize_vector(&u, &d);
        double v = std::fabs(dot_product(&direction, &u));
        if (params.Debug) print_format("%d:  %f\n", b, v);
        if (v > best_v) {
            best_v = v;
            best = b;
        }
    }
    return best;
}

// ---- Joins, loops, the select callback ----

static void edit_check_for_join() {
    join_pair[0] = join_pair[1] = -1;
    if (!join_open_ends || hover_index == -1 || !is_bead(hover_index)) return;
    int c = component_of_bead(hover_index);
    if (c < 0 || knot.component_table[c].closed) return;
    double best = 1e8;
    const ComponentRecord& rc = knot.component_table[c];
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& rk = knot.component_table[k];
        if (rk.closed) continue;
        int pairs[4][2] = {{rk.first_bead, rc.first_bead}, {rk.first_bead, rc.last_bead},
                           {rk.last_bead, rc.first_bead}, {rk.last_bead, rc.last_bead}};
        for (auto& p : pairs) {
            if (p[0] == p[1]) continue;
            Vec3 a, b;
            world_to_screen(&a, &bead(p[0]));
            world_to_screen(&b, &bead(p[1]));
            a.z = b.z = 0;
            double d = vector_distance(&a, &b);
            if (d > 4 * pick_radius) continue;
            if (d < best) {
                best = d;
                join_pair[0] = p[0];
                join_pair[1] = p[1];
            }
        }
    }
}

static void try_to_join_ends() {
    if (join_pair[0] < 0 || join_pair[1] < 0) return;
    undo_armed = 1;
    save_undo_state();
    join_ends(join_pair[0], join_pair[1]);
    redisplay_view_window();
    if (!position_is_safe()) {
        load_knot_from_memory(".temp", 0, 1, 0);
        report_message("Not allowing join because it would lead to unsafe position.");
    } else {
        print_text("\n\n *** Joining ends, click `undo' button if you didn't want that.\n\n");
    }
}

// normalise((r - p) x ((q - p) x (r - q))) for p, q, r = prev, bead, next: in the plane of the
// three beads, across the chord, away from the centre of curvature; zero at open ends and on a
// straight strand.
static void offset_dir_at_bead(Vec3* out, int i) {
    zero_vector(out);
    if (!is_bead(i) || is_open_end_bead(i)) return;
    const Vec3 &p = bead(knot.prev_bead[i]), &q = bead(i), &r = bead(knot.next_bead[i]);
    Vec3 rp, qp, rq, inner, v;
    subtract_vectors(&rp, &r, &p);
    subtract_vectors(&qp, &q, &p);
    subtract_vectors(&rq, &r, &q);
    cross_product(&inner, &qp, &rq);
    cross_product(&v, &rp, &inner);
    normalize_vector(out, &v);
}

// A regular n-gon of edge loop_edge_length in the plane normal to the strand at the target; its
// circumradius is edge / (2 sin(pi / n)).
void get_add_loop_parameters(int kind, int index, Vec3* u, Vec3* w, Vec3* centre, double* radius, int* count) {
    Vec3 t, m = {0, 0, 0};
    if (kind == HOVER_CYLINDER) {
        int j = knot.next_bead[index];
        midpoint(centre, &bead(index), &bead(j));
        subtract_vectors(&t, &bead(j), &bead(index));
        Vec3 a, b, s;
        offset_dir_at_bead(&a, index);
        offset_dir_at_bead(&b, j);
        add_vector(&s, &a, &b);
        normalize_vector(&m, &s);
    } else {
        int c = component_of_bead(index);
        const ComponentRecord& rc = knot.component_table[c];
        int a = knot.next_bead[index], b = knot.prev_bead[index];
        if (!rc.closed && index == rc.first_bead) b = index;
        else if (!rc.closed && index == rc.last_bead) a = index;
        *centre = bead(index);
        subtract_vectors(&t, &bead(a), &bead(b));
        offset_dir_at_bead(&m, index);
    }
    Vec3 tn = t;
    normalize_vector(&tn, &t);
    perpendicular_pair(u, w, &tn);
    *count = loop_beads;
    *radius = loop_edge_length / (2.0 * std::sin(M_PI / loop_beads));
    double shift = loop_offset_mode == 2 ? loop_offset * *radius : loop_offset;
    centre->x += m.x * shift;
    centre->y += m.y * shift;
    centre->z += m.z * shift;
}

static void callbackSelection(int phase) {
    if (std::strlen(select_callback) < 4) return;
    std::string line = std::string(select_callback) + " " + std::to_string(phase);
    execute_command_line(line.c_str());
}

// ---- The move tool ----

static const int kBlockX = 0xa2, kBlockY = 0x64, kBlockZ = 0xc8, kBlockR = 16;

static void zero_blocked_axes(Vec3* d) {
    if (move_constraints & kBlockX) d->x = 0;
    if (move_constraints & kBlockY) d->y = 0;
    if (move_constraints & kBlockZ) d->z = 0;
}

static void edit_knot_get_bead(int, int state) {
    if (state == 1) {
        move_active = 0;
        show_delta = 0;
        return;
    }
    matrices_stale = 1;
    int g;
    if (hover_kind == HOVER_CYLINDER && is_bead(hover_index)) {
        g = hover_index;
        midpoint(&grab_point, &bead(g), &bead(knot.next_bead[g]));
    } else if (hover_kind == HOVER_BEAD && is_bead(hover_index)) {
        g = hover_index;
        grab_point = bead(g);
    } else {
        return;
    }
    // A point the view cannot map has no depth to move in: nothing is grabbed.
    if (!world_to_screen(&grab_screen_point, &grab_point)) return;
    grabbed_bead = g;
    move_active = 1;
    show_delta = 1;
    grabbed_component = component_of_bead(g);
    draw_movement_constraints(grab_point);
}

// The beads follow the pointer's whole travel since the press in the plane parallel to the screen
// through the grab point. Mode 2 moves beads i steps from the target by d * roidecay^i for
// i = 0 .. roisize; mode 1 moves every bead of the component once by d. The budget keeps the two
// walkers from going round a closed component twice.
static void edit_knot_move_bead(int x, int y) {
    if (!move_active || !is_bead(grabbed_bead) || grabbed_component < 0) return;
    Vec3 target_window = {grab_screen_point.x + (x - press_x), grab_screen_point.y + (press_y - y),
                          grab_screen_point.z};
    Vec3 T;
    // A view that cannot be inverted has no point under the pointer: the beads stay where they are.
    if (!screen_to_world(&T, &target_window)) return;
    const ComponentRecord& rc = knot.component_table[grabbed_component];
    int n = rc.last_bead - rc.first_bead;
    int steps = move_mode == 2 ? params.roisize : n + 1;
    double k = move_mode == 2 ? params.roidecay : 1.0;
    int g = grabbed_bead, back, fwd, budget;
    Vec3 d;
    double R = 0;
    bool bead_target = hover_kind != HOVER_CYLINDER && press_kind != HOVER_CYLINDER;
    if (!bead_target) {
        Vec3 mid;
        midpoint(&mid, &bead(g), &bead(knot.next_bead[g]));
        subtract_vectors(&d, &T, &mid);
        zero_blocked_axes(&d);
        back = g;
        fwd = knot.next_bead[g];
        budget = n + 1;
    } else {
        subtract_vectors(&d, &T, &bead(g));
        zero_blocked_axes(&d);
        R = vector_length(&bead(g));
        bead(g).x -= d.x;
        bead(g).y -= d.y;
        bead(g).z -= d.z;
        back = fwd = g;
        budget = n + 2;
    }
    for (int s = 0; s <= steps; s++) {
        if (back >= 0) {
            add_to_vector(&bead(back), d.x, d.y, d.z);
            back = (!rc.closed && back == rc.first_bead) ? -1 : knot.prev_bead[back];
            if (budget < 2) break;
            budget--;
        }
        if (fwd >= 0) {
            add_to_vector(&bead(fwd), d.x, d.y, d.z);
            fwd = (!rc.closed && fwd == rc.last_bead) ? -1 : knot.next_bead[fwd];
            if (budget < 2) break;
            budget--;
        }
        d.x *= k;
        d.y *= k;
        d.z *= k;
    }
    if ((move_constraints & kBlockR) && bead_target) {
        Vec3 u = bead(g);
        normalize_vector(&u, &bead(g));
        mult_vector(&bead(g), &u, R);
    }
    // The proximity map follows the move while its window is open.
    knot_events.shape_shown.announce();
    params.dirty = 1;
    params.locdirty = 1;
    redisplay_view_window();
}

static int constraint_reports = 0;

void update_movement_constraints() {
    constraint_axes_choice = move_constraints & 31;
    constraint_planes_choice = (move_constraints >> 5) & 7;
    if (constraint_reports++ == 0) return;
    if (move_constraints == 1) {
        print_text("\nmovement constraints off\n");
        return;
    }
    std::string line = "\nmovement constraints on, no movement in: ";
    if (move_constraints & kBlockX) line += "x direction  ";
    if (move_constraints & kBlockY) line += "y direction  ";
    if (move_constraints & kBlockZ) line += "z direction  ";
    if (move_constraints & kBlockR) line += "r direction (radius)  ";
    print_text((line + "\n").c_str());
}

void movement_constraint_callback1(int, int choice) {
    move_constraints = choice & 31;
    update_movement_constraints();
}

void movement_constraint_callback2(int, int choice) {
    move_constraints = (choice & 7) << 5;
    update_movement_constraints();
}

// ---- Motion callbacks of the tools ----

static void move_bead_cyl_drag(int x, int y) {
    if (press_kind == HOVER_BEAD || press_kind == HOVER_CYLINDER) edit_knot_move_bead(x, y);
    edit_check_for_join();
}

static void move_bead_cyl_mouse(int state, int x, int y) {
    (void)x;
    (void)y;
    edit_knot_get_bead(GLUT_LEFT_BUTTON, state);
    edit_check_for_join();
    redisplay_view_window();
    if (state == 1) {
        try_to_join_ends();
        join_pair[0] = join_pair[1] = -1;
        hovered_bead = dragged_bead = -1;
    }
}

static void split_cyl_drag(int x, int y) {
    select_something(x, y);
    if (hover_index != press_index || hover_kind != press_kind) {
        hover_index = -1;
        hover_kind = HOVER_NONE;
    }
}

static void drag_bead_flex(int x, int y) { select_something(x, y); }
static void add_loop_drag(int, int) {}

static void change_length_angle_drag(int x, int) {
    if (press_kind != HOVER_CYLINDER || !is_bead(press_index)) return;
    redisplay_view_window();
    double f = std::pow(2.0, (x - press_x) / 200.0);
    int i = press_index, j = knot.next_bead[i];
    bead(j) = {length_centre.x + length_half_vector.x * f, length_centre.y + length_half_vector.y * f,
               length_centre.z + length_half_vector.z * f};
    bead(i) = {length_centre.x - length_half_vector.x * f, length_centre.y - length_half_vector.y * f,
               length_centre.z - length_half_vector.z * f};
    params.locdirty = 1;
}

static void change_length_angle_mouse(int state) {
    redisplay_view_window();
    if (state == 1) {
        set_cursor_mode(0, 0);
        return;
    }
    if (hover_kind == HOVER_BEAD) {
        print_text("\n\n *** Not implemented for beads yet, try clicking on a cylinder.\n\n");
    } else if (hover_kind == HOVER_CYLINDER) {
        int i = hover_index, j = knot.next_bead[i];
        midpoint(&length_centre, &bead(i), &bead(j));
        Vec3 d;
        subtract_vectors(&d, &bead(j), &bead(i));
        mult_vector(&length_half_vector, &d, 0.5);
        print_text("\n\n *** Move mouse to the left to decrease length, to the right to increase length.\n\n");
        if (view_window_live()) glutSetCursor(GLUT_CURSOR_LEFT_RIGHT);
    }
}

// The dragged end follows the pointer only where the view has a world point under it.
static void follow_pointer(const Vec3& window) {
    Vec3 p;
    if (screen_to_world(&p, &window)) drag_target() = p;
}

static void drag_bead_cyl_drag(int x, int y) {
    if (!is_bead(dragged_bead)) return;
    drag_screen_point.x = x;
    drag_screen_point.y = view_height() - y;
    if (!push_along_ray) follow_pointer(drag_screen_point);
    edit_check_for_join();
    redisplay_view_window();
}

static void drag_bead_cyl_mouse(int state, int x, int y) {
    if (state == 1) {
        edit_check_for_join();
        redisplay_view_window();
        try_to_join_ends();
        dragged_bead = hovered_bead = -1;
        join_pair[0] = join_pair[1] = -1;
        return;
    }
    // Without a ray under the pointer there is no line to push along: nothing is dragged.
    Vec3 near_point;
    if (!mouse_pick_ray(x, y, &near_point, &pick_ray_direction)) {
        dragged_bead = -1;
        return;
    }
    dragged_bead = hovered_bead;
    if (!is_bead(dragged_bead)) {
        print_format("hover_bead is %d!!\n", dragged_bead);
        dragged_bead = -1;
        return;
    }
    matrices_stale = 1;
    // Without the bead's depth the drag would put it on the near plane: nothing is dragged.
    Vec3 screen_point;
    if (!world_to_screen(&screen_point, &bead(dragged_bead))) {
        dragged_bead = -1;
        return;
    }
    drag_target() = bead(dragged_bead);
    drag_screen_point = screen_point;
    drag_screen_point.x = x;
    drag_screen_point.y = view_height() - y;
    if (!push_along_ray) follow_pointer(drag_screen_point);
    edit_check_for_join();
    redisplay_view_window();
}

// ---- The pivot tool ----

// The segment's angle chosen by pivot_angle_index (0 theta, 1 phi, 2 tau).
static double& pivot_angle(WormSegment* s) {
    return pivot_angle_index == 1 ? s->phi : pivot_angle_index == 2 ? s->tau : s->theta;
}

// A quick click (under 0.2 s, at most 9 pixels) cycles the angle the next drag changes; a drag
// ends by rebuilding the knot from the worms.
static void pivot_mouse(int state, int x) {
    // A press finds the segment under the pointer as the display marks it, never trusting a mark
    // kept from before: the worms it pointed into may have been freed since.
    if (state == GLUT_DOWN) pivot_segment = hover_kind == HOVER_BEAD ? pivot_segment_at_bead(hover_index) : nullptr;
    if (!pivot_segment) return;
    pivot_to_end = (current_modifiers() & GLUT_ACTIVE_SHIFT) != 0;
    const double t = elapsed_seconds();
    if (state == GLUT_DOWN) {
        pivot_press_time = t;
        pivot_start_value = pivot_angle(pivot_segment);
    } else if (t - pivot_press_time < 0.2 && std::abs(x - press_x) <= 9) {
        pivot_angle_index = (pivot_angle_index + 1) % 3;
    } else {
        // One pivot drag is one undo step, like every other mouse edit.
        undo_armed = 1;
        save_undo_state();
        embed_all_worms();
        pivot_segment = nullptr;  // the segments keep their records, the beads are new
    }
    redisplay_view_window();
}

// 108 pixels of travel make one radian; with SHIFT at the press every later segment of the worm
// turns by the same amount too.
static void pivot_drag(int x, int) {
    if (!pivot_segment) return;
    const double value = floor_mod(pivot_start_value + (x - press_x) / 108.0, 2 * M_PI);
    pivot_angle(pivot_segment) = value;
    if (pivot_to_end) {
        for (const auto& worm : worm_list) {
            std::vector<WormSegment>& segs = worm->segments;
            if (segs.empty() || pivot_segment < &segs.front() || pivot_segment > &segs.back()) continue;
            for (WormSegment* s = pivot_segment + 1; s <= &segs.back(); s++) pivot_angle(s) = value;
        }
    }
    redisplay_view_window();
}

// ---- The mouse ----

// While a press or release runs its tool, the tool's own knot changes keep its picks consistent
// (end_left_action drops them); any other change voids them, and the press-time copy with them.
static bool in_tool_action = false;
static bool press_copy_taken = false;

// Bead and component numbers held between events mean nothing once the knot has changed under
// them: a later click must neither write past the arrays nor reach into another knot.
// Drops every pick, press, drag and join the tools hold.
static void edit_forget_knot_indices() {
    if (in_tool_action) return;
    press_copy_taken = false;
    hover_kind = press_kind = HOVER_NONE;
    hover_index = press_index = -1;
    hovered_bead = dragged_bead = mouse_bead = -1;
    join_pair[0] = join_pair[1] = -1;
    grabbed_bead = grabbed_component = -1;
    move_active = show_delta = 0;
}

static void end_left_action() {
    join_pair[0] = join_pair[1] = -1;
    hovered_bead = dragged_bead = press_index = -1;
    hover_kind = press_kind = HOVER_NONE;
    const bool in_tool = in_tool_action;
    in_tool_action = false;
    callbackSelection(1);
    in_tool_action = in_tool;
    set_motion(nullptr);
    if (restore_default_tool) {
        edit_tool = default_edit_tool;
        set_tool_hover_function();
        restore_default_tool = 0;
    }
    // The copy is the knot of the press: after another command replaced the knot it is not
    // the one to go back to.
    const bool copy_taken = press_copy_taken;
    press_copy_taken = false;
    if (prohibit_unsafe && copy_taken && !position_is_safe()) {
        redisplay_view_window();
        load_knot_from_memory(".temp", 0, 1, 0);
        print_text("\n");
        report_message("!Prohibiting operation because it creates an unsafe position.");
    }
}

static void view_fall_through(int button, int state, int x, int y) {
    set_motion(view_mouse_motion);
    trackball_mouse_up_down(button, state, x, y);
}

void manipulate_mouse(int button, int state, int x, int y) {
    // The wheel (freeglut buttons 3 and 4) is the view's alone: no pick, no tool, no ".temp" copy.
    if (button == 3 || button == 4) {
        trackball_mouse_up_down(button, state, x, y);
        return;
    }
    if (state == GLUT_DOWN) {
        select_something(x, y);
        press_index = hover_index;
        press_kind = hover_kind;
        press_x = x;
        press_y = y;
        press_copy_taken = false;
        if (prohibit_unsafe || join_open_ends) {
            save_knot_to_memory(".temp");
            press_copy_taken = true;
        }
    }
    if (button != GLUT_LEFT_BUTTON) {
        hover_kind = HOVER_NONE;
        left_button_state = state;
        view_fall_through(button, state, x, y);
        return;
    }
    left_button_state = state;
    if (hover_kind == HOVER_NONE) {
        view_fall_through(button, state, x, y);
        return;
    }
    callbackSelection(0);
    struct ToolAction {
        ToolAction() { in_tool_action = true; }
        ~ToolAction() { in_tool_action = false; }
    } tool_action;
    bool down = state == GLUT_DOWN;
    int kind = hover_kind, index = hover_index;
    bool same = press_index == index && press_kind == kind;
    if (kind == HOVER_HANDLE) {
        if (down) {
            if (index >= 0 && index < knot.component_count)
                knot.component_table[index].attributes ^= kComponentSelected;
            redisplay_view_window();
            return;
        }
        end_left_action();
        return;
    }
    switch (edit_tool) {
        case TOOL_MOVE:
            set_motion(move_bead_cyl_drag);
            move_bead_cyl_mouse(state, x, y);
            break;
        case TOOL_DELETE:
            set_motion(split_cyl_drag);
            redisplay_view_window();
            if (!down && same && is_bead(index)) {
                undo_armed = 1;
                if (kind == HOVER_CYLINDER) cut_at_bead(index, 1);
                else delete_bead(index);
            }
            break;
        case TOOL_SPLIT:
            set_motion(split_cyl_drag);
            if (down && kind != HOVER_CYLINDER) press_kind = hover_kind = HOVER_NONE;
            if (!down && same && kind == HOVER_CYLINDER) {
                undo_armed = 1;
                split_cylinders("cyl", index, 0, 2);
            }
            redisplay_view_window();
            break;
        case TOOL_ADD_LOOP:
            set_motion(add_loop_drag);
            if (!down) {
                if ((press_kind == HOVER_BEAD || press_kind == HOVER_CYLINDER) && is_bead(press_index)) {
                    Vec3 u, w, centre;
                    double r;
                    int n;
                    get_add_loop_parameters(press_kind, press_index, &u, &w, &centre, &r, &n);
                    int old_new = params.new_;
                    params.new_ = 0;
                    undo_armed = 1;
                    construct_unknot(n, u, w, centre, r);
                    params.new_ = old_new;
                } else {
                    print_text("Not implemented yet.\n");
                }
            }
            redisplay_view_window();
            break;
        case TOOL_LENGTH:
            set_motion(change_length_angle_drag);
            change_length_angle_mouse(state);
            break;
        case TOOL_FLEX:
            if (kind != HOVER_BEAD) break;
            set_motion(drag_bead_flex);
            if (!down && is_bead(index) && is_interior_bead(index)) {
                undo_armed = 1;
                flex_bead(index);
                redisplay_view_window();
            }
            break;
        case TOOL_PIVOT:
            if (kind == HOVER_BEAD) {
                set_motion(pivot_drag);
                pivot_mouse(state, x);
            }
            return;
        case TOOL_PUSH:
        case TOOL_PULL:
        case TOOL_DRAG:
            set_motion(drag_bead_cyl_drag);
            if (kind == HOVER_BEAD) drag_bead_cyl_mouse(state, x, y);
            break;
        default: break;
    }
    if (!down) end_left_action();
}

void manipulate_move(int x, int y) {
    select_something(x, y);
    hovered_bead = -1;
    if (hover_kind == HOVER_BEAD) hovered_bead = hover_index;
    if (txt_autohide) note_mouse_motion(x, y);
}

// ---- Switching edit mode ----

static void set_callbacks(int on) {
    if (!view_window_live()) {
        edit_motion_callback = nullptr;
        return;
    }
    select_view_window();
    if (on) {
        glutMotionFunc(nullptr);
        glutMouseFunc(manipulate_mouse);
        glutPassiveMotionFunc(manipulate_move);
    } else {
        glutMouseFunc(trackball_mouse_up_down);
        glutMotionFunc(view_mouse_motion);
        glutPassiveMotionFunc(txt_autohide ? note_mouse_motion : nullptr);
    }
}

void enable_magnet(int on) {
    on = on ? 1 : 0;
    if (on == edit_mode_on) return;
    edit_mode_on = on;
    if (on) {
        if (default_edit_tool <= 9999) default_edit_tool = edit_tool = TOOL_DRAG;
        set_tool_hover_function();
        set_edit_targets("bc");
    } else {
        dragged_bead = hovered_bead = -1;
        hover_kind = HOVER_NONE;
    }
    edit_callbacks_on = on;
    set_callbacks(on);
}

void install_edit_callbacks(int on) {
    edit_callbacks_on = on ? 1 : 0;
    set_callbacks(edit_callbacks_on);
    if (!on) dragged_bead = hovered_bead = -1;
}

// ---- The view window's keys ----

void viewport_keyboard_function(unsigned char key, int down, int x, int y) {
    char name[2] = {static_cast<char>(key), 0};
    if (input_hooks.key && input_hooks.key(name, down, x, y)) return;
    push_along_ray = 0;
    restore_default_tool = 0;
    view_key_held = down;
    if (key == 127 && down) {
        delete_selected_components(current_modifiers() == GLUT_ACTIVE_SHIFT ? 1 : 0);
        redisplay_view_window();
        return;
    }
    if (key == 26 || key == 1) {
        if (down) {
            for (int c = 0; c < knot.component_count; c++) {
                if (key == 26) knot.component_table[c].attributes ^= kComponentSelected;
                else knot.component_table[c].attributes |= kComponentSelected;
            }
            redisplay_view_window();
        }
        return;
    }
    bool drag_tool = edit_tool == TOOL_DRAG || edit_tool == TOOL_PUSH || edit_tool == TOOL_PULL;
    if (relaxation_running && drag_tool) {
        if (down) {
            Vec3 near_point;
            const bool have_ray = mouse_pick_ray(x, y, &near_point, &pick_ray_direction);
            // Pushing and pulling go along the ray: without one the tool stays as it was.
            if (!have_ray && (key == 'q' || key == 'w')) return;
            if (key == 'e' || key == 'q' || key == 'w') {
                if (key == 'e') edit_tool = TOOL_DRAG;
                if (key == 'q') push_sign = -1, push_along_ray = 1, edit_tool = TOOL_PUSH;
                if (key == 'w') push_sign = 1, push_along_ray = 1, edit_tool = TOOL_PULL;
                set_tool_hover_function();
                return;
            }
            std::printf("%d\n", key);
        } else if (key == 'e' || key == 'q' || key == 'w') {
            edit_tool = TOOL_DRAG;
            set_tool_hover_function();
            return;
        }
    }
    if (left_button_state == 0) {
        if (!down) restore_default_tool = 1;
        return;
    }
    if (!down) {
        edit_tool = default_edit_tool;
        set_trackball_mode(0, 0);
        set_tool_hover_function();
        return;
    }
    switch (key) {
        case 'a': edit_tool = TOOL_LENGTH; break;
        case 'c':
        case 'd': edit_tool = TOOL_DELETE; break;
        case 'f': edit_tool = TOOL_FLEX; break;
        case 'm': edit_tool = TOOL_MOVE; break;
        case 'p': edit_tool = TOOL_PIVOT; break;
        case 's': edit_tool = TOOL_SPLIT; break;
        case 'u': edit_tool = TOOL_ADD_LOOP; break;
        case 'x': set_trackball_mode(1, 0); break;
        case 'y': set_trackball_mode(1, 1); break;
        case 'z': set_trackball_mode(1, 2); break;
        case 'i': set_trackball_mode(2, 0); break;
        case 'j': set_trackball_mode(2, 1); break;
        case 'k': set_trackball_mode(2, 2); break;
        default: warn_typing_in_view(); break;
    }
    set_tool_hover_function();
}

// ---- Commands ----

// edit [prohibit N] [join N]...: pairs of keyword and value; a missing value counts as 0.
static int edit_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    for (int i = 1; i <= argc; i += 2) {
        int value = i + 1 <= argc ? ints[i] : 0;  // ints[k] belongs to word k + 1
        if (match_abbrev_nocase(argv[i], "prohibit")) prohibit_unsafe = value;
        else if (match_abbrev_nocase(argv[i], "join")) join_open_ends = value;
        else {
            report_formatted_string("!unknown option `%s'", argv[i]);
            return 1;
        }
    }
    return 1;
}

static int mouse_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc >= 1 && std::strcmp(argv[1], "bead") == 0) print_format("%d\n", mouse_bead);
    return 1;
}

void register_edit_commands() {
    knot_events.changed.join(edit_forget_knot_indices);
    register_command("edit", edit_command);
    register_command("mouse", mouse_command);
}
