// The auxiliary knots of the knot interface as the knot draw asks for them.
#pragma once

// Draws the knots of the outside knot interface as thin tubes through the active drawing
// primitives.
void drawKnotNew();
