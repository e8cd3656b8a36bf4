// The textured background image: loading (a file or the screen), placement and drawing.
#pragma once
#include "core/vec.h"

extern unsigned int background_texture;   // GL texture name, 0 none
extern Vec3 background_corner_low, background_corner_high;
extern double bgimage_scale, default_bgimage_scale, bgimage_scale_multiplier;
extern unsigned char bgimage_alpha, bgimage_as_background;

// n: the number of words after bgimage. Returns 1, or 0 when reading the image failed.
int set_bgimage(const char* a1, const char* a2, const char* a3, int n);
// Image rectangle for a w x h image at the current scale (1280 / scale units wide when normalised).
void place_background_image(int width, int height);
void draw_bgimage();
void draw_background_image();
