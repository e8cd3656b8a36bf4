// The wiring of the Celtic designer's hooks: colours from the renderer; the panel page, the view's
// point primitive and its simulated click stay empty until the Celtic view exists.
#include "app/wiring.h"

#include "celtic/celtic_hooks.h"
#include "render/colour.h"

static void celtic_hsv(double h, double s, double v, double rgb[3]) { hsv_to_rgb(&rgb[0], &rgb[1], &rgb[2], h, s, v); }

void wire_celtic_hooks() {
    CelticHooks hooks = {};
    hooks.hsv_to_rgb = celtic_hsv;
    hooks.colour_spec_to_rgb = colour_spec_to_rgb_array;
    install_celtic_hooks(hooks);
}
