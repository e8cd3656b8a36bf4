// The crossing-code builder: the extended Gauss code of any set of closed polygons given as
// point lists, found with the crossing search of the current knot (z projection, z decides over
// and under) on a model of its own. The current knot is never touched.
#pragma once
#include <string>
#include <vector>

#include "core/vec.h"

// The accumulating interface: clear, add points, end each component, then ask for the code.
void code_builder_clear();
void code_builder_add_point(double x, double y, double z);
void code_builder_end_component();
// The code of the finished lists (they stay for later calls).
std::string code_builder_code();

// The code of the given point lists: per component ("|" between components) and passage, "a"
// over or "b" under, the crossing number and the sign.
std::string gauss_code_from_point_lists(const std::vector<std::vector<Vec3>>& lists);

// The same accumulating interface under the names the knot model's liz command uses.
inline void crossing_code_begin() { code_builder_clear(); }
inline void crossing_code_add_point(double x, double y, double z) { code_builder_add_point(x, y, z); }
inline void crossing_code_end_component() { code_builder_end_component(); }
inline bool crossing_code_result(std::string& code) {
    code = code_builder_code();
    return true;
}
