// The Celtic view's pointer and keys: picking of edges and cells, breakline and cell toggles, the
// design keys, the animated tracing and the simulated click.
#pragma once

struct CelticInteraction {
    int select_cells_mode = 0;      // the a or i key is held: whole cells are picked and toggled
    int debug_hover = 0;            // the i key is held: the picked cell's data is printed
    int last_printed_cell = -1022;  // index of the cell the hover debug line printed last
    int button_held = 0;            // a non-left button is down: motion drags the view
};
extern CelticInteraction celtic_interaction;

// A left click at design coordinates (X, Y), as the pointer would make it.
void celtic_click(double X, double Y);
// Idle callback: one tracing step; removes itself when the path closes or tracing fails.
void trace_idle_step();
