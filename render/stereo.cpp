// Stereo viewing state. Stereo views are not built yet: the eye geometry is only recorded.
#include "render/stereo.h"

static int eye_width = 0, eye_height = 0;

void set_eye_geometry(int width, int height) {
    eye_width = width;
    eye_height = height;
}

bool stereo_or_anaglyph_on() { return false; }
