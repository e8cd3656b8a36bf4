// The frame's extra elements before their commands exist: all off, nothing drawn.
#include "render/scene_extras.h"

#include "core/runtime.h"
#include "fourd/fourd.h"
#include "render/scene_hooks.h"

unsigned int show_flags = 0;
int energy_stale = 0;
int clip_enabled = 0;
int frames_since_input = 0;
int accumulation_on = 0;
unsigned char bgimage_as_background = 0;

// The "spin" special (bit 0x20000) places and shows the spin plane of the 4-D views.
// The B-spline curves beside the knot are drawn with them.
void draw_specials() {
    if ((show_flags & 0x20000) && graphics_enabled) position_spin_plane();
    call_scene_hook(scene_hooks.draw_splines);
}
void draw_info_overlay() {}
void apply_clip_plane() {}
void accumulate_frame() {}
void draw_background_image() {}
