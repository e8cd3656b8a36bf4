// Named cross-sections of the tube mesher: profiles installed from flat closed knots, the cap
// triangles that go with them, and the xsection command that manages them.
#pragma once
#include <string>
#include <vector>

#include "core/vec.h"

constexpr int kCrossSectionNameMax = 8;  // the component record's field holds 8 characters and the NUL

// Stores (replacing an entry of the same name) and prints the installation report.
void xsectInstall(const std::string& name, const std::vector<Vec3>& points, const std::vector<int>& indices);
// Copies of a profile; false (outputs untouched) when the name is not installed.
bool xsectGet(const std::string& name, std::vector<Vec3>* points, std::vector<int>* indices);

void register_cross_section_commands();
