// Stand-in for the crossing-code builder until the crossing finder is in the build: it accepts
// the polygons and builds no code, so its callers report that codes are not available.
#include "invariants/crossing_code_builder.h"

void crossing_code_begin() {}
void crossing_code_add_point(double, double, double) {}
void crossing_code_end_component() {}
bool crossing_code_result(std::string& code) {
    code.clear();
    return false;
}
