// The twist fix: each closed component's closing twist, measured by a silent smooth-tube draw,
// becomes its own twist.
#include "render/colour/component_style.h"

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "model/draw_mode.h"
#include "render/scene/face_hooks.h"

// Each closed component is drawn alone as a smooth tube through the method that draws nothing;
// the draw measures the twist that closes its tube without a step, which becomes its own twist.
void fix_component_twists(int given, double twist) {
    int saved_scmode = params.scmode, saved_mode = knot_drawing_mode;
    params.scmode = 1;
    knot_drawing_mode = 1;
    if (given) params.twist = twist;
    double t0 = params.twist;
    stash_draw_method(0);
    set_draw_method("nothing");
    params.itw = 0;
    for (int i = 0; i < knot.component_count; i++) {
        ComponentRecord& r = knot.component_table[i];
        if (!r.closed) continue;
        first_tube_component = last_tube_component = i;
        params.twist = t0;
        draw_knot();
        params.twist = params.test_twist + t0;
        r.twist = params.twist;
    }
    first_tube_component = 0;
    last_tube_component = 1000000000;
    stash_draw_method(1);
    if (knot.component_count > 1) params.itw = 1;
    params.scmode = saved_scmode;
    knot_drawing_mode = saved_mode;
    params.dirty = 1;
}

