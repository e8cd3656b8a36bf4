// The scenery services before any scenery exists: no objects, so nothing is inside, nothing moves
// and nothing is drawn.
#include "scenery/scenery_services.h"

unsigned char scenery_reflection_on = 0;
unsigned char dynamic_scenery_on = 0;
unsigned char proximity_map_open = 0;

int point_inside_scenery(const Vec3&) { return 0; }
void move_dynamic_scenery() {}
void compute_proximity_map() {}
void shift_attached_scenery(const Vec3&) {}

int dla_shown = 0;
unsigned char scenery_shown = 0;
int blocks_shown = 0;
unsigned char particles_shown = 0;
void draw_dla() {}
void draw_scenery() {}
void draw_blocks() {}
void drawParticles() {}
void draw_delaunay() {}
void draw_field_lines() {}
void draw_wavefront() {}
