// What the knot model asks of the scenery: the objects that follow the knot. (The relaxation
// reaches scenery through dynamics/relax_services.h, the view through render/scene_hooks.h.)
#pragma once
#include "core/vec.h"

// Moves every scenery object that follows the knot by minus the offset (the knot's centring
// subtracts the same offset from the beads).
void shift_attached_scenery(const Vec3& offset);
