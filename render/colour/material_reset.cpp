// The materials' and render modes' places in the reset's fixed order: the colour converter and the
// per-component tube settings, the material colours (with graphics), and the shade model.
#include "core/reset.h"
#include "render/colour/component_style.h"
#include "render/colour/materials.h"
#include "render/scene/render_modes.h"
#include "model/knot_flags.h"
#include "mesh/tube_settings.h"

void install_material_reset_steps() {
    join_reset_place(RESET_STEP_11_AFTER_MODE, [] {
        double none[3] = {0, 0, 0};
        set_colour_mode(0, 0, none);
        multi_valued_cylinders = 0;
        per_component_tube_resolution = 0;
    });
    join_reset_place(RESET_STEP_14_GRAPHICS, [] {
        set_surfaces();
        set_material_colour("bead", "s", 5, 1, 1, 1);
        set_material_colour("knot", "e", 5, 0, 0, 0);
        set_material_colour("s", "e", 5, 0, 0, 0);
    });
    join_reset_place(RESET_STEP_18, [] { set_shademodel("", 0); });
}
