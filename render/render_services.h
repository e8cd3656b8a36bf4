// What other modules ask of the scene rendering before it draws the scene: the 3-D options' gravity
// direction, the utility sphere, the check of the drawing parameters.
#pragma once
#include "core/vec.h"

#include "model/world.h"

// Compares the drawing-relevant parameters with their last snapshot and raises `dirty` on a change.
void check_for_dirt();

// What the view's mouse and keyboard handlers touch of the frame and its overlays. The frame module
// owns these; the definitions here are weak stand-ins that its own replace.
extern void (*display_function)();  // what GLUT calls to redraw the view window
// Re-installs the view window's display callback for the current display mode.
void reset_default_display_func();
extern int clear_next_frame;        // one full clear on the next frame
extern int clear_on_view_drag;      // what a view drag sets clear_next_frame to
extern int split_window;            // side-by-side stereo in one window: x beyond the view width wraps
extern int frames_since_input;      // the information overlay's count since the last user input
// The user clip plane follows the view: every change of the view rotation, pan or zoom re-applies it.
extern int clip_enabled;
void apply_clip_plane();
