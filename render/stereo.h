// Stereo and anaglyph viewing as the window code sees it.
#pragma once

void set_eye_geometry(int width, int height);
bool stereo_or_anaglyph_on();
