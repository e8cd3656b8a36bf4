// The utility sphere's controls on a control-panel page: the show box, the radius and refine
// sliders and the kind radio group, all bound to the sphere's own state.
#pragma once

// Puts the controls into the box (x, y, w, h) in panel units (y the box's lower edge) on the
// page numbered `page`.
void gui_utility_sphere(double x, double y, double w, double h, int page);
