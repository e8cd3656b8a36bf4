// Arrows (a cylindrical shaft with a conical head) emitted through the draw hooks, the graphics
// panic that stops drawing, and the bead-and-stick scene description output.
#pragma once
#include "core/vec.h"

// From P along the axis vector A: shaft length t|A| and radius r, head base radius h, head length
// l and head offset b, all but the shaft length scaled by the parameter ascale.
void draw_cone_segment(const Vec3* P, const Vec3* A, double t, double r, double h, double l, double b);
void graphics_panic();
// bssdl: BEADNAME-b.sdl and STICKNAME-s.sdl. Returns 1 when both files were written.
int write_bead_stick_sdl(const char* bead_name, const char* stick_name);

void register_cone_commands();
