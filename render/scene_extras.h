// Scene elements the view frame draws around the knot, each behind its own switch: the special
// elements, the information overlay, the clip plane, the accumulation buffer and the background
// image. Until their commands exist every switch is off and every drawer draws nothing.
#pragma once

extern unsigned int show_flags;       // bit set of the shown special elements
extern int energy_stale;              // the information overlay recomputes its energy readout
extern int clip_enabled;              // GL clip plane 0 is on while the scene is drawn
extern int frames_since_input;        // the information overlay's count since the last user input
extern int accumulation_on;           // each frame is added into the accumulation buffer
extern unsigned char bgimage_as_background;  // the background image is drawn behind the scene

void draw_specials();
void draw_info_overlay();
// The user clip plane follows the view: every change of the view rotation, pan or zoom re-applies it.
void apply_clip_plane();
void accumulate_frame();
void draw_background_image();
