// Operations on the engine's occupancy bytes that do not come from moves: boxes, balls, walls,
// inversion, dilation, the knot's own sites, counting and the occupancy-against-knot check.
#pragma once
#include "core/vec.h"
#include "lattice/clk_engine.h"

// Where the site display looks (knot coordinates); what it shows and in which colours are the
// lattice command's settings (show bits, site colours).
struct ClkSiteDisplay {
    IVec3 box_lo, box_hi;
};
extern ClkSiteDisplay clk_site_display;

// The planes last set by moving walls: -x, -y, -z, +x, +y, +z.
struct ClkWallRecord {
    int plane[6];
};

void clk_fill_box(ClkEngine* engine, const IVec3& lo, const IVec3& hi);
void clk_clear_box(ClkEngine* engine, const IVec3& lo, const IVec3& hi);
void clk_invert_sites(ClkEngine* engine);
void clk_dilate_sites(ClkEngine* engine);
// word is a sign and an axis letter; 1 when known. *moved gets 1..6 (-x..+z) when a lower-case
// wall moved, else is left alone.
int clk_move_wall(ClkEngine* engine, const char* word, int limit, ClkWallRecord* walls, int* moved);
// Fills text (when not null, at least 160 bytes) with the announcement line.
void fill_lattice_sphere(ClkEngine* engine, unsigned char value, char* text, double radius, double cx, double cy,
                         double cz);
int clk_count_occupied_sites(const ClkEngine* engine);
int clk_count_knot_sites(const ClkEngine* engine, unsigned char value);
void clk_set_knot_sites(ClkEngine* engine, unsigned char value);
void clk_mark_knot_sites(ClkEngine* engine);
void clk_set_flip_sites(ClkEngine* engine, unsigned char value);
int clk_check_lattice(ClkEngine* engine);

// The site display walks the display box and hands each shown site (knot coordinates) to emit; the
// drawing layer supplies the emitter. 0 when the box is not inside the lattice or there is no engine.
using ClkSiteEmitter = void (*)(const IVec3& site, void* context);
int clk_visit_sites_in_state(const ClkEngine* engine, unsigned char value, ClkSiteEmitter emit, void* context);

// The site sub-commands of the lattice command (fill, clear, box, sphere, walls, display box).
void register_clk_site_commands();
