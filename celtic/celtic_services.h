// What the rest of the program asks of the Celtic-knot designer: its settings and their reset.
#pragma once

// The settings the general reset restores (celtic_reset_defaults).
struct CelticSettings {
    int smallest_allowed = 0;       // a copy is refused when the shortest path has fewer points
    int refuse_nugatories = 0;      // a copy is refused when the design has nugatory crossings
    double radial_increment = 2.0;  // width of one ring of the circular grid
    int rect_auto_create = 1;       // the two " auto create" check boxes
    int circ_auto_create = 1;
    int auto_complete = 1;          // retrace the paths after every change of breaklines or activity
    int grid_in_use = 0;            // a design exists: the knot file gets its section
};
extern CelticSettings celtic_settings;

// Settings the reset keeps.
struct CelticOptions {
    int after_copy_actions = 3;  // after a copy: 1 stick radius 0.3, 2 scale the view, 4 relax
    int legacy_grids = 0;        // special grids come from the outside constructor CelticGrid
    int regular_grid_cols = 4;   // the grid sliders; regular_grid_cols sizes a bare "celtic grid"
    int regular_grid_rows = 2;
    int celtic_debug = 0;        // print the world position of every mouse press
    int symmetry_choice = 0;     // the "Apply symmetry:" choice; by choice it changes nothing
};
extern CelticOptions celtic_options;

// Restores the settings above; cells, paths, colours and display flags stay.
void celtic_reset_defaults();
