// Spreads the component hues evenly after a change of components.
#include "model/auto_colour.h"

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/knot_hooks.h"

void auto_colour_components() {
    if (knot.component_count < 1) return;
    params.hincr = knot.component_count == 1 ? 180.0 : 360.0 / knot.component_count;
    for (int i = 0; i < knot.component_count; i++) {
        ComponentRecord& r = knot.component_table[i];
        automatic_component_colour(i, &r.red, &r.green, &r.blue);
    }
    params.dirty = 1;
}
