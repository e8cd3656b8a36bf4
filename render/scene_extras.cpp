// The frame's extra elements before their commands exist: all off, nothing drawn.
#include "render/scene_extras.h"

unsigned int show_flags = 0;
int energy_stale = 0;
int clip_enabled = 0;
int frames_since_input = 0;
int accumulation_on = 0;
unsigned char bgimage_as_background = 0;

void draw_specials() {}
void draw_info_overlay() {}
void apply_clip_plane() {}
void accumulate_frame() {}
void draw_background_image() {}
