// What the relaxation and the other headless modules ask of the camera, edit, panel and exhibit
// code. Until that code exists these are the headless forms: nothing to draw, nothing to poll.
#pragma once
#include "core/vec.h"

// The control panel's display callback (ui/panel/panel_window.cpp).
void draw_control_panel();

// Camera flights (ui/camera/flights.cpp).
extern int camera_flying;
void fly_step();

// Exhibits and the user interrupt.
extern int exhibit_stop_requested;
void check_for_exhibit_interrupt();
int check_user_interrupt();

// Edit mode: the magnet drag of the hovered bead along the pick ray.
extern int hovered_bead;
extern int dragged_bead;
extern int push_along_ray;
extern int push_sign;
extern Vec3 pick_ray_direction;
void enable_magnet(int on);
void update_drag_point_window_position();

// Edit mode's key handler.
// The view window's plain keys (down 1 pressed, 0 released). Until the edit tools exist it keeps
// the trackball's axis locks: x, y, z turn about a model axis and i, j, k about a screen axis while
// held; other keys typed into the view are counted by warn_typing_in_view.
void viewport_keyboard_function(unsigned char key, int down, int x, int y);

// Sketch mode: the key-up callbacks of the sketch modes, the pen, and the drawing plane.
extern int sketch_point_spacing;  // pointer travel in pixels between sketch points (42)
void sketch_keyboard_function(unsigned char key, int x, int y);
void sketch_special_function(int key, int x, int y);
// Places a bead under the pointer; returns the new pen state (0 over, 1 under).
int sketching_new_bead(int pen, int x, int y);

// Exhibits: set by every timed command that fires, cleared by the exhibit's interrupt check.
extern unsigned char exhibit_event_fired;
