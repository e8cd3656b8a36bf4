// The view window's mouse: the virtual trackball that turns the view, zoom and pan drags, rotation
// about a locked axis, the sketch modes' mouse handlers, and the trackmouse command.
#pragma once
#include "core/vec.h"

// Zoom, translate, rotate, mouse tracking: each drag works only while its flag is on.
enum { TRACK_ZOOM = 0, TRACK_TRANSLATE = 1, TRACK_ROTATE = 2, TRACK_MOUSE = 3 };
extern int drag_mode;       // 0 rotate, 1 zoom, 2 translate, 4 none
extern int rotation_style;  // 0 free trackball, 1 about a model axis, 2 about a screen axis
extern Vec3 rotation_axis;  // the locked axis of styles 1 and 2
// The left button (0 down, 1 up) and whether a key is held in the view window: an axis lock lasts
// while its key is held (edit mode's key handler sets it).
extern int left_button_state;
extern int view_key_held;

// Which three values zoom and pan drags change (vscale, trx, try by default).
void track_mouse_set_params(double* zoom, double* pan_x, double* pan_y);
// Style and the unit vector of axis k (0 x, 1 y, 2 z).
void set_trackball_mode(int style, int k);

// A window x of a side-by-side stereo view (the scene twice across the window) in the left copy's
// coordinates.
int unsplit_x(int x);

// GLUT callbacks of the view modes.
void trackball_mouse_up_down(int button, int state, int x, int y);
void view_mouse_motion(int x, int y);

// Drag primitives, in window coordinates (y down).
void track_mouse_for_scale_down(int x, int y);
// The trackball turning a caller's matrix about a caller's centre (the clip plane).
void general_trackball_mouse(double cx, double cy, Matrix4* target, int state, int x, int y);
void general_trackball_drag(int x, int y);

// All four tracking flags on (the reset command).
void trackmouse_reset();
void register_trackball_commands();
