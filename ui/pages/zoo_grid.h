// The zoo grid: the view window as a table of small knots filled cell by cell from the idle loop,
// then one click makes the knot under the pointer the current knot.
#pragma once
#include <string>

#include "core/preferences.h"  // grid_view_show_labels and grid_view_scissor live with the preferences

enum { ZOO_GRID_TABLE = 0, ZOO_GRID_TORUS = 1, ZOO_GRID_TANGLE_TOOL = 2 };

struct ZooGridState {
    int mode = 0;
    bool random = false, loading = false;
    int start = 0, rows = 0, cols = 0, cells = 0, next_cell = 0;
    int window_width = 0, window_height = 0;
    int cell_width = 0, cell_height = 0, margin = 0, inner_width = 0, inner_height = 0;
    int saved_show_flags = 0;
    double saved_cyl_rad = 0, saved_vscale = 0;
};
extern ZooGridState zoo_grid;
extern int* zoo_grid_indices;
extern std::string zoo_grid_caption[2];  // the view's caption lines while labels are shown

// The tangle-analysis tool's cells, filled by that tool when it exists; empty slots refuse mode 2.
struct ZooGridTangleHooks {
    // Builds cell `index` as the current knot (flag 1 also takes the cell's values) and gives its label.
    bool (*build_cell)(int index, int flag, std::string* label) = nullptr;
    int (*zoo_kind)() = nullptr;  // 0 knots, 1 links, 2 and 3 tangle zoos, 4 distance-one knots
};
extern ZooGridTangleHooks zoo_grid_tangle_hooks;

void show_knot_table_zoo(int start, int rows, int cols, int shape);
void show_construction_zoo(int start, int rows, int cols, int shape);
void show_tangle_tool_zoo(int start, int rows, int cols, int shape);
// Validates the request, sets the grid up and starts loading; 1 when the grid was opened.
int zoo_grid_open(int start, int rows, int cols, int shape);
void zoo_grid_draw_next_cell();
void zoo_grid_stop_loading(int button, int state, int x, int y);
void zoo_grid_mouse(int button, int state, int x, int y);
// Names the callbacks of modes 8 and 11 to the interaction modes.
void register_zoo_grid_modes();
// The cell under window pixel (x, y) from the top left, or -1 when no loaded cell lies there.
int zoo_grid_cell_at(int x, int y);
// Cell geometry of a window: what opening the grid computes (pixels).
void zoo_grid_geometry(int width, int height, int rows, int cols, double border, ZooGridState* out);
