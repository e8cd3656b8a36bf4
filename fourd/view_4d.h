// The 4-D view: three plane rotations, the view matrix V = R2 R1 R0 and the four projections to
// 3-D, the rotation angles with their spin increments and the projection mode.
#pragma once
#include "core/vec.h"

// An axis k (x 0, y 1, z 2, w 3) is stored as the mask 1 << (3 - k): x 8, y 4, z 2, w 1.
inline int axis_mask(int axis) { return 1 << (3 - axis); }

struct RotationPlane {
    int a_mask, b_mask;
};
extern RotationPlane rotation_plane_table[3];

extern double spin_theta[3];          // radians in [0, 2 pi); plane k turns by theta k
extern double spin_theta_degrees[3];  // the sliders' mirrors of the angles
extern double spin_increments[3];     // degrees per second of the spin animation
extern int spin_movie_on;             // the movie button's flag
extern int spin_update_suspended;     // the update radio: 1 "Noupdate", 2 "Update"

// Column-major: element (row r, column c) at r + 4 c; a linear map of (x, y, z, w).
extern Matrix4 view_matrix_4d;
// 1 orthographic, 2 perspective (every other value too), 4 Hopf, 8 test. Its controls may write it;
// each surface build applies it when it differs from the last mode applied.
extern int projection_mode_4d;
extern Vec3 axis_ends_4d[4];  // images of 1.1 x 4dw on the +x, +y, +z, +w axes

// The rotation by theta in the plane of the two axes: x'a = cos xa + sin xb, x'b = -sin xa + cos xb.
Matrix4 plane_rotation_matrix(double theta, int mask_a, int mask_b);
void build_view_matrix_4d();
// The current projection: the 3-D image of (x, y, z, w), and with it the depth.
typedef void (*Project4D)(double out[3], double x, double y, double z, double w);
typedef void (*Project4DWithDepth)(double out[3], double* depth, double x, double y, double z, double w);
extern Project4D project_4d_point;
extern Project4DWithDepth project_4d_point_w;
// Applies the stored mode when its controls changed it since it was last applied.
void apply_changed_projection_mode();
// Recomputes the axis ends with the current projection.
void update_axis_ends_4d();

// The angle syntax of `spin` and `suspend`: absolute degrees (a backquote keeps an angle, "r" draws
// it), "incr D0 D1 D2", "tincr D0 D1 D2" (degrees per second of elapsed time) or "tincr RATE".
// words[k] is the text of word k + 1, values[k] its real value; count the number of words given.
void spin_command(int suspend, const char* const words[4], const double values[4], int count);
