// The crossing-code builder: turns closed polygons, given point by point, into their extended
// Gauss code without touching the current knot.
#pragma once
#include <string>

void crossing_code_begin();                                  // forgets any polygons added
void crossing_code_add_point(double x, double y, double z);  // to the current polygon
void crossing_code_end_component();                          // closes the current polygon
// The code of the polygons added since the last begin; false when no code can be built.
bool crossing_code_result(std::string& code);
