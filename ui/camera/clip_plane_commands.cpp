// The clipplane (clip) command and the mouse handlers that rotate the clip plane about its point
// with a trackball or move the point in the screen plane.
#include "ui/camera/clip_plane_commands.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "model/view_matrix.h"
#include "render/overlays/clip_plane.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/modes/modes.h"
#include "ui/camera/trackball.h"
#include "ui/events/modifiers.h"
#include "ui/windows/windows.h"

// Turns clip commands and mouse events into changes of the shared clip_point, clip_normal and
// clip_frame, then has the plane applied again. Switching the plane on installs three handlers:
// passive motion sets clip_hover, a press on the handle picks clip_drag and records the starting
// frame and position, and motion works from that record until the release. Events that miss the
// handle go on to the ordinary trackball and view motion.
static void clip_plane_mouse_move(int x, int y);
static void clip_plane_mouse_drag(int x, int y);
static void clip_plane_mouse(int button, int state, int x, int y);

static int clip_hover_previous = 0;
static Matrix4 clip_frame_in_view, view_inverse_rotation;
static Vec3 clip_handle_screen = {0, 0, 0};
static int clip_press_x = 0, clip_press_y = 0;

// The empty word matches nothing. In the chain below the first match wins, so "r" means reset, not
// random, and "o" means on, not off.
static bool is_prefix(const char* word, const char* keyword) {
    return word[0] && std::strncmp(word, keyword, std::strlen(word)) == 0;
}

static int view_height() { return window_table[VIEW_WINDOW].height; }

static int set_clip_plane(const char* word, int count, double x, double y, double z) {
    if (!graphics_enabled) return 1;
    make_view_window_current();
    if (count > 0 && is_prefix(word, "reset")) {
        clip_point = {0, 0, 0};
        clip_normal = {0, 0, 1};
    } else if (count > 0 && is_prefix(word, "flip")) {
        clip_normal = {-clip_normal.x, -clip_normal.y, -clip_normal.z};
    } else if (count > 0 && is_prefix(word, "normal")) {
        Vec3 n = {x, y, z};
        clip_normal = {0, 0, 0};
        normalize_vector(&clip_normal, &n);
    } else if (count > 0 && is_prefix(word, "random")) {
        random_unit_vector(&clip_normal);
    } else if (count > 0 && is_prefix(word, "point")) {
        clip_point = {x, y, z};
    } else if (count > 0 && is_prefix(word, "toggle")) {
        // The inner call has already applied the plane and asked for the redisplay, so its answer
        // is returned directly.
        return set_clip_plane(clip_enabled ? "off" : "on", 1, 0, 0, 0);
    } else if (count > 0 && is_prefix(word, "on")) {
        clip_enabled = 1;
        install_view_passive_motion(clip_plane_mouse_move);
        install_view_mouse(clip_plane_mouse);
        install_view_motion(clip_plane_mouse_drag);
    } else if (count > 0 && is_prefix(word, "off")) {
        clip_enabled = 0;
        // Only the hover handler is removed. The press handler stays and, with clip_enabled 0,
        // hands its events to the trackball.
        install_view_passive_motion(nullptr);
    } else if (count > 0) {
        report_formatted_string("!unknown option `%s'", word);
        return 1;
    } else {
        print_format("clipplane point %f %f %f\n", clip_point.x, clip_point.y, clip_point.z);
        print_format("clipplane normal  %f %f %f\n", clip_normal.x, clip_normal.y, clip_normal.z);
        return 0;
    }
    apply_clip_plane();
    request_view_redisplay();
    params.dirty = 1;
    compute_clip_plane_matrix();
    return 1;
}

static void clip_plane_mouse_move(int x, int y) {
    if (!clip_enabled) return;
    // A view with no point under the pointer (squashed flat, say) has no handle under it either.
    Vec3 s, p, window;
    bool mapped = world_to_screen(&s, &clip_point);
    // Mouse y counts down from the top, window y up from the bottom: in a view 600 high, y 100
    // becomes 500. The pointer borrows the depth of clip_point, so the distance below measures
    // only how far it is off to the side.
    window = {double(x), double(view_height() - y), s.z};
    mapped = mapped && screen_to_world(&p, &window);
    clip_hover = mapped && vector_distance(&p, &clip_point) < 1.0 ? 1 : 0;
    if (clip_hover != clip_hover_previous) request_view_redisplay();
    clip_hover_previous = clip_hover;
}

static void clip_plane_mouse(int button, int state, int x, int y) {
    // The handle must still have a window point to be pressed: the view may have changed since the
    // pointer came over it.
    if (state == GLUT_DOWN && clip_hover && clip_enabled && !world_to_screen(&clip_handle_screen, &clip_point))
        clip_hover = 0;
    if (!(clip_hover && clip_enabled)) {
        trackball_mouse_up_down(button, state, x, y);
        return;
    }
    if (state != GLUT_DOWN) {
        clip_drag = 0;
        general_trackball_mouse(0, 0, &clip_frame_in_view, state, x, y);
        request_view_redisplay();
        return;
    }
    // 1 rotates the plane, 2 moves its point. The test is for shift alone, so shift and control
    // with the left button still rotate.
    clip_drag = (current_modifiers() == GLUT_ACTIVE_SHIFT || button != GLUT_LEFT_BUTTON) ? 2 : 1;
    clip_frame_in_view = view_matrix;
    multiply_matrix4_gl(&clip_frame_in_view, &clip_frame);
    // The transpose inverts the view only while that is a pure rotation. It is taken at the press,
    // to match the view multiplied into clip_frame_in_view.
    transpose_matrix4(&view_inverse_rotation, &view_matrix);
    if (clip_drag == 2) {
        clip_press_x = x;
        clip_press_y = y;
    } else {
        general_trackball_mouse(clip_handle_screen.x, view_height() - clip_handle_screen.y, &clip_frame_in_view, state,
                                x, y);
    }
}

static void clip_plane_mouse_drag(int x, int y) {
    if (!(clip_hover && clip_drag)) {
        view_mouse_motion(x, y);
        return;
    }
    if (clip_drag == 2) {
        // Offsets count from the press, so the point does not jump to a pointer that grabbed it
        // off centre. A drag from (200, 300) to (210, 280) moves it 10 pixels right and 20 up at
        // unchanged depth.
        Vec3 window = {clip_handle_screen.x + (x - clip_press_x), clip_handle_screen.y + (clip_press_y - y),
                       clip_handle_screen.z};
        // Where the view has no point under the pointer the plane's point stays where it was.
        Vec3 moved;
        if (screen_to_world(&moved, &window)) {
            clip_point = moved;
            apply_clip_plane();
            request_view_redisplay();
        }
        return;
    }
    general_trackball_drag(x, y);
    // Takes the view out again, leaving the turned frame in world terms; its third column,
    // elements 8 to 10, is the new normal.
    clip_frame = view_inverse_rotation;
    multiply_matrix4_gl(&clip_frame, &clip_frame_in_view);
    clip_normal = {clip_frame.m[8], clip_frame.m[9], clip_frame.m[10]};
    apply_clip_plane();
}

// The state print's 0 stays set_clip_plane's own answer: stored as the command result it would end
// the input that typed a bare `clip`.
static int clipplane_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // argv counts the option as word 1 but doubles counts it as 0: in "clip point 1 2 3" the
    // coordinates are doubles[1] to doubles[3].
    set_clip_plane(argv[1], argc, doubles[1], doubles[2], doubles[3]);
    return 1;
}

void register_clip_plane_commands() {
    register_command("clipplane,clip", clipplane_command, kOpenInClosedWorld);
}
