// Headless forms of the camera, edit, panel and exhibit services (see ui_services.h).
#include "ui/ui_services.h"

#include "core/dates.h"
#include "ui/link_hooks.h"
#include "ui/trackball.h"

// Holds interaction state that other modules share, along with mostly empty forms of the calls
// they make. The exception is viewport_keyboard_function, which offers a key to the link hook and
// then turns held keys into trackball modes.
int camera_flying = 0;
int exhibit_stop_requested = 0;
int hovered_bead = -1;
int dragged_bead = -1;
int push_along_ray = 0;
int push_sign = 1;
Vec3 pick_ray_direction = {0, 0, -1};

// Ends a flight at once, so a loop that steps until camera_flying is 0 finishes after one call.
void fly_step() { camera_flying = 0; }
void check_for_exhibit_interrupt() {}
int check_user_interrupt() { return 0; }
void enable_magnet(int) {}
void update_drag_point_window_position() {}

int left_button_state = 1;
int view_key_held = 0;
unsigned char exhibit_event_fired = 0;
int sketch_point_spacing = 42;

void viewport_keyboard_function(unsigned char key, int down, int x, int y) {
    char name[2] = {static_cast<char>(key), 0};
    // A nonzero result means the hook consumed the key, so neither the held state nor the
    // trackball mode changes.
    if (link_hooks.key && link_hooks.key(name, down, x, y)) return;
    // Recorded before the drag test, so presses and releases during a drag still count.
    view_key_held = down;
    if (left_button_state == 0) return;  // a tool key pressed during a drag waits for the release
    if (!down) {
        set_trackball_mode(0, 0);
        return;
    }
    switch (key) {
        case 'x': set_trackball_mode(1, 0); break;
        case 'y': set_trackball_mode(1, 1); break;
        case 'z': set_trackball_mode(1, 2); break;
        case 'i': set_trackball_mode(2, 0); break;
        case 'j': set_trackball_mode(2, 1); break;
        case 'k': set_trackball_mode(2, 2); break;
        default: warn_typing_in_view(); break;
    }
}

void sketch_keyboard_function(unsigned char, int, int) {}
void sketch_special_function(int, int, int) {}
int sketching_new_bead(int pen, int, int) { return pen; }
void pointOnPlaneAtHeight(int, int, Vec3* out, double height) { set_vector(out, 0, 0, height); }
void process_function_key(int, int, int) {}
