// The view's places in the reset's fixed order: the arrow heads and the non-proportional scaling,
// the ring tables for the segment count, and the tube radii last drawn.
#include "core/parameters.h"
#include "core/reset.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_knot.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"

void install_view_reset_steps() {
    join_reset_place(RESET_STEP_17, [] {
        init_arrow_heads();
        nonprop_scale = {permanent_nonprop_scaling[0], permanent_nonprop_scaling[1], permanent_nonprop_scaling[2]};
    });
    join_reset_place(RESET_STEP_21, [] { initialize_cos_sin_cyl(); });
    join_reset_place(RESET_STEP_23, [] {
        last_tube_radius = params.cfat;
        last_cylinder_radius = params.cthin;
    });
}
