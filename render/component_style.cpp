// The twist-fix entry. The fix's measurement of each closing twist
// needs the tube drawing; until that exists the entry sets the parameters the fix would.
#include "render/component_style.h"

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/colour.h"
#include "render/draw_mode.h"

void fix_component_twists(int given, double twist) {
    if (given) params.twist = twist;
    params.itw = knot.component_count > 1 ? 1 : 0;
    params.dirty = 1;
}
