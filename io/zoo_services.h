// What the interaction modes ask of the knot zoo's grid view: the idle callback that fills the
// grid cell by cell, and the mouse callbacks while it fills and once it is full.
#pragma once

void zoo_grid_draw_next_cell();
void zoo_grid_stop_loading(int button, int state, int x, int y);
void zoo_grid_mouse(int button, int state, int x, int y);
