// Stellation of planar polygons in the object form of a knot: each edge is pushed out to the
// point where the lines of its two neighbouring edges meet, turning a polygon into a star.
#pragma once

class Knot;
class Filament;

// stellate_filament on every filament; true when any changed.
bool stellate_knot(Knot& knot);
