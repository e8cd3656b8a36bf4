// The scenery services before any scenery exists: no objects, so nothing follows the knot.
#include "scenery/scenery_services.h"

void shift_attached_scenery(const Vec3&) {}
