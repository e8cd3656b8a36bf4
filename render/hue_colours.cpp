// Hue colours of components: the automatic colouring the smooth tubes and cylinders use.
#include "render/hue_colours.h"

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/draw_mode.h"

// Writes hue-derived colours into the component records, stepping the hue by component index, and
// marks the picture dirty.
ColourConverter colour_converter = hsv_to_rgb;

void component_hue_colour(int i, double* r, double* g, double* b) {
    colour_converter(r, g, b, params.hstart + i * params.hincr, params.saturation, params.value);
}

void set_component_hue_colours(int force) {
    int M = knot_drawing_mode;
    bool run;
    // Drawing mode 1 with scmode 0 needs force; mode 2 with scmode 0 fails this test and needs
    // ccmode 2 or force.
    if (params.scmode != 2 && (M & (0x1 | 0x8 | 0x800000)))
        run = force != 0;
    else
        run = params.ccmode == 2 || force != 0 || !(M & (0x2 | 0x8));
    if (!run) return;
    for (int i = 0; i < knot.component_count; i++) {
        ComponentRecord& c = knot.component_table[i];
        component_hue_colour(i, &c.red, &c.green, &c.blue);
    }
    params.dirty = 1;
}
