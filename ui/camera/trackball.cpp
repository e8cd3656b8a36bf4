// Owns the view window's mouse drags: the virtual trackball, zoom, pan and rotation about a locked
// axis, with the left button's state and the held view key that lock an axis. Every change of the view rotation goes through set_view_matrix, so
// the drags work the same with and without windows (tests drive them with synthetic events).
#include "ui/camera/trackball.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>

#include "core/command.h"
#include "model/history.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/switches.h"
#include "fourd/fourd.h"
#include "model/knot_arrays.h"
#include "render/scene/display_settings.h"
#include "render/scene/frame.h"
#include "render/overlays/scene_extras.h"
#include "render/stereo/stereo.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/windows/input_hooks.h"
#include "ui/events/modifiers.h"
#include "ui/panel/panel_objects.h"
#include "ui/text/txt_overlay.h"
#include "model/view_matrix.h"
#include "ui/windows/windows.h"

static bool mouse_tracking_flags[4] = {true, true, true, true};
int drag_mode = 4;
int rotation_style = 0;
Vec3 rotation_axis = {1, 0, 0};


// Mouse targets and the drag start.
static double* zoom_target = &params.vscale;
static double* pan_x_target = &params.trx;
static double* pan_y_target = &params.try_;
static int press_x = 0, press_y = 0;
static double zoom0 = 1, last_zoom = 1, pan0_x = 0, pan0_y = 0, last_pan_x = 0, last_pan_y = 0;
static Matrix4 saved_rotation = kIdentityMatrix4;
int left_button_state = 1;
int view_key_held = 0;

// The view trackball: the last point on the unit sphere, pressed (GLUT_DOWN) or not, scale, centre.
struct Trackball {
    Vec3 start = {0, 0, 1};
    int state = GLUT_UP;
    double s = 1, cx = 0, cy = 0;
    Matrix4* target = nullptr;
};
static Trackball view_ball, general_ball;

// The current press went to a panel object drawn in the view, or to the Lua mouse hook.
static bool panel_drag = false, lua_drag = false;


void track_mouse_set_params(double* zoom, double* pan_x, double* pan_y) {
    zoom_target = zoom;
    pan_x_target = pan_x;
    pan_y_target = pan_y;
}

void set_trackball_mode(int style, int k) {
    rotation_style = style;
    set_vector(&rotation_axis, k == 0, k == 1, k == 2);
}

static void show_drag_cursor() {
    if (view_window_live()) glutSetCursor(drag_cursor);
}

// A side-by-side stereo view shows the scene twice across the window.
int unsplit_x(int x) {
    int width = window_table[VIEW_WINDOW].viewport_width;
    return (split_window && x > width) ? x - width : x;
}

static int view_height() { return window_table[VIEW_WINDOW].height; }

// After every view drag: one full clear if asked, and the clip plane follows the view.
static void after_view_drag() {
    clear_next_frame = clear_on_view_drag;
    if (clip_enabled) apply_clip_plane();
}

// ---- The virtual trackball ----

// The pointer on the unit sphere: (x, y) scaled by s about the centre, lifted onto the sphere
// (or its rim, outside it).
static Vec3 sphere_point(const Trackball& b, int x, int y) {
    Vec3 a;
    a.x = (x - b.cx) * b.s;
    a.y = b.s * (b.cy - y);
    double r2 = a.x * a.x + a.y * a.y;
    a.z = std::sqrt(1 - (r2 < 1 ? r2 : 1));
    return a;
}

static void press_ball(Trackball& b, int state, int x, int y, double width, double height, double cx, double cy) {
    b.state = state;
    if (state != GLUT_DOWN) return;
    double side = width < height ? width : height;
    b.s = side > 0 ? 1.0 / side : 1.0;
    b.cx = cx;
    b.cy = cy;
    b.start = sphere_point(b, x, y);
}

// The rotation from the last sphere point to the pointer's, pre-multiplied onto m: the axis a x b,
// the angle asin|a x b|, plus a quarter turn when the points lie more than 90 degrees apart, in
// degrees, scaled by tbgain and by 3.
static void turn_ball(Trackball& b, int x, int y, Matrix4* m) {
    Vec3 p = sphere_point(b, x, y), axis;
    cross_product(&axis, &b.start, &p);
    double len = vector_length(&axis);
    double theta = std::asin(len < 1 ? len : 1);  // rounding may push |a x b| past 1
    if (dot_product(&b.start, &p) < 0) theta += M_PI / 2;
    double degrees = theta * 57.29577951308232 * params.tbgain * 3.0;
    Matrix4 r;
    axis_rotation_matrix4(&r, &axis, degrees);
    premultiply_matrix4(&r, m);
    b.start = p;
}

