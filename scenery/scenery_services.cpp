// The scenery services before any scenery exists: no objects, so nothing follows the knot and
// nothing is drawn.
#include "scenery/scenery_services.h"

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
