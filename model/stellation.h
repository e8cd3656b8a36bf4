// Stellation of planar polygons in the object form of a knot: each edge is pushed out to the
// point where the lines of its two neighbouring edges meet, turning a polygon into a star.
#pragma once

class Knot;
class Filament;

// Replaces every edge whose previous and next edges lie on lines that meet in the x-y plane
// (determinant at least 1e-7 in size) by two edges through the meeting point (z = 0 there).
// True when the filament changed.
// stellate_filament on every filament; true when any changed.
bool stellate_knot(Knot& knot);
