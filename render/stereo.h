// Stereo and anaglyph viewing as the window code, the camera and the frame see them.
#pragma once

extern int quad_stereo;     // left and right back buffers
extern int anaglyph_mode;   // 0 off
extern int split_window;    // side-by-side stereo in one window
extern double anaglyph_saturation;  // saturation scale of the anaglyph materials, 0.29 at start

void set_eye_geometry(int width, int height);
bool stereo_or_anaglyph_on();
// The frames that replace the plain frame while a stereo mode is on.
void draw_stereo_frame();
void draw_split_stereo_frame();
