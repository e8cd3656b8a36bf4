// What the relaxation and the other headless modules ask of the camera, edit, panel and exhibit
// code. Until that code exists these are the headless forms: nothing to draw, nothing to poll.
#pragma once
#include "core/vec.h"

// The control panel's display callback.
void draw_control_panel();

// Camera flights.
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
