// The clipplane command and the clip plane's mouse handlers on the view window.
#pragma once

// Returns 1, or 0 after printing the point and the normal (no word).
void clip_plane_mouse_move(int x, int y);
void clip_plane_mouse(int button, int state, int x, int y);
void clip_plane_mouse_drag(int x, int y);
void register_clip_plane_commands();
