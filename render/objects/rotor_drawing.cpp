// The rotors in the scene: each shown rotor's path, and for an enabled one the line to what it
// holds and a wire marker at its point (an icosahedron while it turns, a tetrahedron when off).
#include "render/objects/rotor_drawing.h"

#include "dynamics/rotors.h"
#include "model/knot_arrays.h"
#include "render/overlays/glyphs.h"
#include "render/overlays/line_drawing.h"

void draw_rotors() {
    for (const Rotor* r = first_rotor; r; r = r->next) {
        if (!(r->flags & ROTOR_SHOWN)) continue;
        drawLineLoop(r->colour, r->path, r->count, r->flags & ROTOR_CLOSED);
        if (!(r->flags & ROTOR_ENABLED)) continue;
        if (r->attachment != ROTOR_NONE && r->attached_bead >= 0 && r->attached_bead < knot.bead_count)
            drawLine(&r->point, &knot.bead_positions[r->attached_bead]);
        wireHandle(&r->point, r->flags & ROTOR_ON ? 1 : 0, rotor_scale);
    }
}
