// The twist fix: each closed component's closing twist, measured by a silent smooth-tube draw,
// becomes its own twist.
#include "render/colour/component_style.h"

#include <cfloat>
#include <cmath>

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "model/draw_mode.h"
#include "render/scene/face_hooks.h"

// The closing's angle comes from the cosine of two unit vectors; a cosine within some 64 units in
// the last place of 1 tells no step from one of up to this angle, in radians.
static const double kClosingResolution = std::sqrt(64 * DBL_EPSILON);

// The twist that closes a tube drawn with t0, from the step measured at its seam (thousandths of a
// radian a path point). A twist already in force whose step is below what the measure resolves is
// kept as it is: otherwise the rounding of the measure moves it a little at each fix, a tube fixed
// before never counts as fixed again, and every later export builds its rings anew. A tube drawn
// untwisted takes the measure as it stands. A tube whose frames left the range of doubles (a huge
// bezcpp or knot) measures nothing: the twist in force stays, or it would put NaN in the knot.
static double twist_after_fix(double t0, double test, int path_points) {
    if (!std::isfinite(test)) return t0;
    if (t0 != 0 && std::fabs(test) * path_points / 1000.0 < kClosingResolution) return t0;
    return test + t0;
}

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
        params.twist = twist_after_fix(t0, params.test_twist, params.ncurve * component_bead_count(i));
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

