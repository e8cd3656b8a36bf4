// Stereo viewing state. Stereo views are not built yet: the eye geometry is only recorded and the
// stereo modes stay off.
#include "render/stereo.h"

int quad_stereo = 0;
int anaglyph_mode = 0;
double anaglyph_saturation = 0.29;
int split_window = 0;
static int eye_width = 0, eye_height = 0;

void set_eye_geometry(int width, int height) {
    eye_width = width;
    eye_height = height;
}

bool stereo_or_anaglyph_on() { return quad_stereo || anaglyph_mode || split_window; }
void draw_stereo_frame() {}
void draw_split_stereo_frame() {}
