// The mangle command (crankshaft steps of the knot, limited by spheres, or kept only while the
// minimum-distance energy falls or the knot type is safe).
#pragma once

// Switches both mangling sphere limits off (the reset does).
void clear_mangle_sphere_limits();

void register_mangle_commands();
