// The view's places in the reset's fixed order: the arrow heads and the non-proportional scaling,
// the ring tables for the segment count, and the tube radii last drawn.
#include "core/parameters.h"
#include "core/reset.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_knot.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"

void install_view_reset_steps() {
    set_reset_step(RESET_VIEW_OPTIONS, [] {
        init_arrow_heads();
        nonprop_scale = {permanent_nonprop_scaling[0], permanent_nonprop_scaling[1], permanent_nonprop_scaling[2]};
    });
    set_reset_step(RESET_TUBE_TABLES, [] { initialize_cos_sin_cyl(); });
    set_reset_step(RESET_TUBE_RADII, [] {
        last_tube_radius = params.cfat;
        last_cylinder_radius = params.cthin;
    });
}
