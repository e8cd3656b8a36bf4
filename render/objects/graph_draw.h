// Graph mode's drawing: the edges as cylinders (hues passed along the edges while graph colouring
// is on, or one hue per edge class), the beads as spheres and their force arrows.
#pragma once

void draw_graph();
