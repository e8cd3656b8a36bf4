// The GLSL shader program of the smooth tubes with its known set-ups, the per-bead orb records
// and the two-body orbit animation (the glsl, orb and orbit commands).
#pragma once
#include <string>
#include <vector>

extern unsigned shader_program;
extern unsigned shader_texture;
extern unsigned char component_colour_uniform;

// Compiles and links the two sources into a new program; 0 after printing the log and reporting.
void glsl_set(int phase);
void set_glsl_component_colours(double r, double g, double b);

struct OrbRecord {
    double hi, lo, in, out, cycle, age;
    double hcolour[3], lcolour[3];
};
extern std::vector<OrbRecord> orbs;
extern double orb_size[3];

void register_shader_commands();
