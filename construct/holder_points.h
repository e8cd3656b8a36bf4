// The point list that the tangle-holder selection reads (crossing points left by cut xings).
// A plain store until the holder tools own it.
#pragma once
#include <vector>

#include "core/vec.h"

void set_tholder_point_list(const std::vector<Vec3>& points);
const std::vector<Vec3>& tholder_point_list();
