// Diffusion-limited aggregation: seed segments, random walkers that stick to the aggregate as new
// segments, and the `dla` command. The module owns the segments and the walkers.
#pragma once
#include <vector>

#include "core/vec.h"

struct DlaSegment {
    Vec3 start, end, middle;
    int parent;      // index of the segment it grew from, -1 for every segment growth and seeds add
    int generation;  // parent's generation + 1 with a parent, else 0
};

struct DlaState {
    std::vector<DlaSegment> segments;  // in order of creation
    std::vector<Vec3> middles;         // the segments' midpoints, packed for the prefilter scan
    std::vector<Vec3> walkers;
    double radius = 0.0;               // largest distance of a midpoint from the origin
    double threshold = 0.1;            // a walker this close to a segment sticks
    double prefilter = 0.0225;         // (1.5 threshold)^2 on the squared midpoint distance
    double stepsize = 0.05;
    bool flat = false;                 // random directions lie in planes of constant z
    bool shown = false;                // set by seeding or taking walkers from the knot
    bool cylinders = false;
};
extern DlaState dla;

void dla_add_segment(const Vec3& start, const Vec3& end, int parent);
void grow_dla(int steps);
void reset_dla(int print);
void draw_dla();
void register_dla_commands();
