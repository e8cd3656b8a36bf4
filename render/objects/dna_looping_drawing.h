// The DNA looping display in the view: cones, fans, direction arrows, zone rings, the four points
// and their labels, behind the Show: bits (sphere_display_flags).
#pragma once
#include "core/vec.h"

// What the last draw_dna_looping drew, for tests with a counting draw method.
struct DnaLoopingDrawCounts {
    int cones = 0, fans = 0, arrows = 0, zone_caps = 0, points = 0, point_labels = 0, leader_lines = 0,
        vector_labels = 0, zone_list_builds = 0;
};
extern DnaLoopingDrawCounts dna_looping_draw_counts;

// The polar angles (degrees) of the zone rings for a close angle: n = round(close / 10), at least
// 3, from 0 to close / 2. Returns n; out holds up to 64.
int dna_zone_polar_angles(double close, double* out, int room);
// The zone list is rebuilt at its next use (the close angle changed).
void dna_zones_changed();
// The leader line of a point label, in units of R: from d to 1, or none (false).
bool dna_label_leader(double offset, double* d);
