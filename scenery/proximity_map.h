// The proximity map: an n x n image of how close bead (or segment) i is to bead j, in its own GLUT
// window with zoom, pan, rotation and picking, a control-panel page, and CSV and PPM exports.
#pragma once
#include <cstddef>

struct ProximityMapState {
    int n = 0;                  // the bead count at the last computation
    double* matrix = nullptr;   // n + n*n doubles; the packed upper triangle row by row is used
    int mode = 1;               // 1 edges, 2 beads, 4 lattice, 8 angle
    int heatmap = 0;            // colour function 0..4
    int heatmap_bit = 1;        // 1 << heatmap, the panel's radio variable
    double cldist = 20.0, hue_start = 0.0, hrange = 258.0, M = 0.2;
    int steps = 9;
    double D = 8.0, W = 2.5;
    double scale = 1.0, angle = 0.0, xoff = 0.0, yoff = 0.0;
    int bead_limit = 1500;
    int ontop = 0;
    int warned_count = -1;
    int pick_i = 0, pick_j = 0;
    int marker = 0;
    int menu_flag = 1;          // the pop-up menu lists "Proximity Maps" while set
};
extern ProximityMapState proximity_map;
extern int proximity_map_open;

// The measure between beads or segments i and j by the current mode.
double proximity_distance(int i, int j);
// The stored value for i, j in either order.
double proximity_value(int i, int j);

void compute_proximity_map();
void refresh_proximity_map();  // while the window is open
// The step of Page Up (largest: true) and Page Down among the nine cells around the pick.
void step_to_extreme_neighbour(bool largest);

// The map window's input callbacks (GLUT's, reachable for tests); the mouse takes the GLUT
// modifier bits explicitly.
void map_mouse_with_modifiers(int button, int state, int x, int y, int modifiers);
void map_motion(int x, int y);
void map_keyboard(unsigned char key, int x, int y);
void map_special_key(int key, int x, int y);

void register_map_commands();
