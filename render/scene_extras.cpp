// The frame's extra elements whose commands do not exist yet: the clip plane and the accumulation
// buffer stay off and draw nothing.
#include "render/scene_extras.h"

int clip_enabled = 0;
int accumulation_on = 0;

void apply_clip_plane() {}
void accumulate_frame() {}
