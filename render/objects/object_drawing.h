// Drawing the knot objects (test_knot and the medial axis), called by the knot drawing when mode
// letter n is on.
#pragma once

class Filament;

void draw_object_knots();
