// Components drawn in their own style letters, and the trough: a tube whose cross-section is a
// knot installed with `trough xsect`.
#pragma once
#include <vector>

#include "core/vec.h"

// Up to 1000 points (x and y used), open when the knot it came from had an open first component.
struct TroughSection {
    std::vector<Vec3> points;
    bool open = false;
};
extern TroughSection trough_section;

// mode 1: the smooth tube (with its open ends or its closing); 2: the trough.
void draw_component_smooth(int component, int mode);
// A cylinder of the component's radius per segment, coloured by `ccmode`.
void draw_component_cylinders(int component);
// The component's style letters in order: B beads, b bead spheres of radius bradius, c cylinders,
// x the trough, s the smooth tube; other letters are skipped.
void draw_component(int component);
// Installs the current knot (3 to 1000 beads, scaled by 0.1) as the trough's cross-section.
int newdraw_set_xsect();

void register_trough_commands();
