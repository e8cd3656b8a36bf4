// Stand-ins of the knot zoo's grid view until the zoo exists: no cell to draw, nothing to click.
#include "io/zoo_services.h"

#include "core/view_requests.h"

// With no grid to fill, the filling ends at once.
void zoo_grid_draw_next_cell() { request_interaction_mode(0); }
void zoo_grid_stop_loading(int, int, int, int) {}
void zoo_grid_mouse(int, int, int, int) {}
