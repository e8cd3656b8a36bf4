// The utility sphere (a reference sphere drawn solid, as a wire icosahedron or as a net of
// meridians and parallels, whose centre and radius other subsystems share), its sphere command,
// the callback of its controls, and the sky box loader.
#pragma once
#include "model/world.h"

extern int utility_sphere_mode;        // bit set: 1 solid (luxo), 2 line net (cheapo), 4 wire icosahedron
extern int utility_sphere_refine;      // subdivision level 0..7 of the icosahedral kinds
extern int utility_sphere_colatitudes, utility_sphere_longitudes;
extern double utility_sphere_colatitude_start;  // degrees
extern void (*utility_sphere_line_drawer)();
extern int utility_sphere_shown_mirror;         // show_flags bit 0x400, for the show control
extern int last_control_refine, last_control_mode;
extern unsigned char write_icos_vertices;
// Which display lists the next draw rebuilds (line net, solid, wire icosahedron).
extern int sphere_net_built, sphere_solid_built, sphere_icos_built;

extern unsigned int sky_box_textures[6];  // up, down, back, front, left, right
extern int sky_box_loaded;

void utility_sphere_init();
void draw_unit_sphere();
void draw_unit_icos_sphere();
// The special element's two passes: solid (lit, before the lighting push) and the lines.
void draw_utility_sphere(int solid);
// The shared callback of the show toggle, refine slider and kind radio group.
void utility_sphere_controls_changed();
int init_skybox();
void register_utility_sphere_commands();
