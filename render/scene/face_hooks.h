// Face hooks of the drawing methods: the replacement begin-quads, end-quads and vertex functions
// that recolour, break up, texture, outline or sample the tube faces, and their settings. Inside a
// hook the ring index is par-Npoly / nsegments and the place around the ring par-Npoly mod nsegments.
#pragma once
#include "core/vec.h"

// Changes face_vertices / face_normals in place: the transform a broken method applies to each face
// (break_up_stuff unless set_break_up_function chose another).
extern void (*face_transform)();
// 0 saves the name of the current drawing method, 1 selects the saved one again.
void stash_draw_method(int restore);

void do_nothing_with_vect(const double* v);

void broken_begin_polygon();
void texture_broken_begin_polygon();
void texture_begin_polygon();
void texture_vertex(const double p[3]);
void sbroken_begin_polygon();
void new_broken_begin_polygon();
void c_begin_polygon();
void b_begin_polygon();
void circ_begin_polygon();
void r_begin_polygon();
void s_begin_polygon();
void e_begin_polygon();
void forces_begin_polygon();
void d_begin_polygon();
void d_end_polygon();
void skipping_begin_polygon();
void flat_end_polygon();
void half_flat_end_polygon();
void SE_end_polygon();
void a_end_polygon();
void vertex_end_polygon();

// The face transforms.
void break_up_stuff();
void break_up_stuff_2();
void break_up_stuff_4();
void test_break_up_stuff();
// 2 break_up_stuff_2, 3 set_broken_matrix, 4 break_up_stuff_4, any other break_up_stuff.
void set_break_up_function(int n);
// The worker of the breakup command (word, integer value of the second argument, argument count,
// the next three numbers).
void set_break_up_stuff(const char* word, int n, int count, double x, double y, double z);

struct BreakupSettings {
    Vec3 x_axis{1.5, 0, 0};
    Vec3 y_axis{0, 0.2, 0};
    Vec3 origin{-5, -5, 0};
    Vec3 translation{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // degrees about x, y, z
    Vec3 scale{1, 1, 1};
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // GL column order
};
extern BreakupSettings breakup;

// Texture coordinates of the current face's corners in emission order, and the next to issue.
extern double face_tex_coords[4][2];
extern int tex_coord_index;

// Self-emission lighting: the colour at point p with normal n, lit by every bead of the knot.
struct SEParameters {
    double linear = 0, quadratic = 1, ambient = 0;
    int clamp = 0;
    double maxdist = 1000 * 1000;  // stored squared, not used
};
extern SEParameters se_parameters;
void SE_get_colour(double rgb[3], const Vec3* n, const Vec3* p);
void set_SE_parameters(int clamp, int count, double linear, double quadratic, double ambient, double maxdist);

// The vertex method's sampling: a face's corner 0 is written when a uniform draw is below it.
extern double vertex_sample_probability;
extern long vertex_points_written;

// The breakup settings' reset step (the breakup and surface commands are registered with the
// file writers above, which forward to set_break_up_stuff and surface_command_body).
void register_face_hook_commands();
