// The radius and colour machine of smooth tubes: a postfix program run once per ring whose result
// is the ring's radius, and per-bead colours that the tube material takes from each coloured bead on.
#pragma once
#include "mesh/radius_program.h"

// The program compiled from words (for the surface command, tests and benchmarks), 1 when it is
// in force, and cleared; both make the cached rings stale (a new tube geometry generation).
int compile_radius_program(int count, const char* const* words);
void clear_radius_program();

// Per-bead colours: one (r, g, b) per bead slot, red -1 unset; absent until first set.
bool bead_colours_present();
// Before each ring: the material smoothtubes takes the bead's colour when the bead differs from the
// last one seen and its entry is set.
void colour_tube_from_bead(int bead);
// At each component's tube start: no bead seen yet.
void bead_colour_tube_start();
void free_bead_colours();
// True while tube geometry or colour depends on more than the beads and settings (the ring and mesh
// caches must not replay).
bool radius_machine_in_use();

// The worker of the surface command: args are the command's words after its name.
void surface_command_body(char args[][260], const int* ints, int count);

// The radius machine's reset step (the surface command is registered with the file writers).
void register_radius_machine_commands();
