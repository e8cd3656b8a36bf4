// Level-editor map files (Quake-family .map, set up for Half-Life): the knot as beads and sticks,
// slabs or decks spanning component pairs, and a plain list of 2-D walls; the qmap settings.
#pragma once
#include "core/vec.h"

struct QmapSettings {
    char wall_texture[31];
    char ceiling_texture[31];
    char floor_texture[31];
    char cylinder_texture[31];
    char bead_texture[31];
    char unseen_texture[31];
    Vec3 up;            // chooses floor and ceiling textures and orients slabs
    double scale;       // map units per knot unit
    double slab_aspect; // thickness to width of a slab
};

// The preview hooks of the knot draw: the slabs' long faces (drawing-mode letter q) and the
// segment-angle pass (letter u).
void draw_qmap_cylinder_brushes();
void qmap_segment_angle_pass();

void register_qmap_commands();
