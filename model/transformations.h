// Spatial transformations of the current knot: centring, translation, rotation about the axes,
// alignment, reflection, scaling, fitting to the box's half-extents, skewing, swirling and
// stretching. Every map moves bead positions in place; none changes the number of beads or the
// links. A command stores the undo snapshot before its first change and
// raises `dirty` (most also `locdirty`) after it.
#pragma once
#include "core/command.h"
#include "core/vec.h"

// ---- Module state (program-wide; the reset restores it with reset_transformation_state) ----

extern Vec3 swirl_axis;     // axis of the last swirl, (0, 1, 0) at start; the axis letter "a" reuses it
extern double angle_unit;   // degrees per unit of a typed rotation angle, 1.0 at start
// One flag per axis x, y, z: 0 R (right-handed), 1 L (reversed).
extern int rotation_senses[3];
// The axes of the last principal-axes computation and whether "align save" marked them.
struct SavedAxes {
    Vec3 e1, e2, e3;
    int saved;
};
extern SavedAxes saved_axes;
// Armed by "centre -offset": the next centring that completes prints its offset and disarms it.
extern int print_centre_offset;

// swirl_axis back to (0, 1, 0) and angle_unit to 1.0; the reset also runs
// set_rotation_senses("reset", "", 1), which prints the senses.
void reset_transformation_state();

// ---- Centring and translation ----

// option: "" the bounding-box centre, "mass" the bead mean, "ends" the mean of the components'
// end beads (open components only), "x", "y", "z" the box centre along that axis only, "xy",
// "yx", "xz", "zx", "yz", "zy" the box centre with the third coordinate 0. Hands back the new
// bounding box when asked. Nothing without beads; an unknown option is reported and moves nothing.
void centre_knot_by_option(const char* option, Vec3* max_out = nullptr, Vec3* min_out = nullptr);
void centre_knot();  // the bounding-box centre

// Mode "to": moves component c so that its first bead lies on the point; otherwise moves it by
// the point. A c outside the components moves nothing.
void translate_component_range(const char* mode, int c, const Vec3& point);
void translate_all_beads(double dx, double dy, double dz);
// Moves the knot so that bead 0 lies on the nearest integer point (halves away from zero).
void translate_to_cubic_lattice();

// Single steps over all beads (they raise no flags; the callers do).
void translate_by_vector(const Vec3* v);
void scale_all_beads(double factor);
void rotate_into_basis(const Vec3 basis[3]); // p -> (p.e1, p.e2, p.e3)
void rotate_from_basis(const Vec3 basis[3]); // (x, y, z) -> x e1 + y e2 + z e3

// ---- Rotation ----

// The worker of every rotation: turns component c by degrees about the axis (x, X, 0; y, Y, 1;
// z, Z, 2) through a centre chosen by mode (0 the origin, 1 c's first bead, 2 the mean of c's
// beads, 3 the centre of c's box), in the axis's rotation sense. Velocities turn with the
// positions. False for another axis character or a component that does not exist.
bool rotate_component_about(int c, char axis, int centre_mode, double degrees);
// About the origin, no angle unit.
bool rotate_component(int component, char axis, double degrees);
// The about command's worker (the view-rotation command passes its words the same way).
void rotate_knot_by_arguments(const char* axis_word, const char* angle_word, int component, const char* component_word,
                              int argc, double angle);
void rotate_knot_default(const char* axis_word, int component, const char* component_word, int argc, double angle);
// The rotsense command: "reset", or AXIS SENSE; prints the status line.
void set_rotation_senses(const char* axis_word, const char* sense_word, int argc);

// ---- Alignment ----

// ---- Reflection and scaling ----

// Each letter of the word acts in turn: x, y, z (coordinate planes), r (a random plane through the
// origin), g / G (subtract / add back the box centre), Q (random coordinate planes), W (z when the
// writhe is negative, else stop). With argc 2 only one component is reflected: the last for a
// prefix of "last", the one before it for "ntlast", else the given number.
void reflect_knot(const char* letters, int component = 0, const char* component_word = "", int argc = 1);
// The scale command without its keep form: count 0 prints the usage, 1 or 2 scale every
// component by fx, 3 by (fx, fy, fz), 4 only the named component by (fx, fy, fz).
void scale_knot(int component, const char* component_word, int count, double fx, double fy, double fz);

// ---- Fitting ----

// Centres the knot on its box and scales so that the largest of the half-extents along a1, a2, a3
// becomes size: every coordinate when proportional, else only coordinate a1.
void fit_to_half_extent(int proportional, int a1, int a2, int a3, double size);
// Centres the knot and scales it so that its largest half-extent is size (1.5 when flag is 0).
void scale_to_fit(int flag, double size);

// ---- Smooth maps ----

void register_transformation_commands();
