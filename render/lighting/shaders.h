// The GLSL shader program of the smooth tubes with its known set-ups, the per-bead orb records
// and the two-body orbit animation (the glsl, orb and orbit commands).
#pragma once
#include <string>
#include <vector>

extern unsigned shader_program;
extern unsigned shader_texture;
extern unsigned char component_colour_uniform;
extern double shader_colour_1[3], shader_colour_2[3], shader_light_position[3];
extern int shader_target;         // glsl use: 1 knots, 2 obstacle objects, 3 all

// Compiles and links the two sources into a new program; 0 after printing the log and reporting.
void glsl_set(int phase);
void set_glsl_component_colours(double r, double g, double b);

struct OrbRecord {
    double hi, lo, in, out, cycle, age;
    double hcolour[3], lcolour[3];
};
extern std::vector<OrbRecord> orbs;
extern double orb_size[3];

extern double orbit_first_radius, orbit_first_period, orbit_second_radius, orbit_second_period;
extern double orbit_radius_scale, orbit_time_scale, orbit_start_time;

void register_shader_commands();
