// Spatial transformations of the current knot: rigid motions of the whole knot or of one component.
#pragma once

// Turns one component about a coordinate axis through the origin by the angle in degrees; the axis
// is x, X or 0, y, Y or 1, z, Z or 2. Positions and velocities turn together. False for another
// axis character or a component that does not exist (nothing changes).
bool rotate_component(int component, char axis, double degrees);