static void trackball2_mouse_up_down(int state, int x, int y) {
    const WindowRecord& v = window_table[VIEW_WINDOW];
    press_ball(view_ball, state, x, y, v.viewport_width, v.viewport_height, v.viewport_width / 2.0,
               v.viewport_height / 2.0);
}

static void trackball2_mouse_move(int x, int y) {
    if (view_ball.state != GLUT_DOWN) return;
    Matrix4 m = view_matrix;
    turn_ball(view_ball, x, y, &m);
    set_view_matrix(&m);
    after_view_drag();
    redisplay_view_window();
}

void general_trackball_mouse(double cx, double cy, Matrix4* target, int state, int x, int y) {
    const WindowRecord& v = window_table[VIEW_WINDOW];
    general_ball.target = target;
    press_ball(general_ball, state, x, y, v.viewport_width, v.height, cx, cy);
}

void general_trackball_drag(int x, int y) {
    if (general_ball.state != GLUT_DOWN || !general_ball.target) return;
    turn_ball(general_ball, x, y, general_ball.target);
    redisplay_view_window();
}

// ---- Rotation about a locked axis ----

static void trackball_world_body_mouse_up_down(int state, int x, int) {
    if (state != GLUT_DOWN) return;
    show_drag_cursor();
    redisplay_view_window();
    saved_rotation = view_matrix;
    press_x = x;
}

// Half a degree per pixel of horizontal travel since the press, about the model axis (style 1:
// saved R) or the screen axis (style 2: R saved).
static void trackball_world_body_mouse_drag(int x) {
    Matrix4 r, m = saved_rotation;
    axis_rotation_matrix4(&r, &rotation_axis, (x - press_x) * 0.5);
    if (rotation_style == 1) multiply_matrix4_gl(&m, &r);
    else premultiply_matrix4(&r, &m);
    set_view_matrix(&m);
    redisplay_view_window();
}

// ---- Zoom and pan ----

static void record_pan_start(int x, int y) {
    pan0_x = last_pan_x = *pan_x_target;
    pan0_y = last_pan_y = *pan_y_target;
    press_x = x;
    press_y = y;
}

void track_mouse_for_scale_down(int x, int y) {
    drag_mode = 1;
    show_drag_cursor();
    zoom0 = last_zoom = *zoom_target;
    record_pan_start(x, y);
}

// The zoom doubles every 300 pixels to the right. The pan is scaled with it: the view translation
// is applied outside the scale, so this keeps the model point at the window centre in place.
static void track_mouse_for_scale_move(int x) {
    if (drag_mode != 1) return;
    double zoom = zoom0 * std::pow(2.0, (x - press_x) / 300.0);
    *zoom_target = zoom;
    if (zoom != last_zoom) {
        if (shm_mode && input_hooks.write_shared_params) input_hooks.write_shared_params();
        *pan_x_target = pan0_x * (zoom / zoom0);  // zoom differs from zoom0 only when zoom0 is not 0
        *pan_y_target = pan0_y * (zoom / zoom0);
        redisplay_view_window();
        last_zoom = zoom;
        matrices_stale = 1;
        refresh_panel_sliders();
    }
    after_view_drag();
}

// A hundredth of a scene unit per pixel; y grows downwards on the screen.
static void track_mouse_for_translate_drag(int x, int y) {
    double px = pan0_x + (x - press_x) * 0.01, py = pan0_y + (press_y - y) * 0.01;
    *pan_x_target = px;
    *pan_y_target = py;
    if (px != last_pan_x || py != last_pan_y) {
        redisplay_view_window();
        last_pan_x = px;
        last_pan_y = py;
        matrices_stale = 1;
    }
    after_view_drag();
}

// ---- The view window's callbacks ----

// The left button with modifiers stands in for the others: SHIFT zoom (2), CTRL or ALT translate
// (1), SHIFT+CTRL rotate (0).
static int effective_button(int button) {
    if (button != GLUT_LEFT_BUTTON) return button;
    switch (current_modifiers()) {
        case GLUT_ACTIVE_SHIFT: return 2;
        case GLUT_ACTIVE_CTRL: return 1;
        case GLUT_ACTIVE_ALT: return 1;
        default: return 0;
    }
}

