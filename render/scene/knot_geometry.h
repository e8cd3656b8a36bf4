// The geometric building blocks of the knot draw around the smooth tubes: cylinders between beads
// (straight, wire, mitred), open tube ends, the shared bead sphere list and the drawings built on
// it, points and lines, anchors, cluster and end markers, the shadow, filled regions and arrow
// heads. Hooked geometry goes through draw_hooks; the direct-GL routines draw only with graphics.
#pragma once
#include <cstddef>
#include "core/vec.h"

// glColor4f of the four bytes / 255 (byte 0 red).
void set_colour_rgba32(unsigned int packed);

// Cylinders (radius r between bead positions).
void draw_cylinder_segment(double r, const Vec3* a, const Vec3* b);  // hooked
void draw_wire_cylinder(double r, const Vec3* a, const Vec3* b);     // direct GL
// The cylinder from p1 to p2 with its ends cut by the bisecting (mitre) planes at p1 and p2; hooked.
void draw_bevelled_cylinder(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, double r);

// Open tube ends: which 0 the start section and cap, 1 the end section and cap.
void draw_end_caps_open_component(int which, int component);
// The flat cap over a ring of n points facing along the unit normal (points in reverse order for
// the start of a tube, so both caps face outwards); direct GL, drawn only with graphics.
void draw_tube_cap(const Vec3* ring, int n, const Vec3& normal, bool reverse);

// Beads (direct GL, one shared display list of a unit sphere).
void draw_bead_sphere(double r, const Vec3* p);
void draw_component_beads(int component);
void draw_cbc_bead(double radius, int bead);
// Recompiles the bead list now: slices 0 gives a cube of edge 1, else 5..60 slices and 6..60 stacks.
void make_bead_dlist(int slices, int stacks);
void draw_centre_of_mass();

// Decorations of the knot draw.
void draw_beads_as_points();
void draw_knot_as_lines();
void draw_anchors();
void draw_clusters();
void draw_knobs();
void drawKnotShadow(int component);
void draw_eofill_polygon();
// Vertices the tessellator made where contours cross, in the last filled region drawn.
size_t filled_region_combined_vertices();

// Arrow heads along the smooth tubes.
struct ArrowHeads {
    double b0, b1;      // cone base: b0 + sradius b1
    double h0, h1;      // cone height: h0 + sradius h1
    double o0, o1;      // offset along the path: o0 + sradius o1
    int slices, stacks;
    int N;              // one arrow every N beads
    int cap;            // close the cone's base
    unsigned int list;  // the GL list, 0 until built
    int rebuild;
};
extern ArrowHeads arrow_heads;
void init_arrow_heads();
void draw_component_arrows(int component);
