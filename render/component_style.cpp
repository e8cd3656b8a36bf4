// Hue colouring of components and the twist-fix entry. The fix's measurement of each closing twist
// needs the tube drawing; until that exists the entry sets the parameters the fix would.
#include "render/component_style.h"

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/colour.h"
#include "render/draw_mode.h"

int multi_valued_cylinders = 0;

void set_component_hue_colours(int force) {
    const int m = knot_drawing_mode;
    bool run;
    if (params.scmode != 2 && (m & (0x1 | 0x8 | 0x800000)))
        run = force != 0;
    else
        run = params.ccmode == 2 || force != 0 || !(m & (0x2 | 0x8));
    if (!run) return;
    for (int i = 0; i < knot.component_count; i++) {
        ComponentRecord& r = knot.component_table[i];
        hsv_to_rgb(params.hstart + i * params.hincr, params.saturation, params.value, &r.red, &r.green, &r.blue);
    }
    params.dirty = 1;
}

void fix_component_twists(int given, double twist) {
    if (given) params.twist = twist;
    params.itw = knot.component_count > 1 ? 1 : 0;
    params.dirty = 1;
}
