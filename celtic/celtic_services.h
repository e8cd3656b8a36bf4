// What the rest of the program asks of the Celtic-knot designer: its settings and their reset.
#pragma once

struct CelticSettings {
    int smallest_allowed = 0;
    int refuse_nugatories = 0;
    double radial_increment = 2.0;
    int auto_create_panel = 1;
    int auto_create_view = 1;
    int auto_complete = 1;
    int grid_in_use = 0;
};
extern CelticSettings celtic_settings;

// Restores the settings above; cells, paths, colours and display flags stay.
void celtic_reset_defaults();
