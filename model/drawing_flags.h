// The auxiliary knots of the knot interface as the knot draw asks for them.
#pragma once

// Draws the knots of the plug-in knot interface as thin tubes through the draw hooks.
void drawKnotNew();
