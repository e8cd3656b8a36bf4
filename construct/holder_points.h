// The point list that the tangle-holder tools read: the crossing points left by cut xings, with
// the reference angle and sign of each. The cut command writes it; nothing empties it.
#pragma once
#include <vector>

#include "core/vec.h"

struct HolderPoint {
    double x = 0, y = 0, z = 0;
    double angle = 0; // radians: the direction that counts as "up" when ordering the ends
    int type = 0;     // the crossing's sign
};

// Copies the list in (unless it is the list itself), marks it set and sorts it by x ascending
// (stable, so points of equal x keep their order).
void set_tholder_point_list(const std::vector<HolderPoint>& points);
const std::vector<HolderPoint>& tholder_point_list();
bool tholder_point_list_is_set();
