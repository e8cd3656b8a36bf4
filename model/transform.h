// Spatial transformations of the current knot that other modules call: centring, fitting to a
// size, translating the knot or one component, moving it onto the integer lattice, reflecting.
// They move bead positions only and raise `dirty` and `locdirty`.
#pragma once
#include "core/vec.h"

// The empty option centres the bounding box on the origin, "mass" the mean of the beads.
// Gives the new bounding box when asked. Nothing happens without beads or with another option
// (which is reported).
void centre_knot_by_option(const char* option, Vec3* max_out = nullptr, Vec3* min_out = nullptr);
void centre_knot();
// Centres the knot and scales it so that its largest half-extent is size (1.5 when flag is 0).
void scale_to_fit(int flag, double size);
void translate_all_beads(double dx, double dy, double dz);
// Mode "to": moves component c so that its first bead lies on the point; otherwise moves it by
// the point. A c outside the components moves nothing.
void translate_component_range(const char* mode, int c, const Vec3& point);
// Moves the knot so that bead 0 lies on the nearest integer point (halves away from zero).
void translate_to_cubic_lattice();
// Reflects the knot in the plane normal to the axis letters ("x", "y", "z", combinations), or with
// "r" in a random plane through the origin.
void reflect_knot(const char* option);
