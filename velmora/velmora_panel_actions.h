// What Velmora's controls do behind their objects: the relax modes of Velmora-Dyna, the sphere
// radius, the example files, "toggle nodes" and the tool's guipref lines.
#pragma once
#include <cstdio>
#include <string>

// 0 relax inside the utility sphere, 1 outside, 2 stop, 3 relax all; other values only stop.
void set_velmora_relax_mode(int mode);
void apply_inside_dynamics();
void apply_all_dynamics();
// Prints which radius the sphere will take (" auto set" on: the tool's own).
void announce_sphere_radius_choice(int automatic);
void set_sphere_radius_from_slider();

constexpr int kVelmoraExampleCount = 63;
// The example's name (ids 0 to 62), or null for any other id.
const char* velmora_example_name(int id);
// The example's fixed file name ("rpath%s.k", "neigh%s.k" or "spath%s.k"), empty for a bad id.
std::string velmora_example_file(int id);
void load_example_file(int id);

void velmora_toggle_nodes();

// The tool's lines of guipref.qxs, each only when its values differ from the initial ones.
void write_velmora_guiprefs(FILE* file);
// One "guipref Velmora KEYWORD ..." line: the keyword and the values of the two words after it.
void set_velmora_guipref(const char* keyword, int first_int, int second_int, double first_real, double second_real);
