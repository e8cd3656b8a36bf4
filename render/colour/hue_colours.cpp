// Hue colours of components: the automatic colouring the smooth tubes and cylinders use.
#include "render/colour/hue_colours.h"

#include <cmath>

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "render/stereo/stereo.h"

ColourConverter colour_converter = hsv_to_rgb;

double wave_phases[3] = {0, 60, 120};
double wave_frequencies[3] = {1, 1, 1};
double wave_amplitudes[3] = {1, 1, 1};

// channel k = (s/2 sin(f_k (h + p_k) pi/180) + v/2) A_k, clamped to 0..1; the hue is wrapped first
// (wrap_hue). Anaglyph viewing takes the mean of the three as grey.
PackedColour RGB_Colour_2(double* r, double* g, double* b, double h, double s, double v) {
    double a = s / 2, c = v / 2;
    h = wrap_hue(h);
    double rgb[3];
    for (int k = 0; k < 3; k++) {
        double x = (a * std::sin(wave_frequencies[k] * (h + wave_phases[k]) * M_PI / 180) + c) * wave_amplitudes[k];
        rgb[k] = x > 0 ? (x < 1 ? x : 1) : 0; // NaN (from a non-finite phase or amplitude) as 0
    }
    if (anaglyph_mode) rgb[0] = rgb[1] = rgb[2] = (rgb[0] + rgb[1] + rgb[2]) / 3;
    if (r) *r = rgb[0];
    if (g) *g = rgb[1];
    if (b) *b = rgb[2];
    PackedColour packed = 255u << 24;
    for (int k = 0; k < 3; k++) packed |= static_cast<PackedColour>(rgb[k] * 255) << (8 * k);
    return packed;
}

void component_hue_colour(int i, double* r, double* g, double* b) {
    colour_converter(r, g, b, params.hstart + i * params.hincr, params.saturation, params.value);
}

void set_component_hue_colours(int force) {
    int M = knot_drawing_mode;
    bool run;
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
