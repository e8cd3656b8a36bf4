// The scenery services before any scenery exists: no objects, so nothing is inside and nothing
// moves.
#include "scenery/scenery_services.h"

unsigned char scenery_reflection_on = 0;
unsigned char dynamic_scenery_on = 0;
unsigned char proximity_map_open = 0;

int point_inside_scenery(const Vec3&) { return 0; }
void move_dynamic_scenery() {}
void compute_proximity_map() {}
void shift_attached_scenery(const Vec3&) {}
