// Spreads the component hues evenly after a change of components.
#include "io/auto_colour.h"

#include <cmath>

#include "core/parameters.h"
#include "model/knot_arrays.h"

// Hue in degrees (any value, taken modulo 360), saturation and value in 0..1.
static void hue_to_rgb(double h, double s, double v, double* r, double* g, double* b) {
    h = std::fmod(h, 360.0);
    // std::fmod keeps the sign of its first argument, so a hue of -30 arrives here as -30 and
    // becomes 330.
    if (h < 0) h += 360.0;
    if (s < 0) s = 0;
    if (s > 1) s = 1;
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    double c = v * s;
    double hp = h / 60.0;
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r1 = 0, g1 = 0, b1 = 0;
    // Each 60-degree sector has one channel at full chroma c, one at the ramp x and one at zero.
    // Hue 210 gives hp 3.5, so x is half of c and sector 3 sets green to x and blue to c.
    switch (static_cast<int>(hp) % 6) {
    case 0: r1 = c, g1 = x; break;
    case 1: r1 = x, g1 = c; break;
    case 2: g1 = c, b1 = x; break;
    case 3: g1 = x, b1 = c; break;
    case 4: r1 = x, b1 = c; break;
    default: r1 = c, b1 = x; break;
    }
    double m = v - c;
    *r = r1 + m;
    *g = g1 + m;
    *b = b1 + m;
}

void auto_colour_components() {
    if (knot.component_count < 1) return;
    // Three components get a step of 120 degrees. With a single one the step does not affect its
    // colour, since i is 0.
    params.hincr = knot.component_count == 1 ? 180.0 : 360.0 / knot.component_count;
    for (int i = 0; i < knot.component_count; i++) {
        ComponentRecord& r = knot.component_table[i];
        hue_to_rgb(params.hstart + i * params.hincr, params.saturation, params.value, &r.red, &r.green, &r.blue);
    }
    params.dirty = 1;
}
