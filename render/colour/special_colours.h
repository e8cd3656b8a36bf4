// The special command's packed colours of the knot-geometry views (red in the low byte, then green,
// blue and alpha): the Delaunay triangulation, the Voronoi diagram and the vector field's lines.
#pragma once
#include "render/colour/colour.h"

struct SpecialColours {
    PackedColour colD = 0xffffffffu;  // Delaunay, opaque white
    PackedColour colV = 0xffffffffu;  // Voronoi, opaque white
    PackedColour colF = 0xffffffffu;  // the vector field's lines, white
};
extern SpecialColours special_colours;

// Makes a packed colour of this layout the current GL colour.
void gl_packed_colour(PackedColour c);