void trackball_mouse_up_down(int button, int state, int x, int y) {
    if (!mouse_tracking_flags[TRACK_MOUSE]) return;
    x = unsplit_x(x);
    int b = effective_button(button);
    if (txt_button_click(b, state, x, y)) {
        panel_drag = state == GLUT_DOWN;
        return;
    }
    panel_drag = false;
    lua_drag = input_hooks.mouse && input_hooks.mouse(x, view_height() - y, b, state) != 0;
    if (lua_drag) return;
    left_button_state = state;
    if (!view_key_held) set_trackball_mode(0, 0);
    if (state != GLUT_DOWN) {
        set_cursor_mode(0, 0);
        history_update_view();
        drag_mode = 4;
        return;
    }
    frames_since_input = 0;
    // A press while the spin plane is shown starts its drag: the 4-D views rebuild from the plane.
    if (show_flags & 0x20000) begin_spin_plane_drag(x, y);
    if (b == 2) {
        if (mouse_tracking_flags[TRACK_ZOOM]) track_mouse_for_scale_down(x, y);
    } else if (b == 1) {
        if (mouse_tracking_flags[TRACK_TRANSLATE]) {
            drag_mode = 2;
            record_pan_start(x, y);
        }
    } else {
        if (b == 0) drag_mode = 0;
        if (mouse_tracking_flags[TRACK_ROTATE]) {
            if (rotation_style == 1 || rotation_style == 2) trackball_world_body_mouse_up_down(state, x, y);
            else trackball2_mouse_up_down(state, x, y);
        }
    }
}

void view_mouse_motion(int x, int y) {
    if (!mouse_tracking_flags[TRACK_MOUSE]) return;
    x = unsplit_x(x);
    if (panel_drag) {
        view_panel_motion(x, y);
        return;
    }
    if (lua_drag) {
        if (input_hooks.mouse_motion) input_hooks.mouse_motion(x, view_height() - y);
        return;
    }
    frames_since_input = 0;
    if (drag_mode == 2 && mouse_tracking_flags[TRACK_TRANSLATE]) {
        track_mouse_for_translate_drag(x, y);
    } else if (drag_mode == 1 && mouse_tracking_flags[TRACK_ZOOM]) {
        track_mouse_for_scale_move(x);
    } else if (drag_mode == 0 && mouse_tracking_flags[TRACK_ROTATE]) {
        if (rotation_style == 0) trackball2_mouse_move(x, y);
        else trackball_world_body_mouse_drag(x);
    }
}

// ---- trackmouse ----

void trackmouse_reset() {
    for (bool& f : mouse_tracking_flags) f = true;
}

// trackmouse [rotate|scale|translate on/off] | [reset|init] | [on/off]
static int trackmouse_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc == 0) {
        static const char* labels[4] = {"trackmouse", "rotate", "translate", "scale"};
        static const int flags[4] = {TRACK_MOUSE, TRACK_ROTATE, TRACK_TRANSLATE, TRACK_ZOOM};
        for (int k = 0; k < 4; k++) set_on_off_option(&mouse_tracking_flags[flags[k]], "", 0, 1, labels[k]);
        return 1;
    }
    const char* w = argv[1];
    int flag = -1;
    const char* label = "";
    if (match_abbrev(w, "rotate")) flag = TRACK_ROTATE, label = "rotate";
    else if (match_abbrev(w, "scale")) flag = TRACK_ZOOM, label = "scale";
    else if (match_abbrev(w, "translate")) flag = TRACK_TRANSLATE, label = "translate";
    int ok = 0;
    if (flag >= 0) {
        ok = set_on_off_option(&mouse_tracking_flags[flag], argv[2], ints[1], argc, label);
    } else if (match_abbrev(w, "reset") || match_abbrev(w, "init")) {
        trackmouse_reset();
        ok = 1;
    } else if (argc == 1) {
        ok = set_on_off_option(&mouse_tracking_flags[TRACK_MOUSE], w, ints[0], 2, "trackmouse");
    }
    if (!ok) report_formatted_string("!unknown option `%s'", argv[argc]);
    return 1;
}

void register_trackball_commands() { register_command("trackmouse", trackmouse_command); }
