// Owns the zoo grid: its three sources (knot table, torus knots, the tangle tool's cells), its
// geometry, the idle filling of mode 8 and the picking of mode 11.
#include "ui/pages/zoo_grid.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "construct/torus.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "io/knot_tables.h"
#include "io/load_save.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "render/scene/draw_knot.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/overlays/scene_extras.h"
#include "ui/windows/console.h"
#include "ui/modes/modes.h"
#include "ui/camera/view_rotation.h"
#include "ui/windows/windows.h"

ZooGridState zoo_grid;
int* zoo_grid_indices = nullptr;
static int zoo_grid_index_capacity = 0;
std::string zoo_grid_caption[2];
ZooGridTangleHooks zoo_grid_tangle_hooks;

static int cells_filled = 0;  // entries of zoo_grid_indices that hold a built cell

// The knot table holds 384 entries and the torus list is drawn from 1..159 at random; a random
// grid needs that many distinct indices, or its last draws would never end.
constexpr int kTableEntries = 384;
constexpr int kRandomTorusLimit = 160;

static int distinct_random_indices(int mode) { return mode == ZOO_GRID_TABLE ? kTableEntries - 1 : kRandomTorusLimit - 1; }

void zoo_grid_geometry(int width, int height, int rows, int cols, double border, ZooGridState* g) {
    g->cell_height = height / rows;
    g->cell_width = width / cols;
    g->margin = std::min(static_cast<int>(border * g->cell_height * 0.5), static_cast<int>(border * g->cell_width * 0.5));
    g->inner_width = g->cell_width - 2 * g->margin;
    g->inner_height = g->cell_height - 2 * g->margin;
}

void show_knot_table_zoo(int start, int rows, int cols, int shape) {
    zoo_grid.mode = ZOO_GRID_TABLE;
    zoo_grid_open(start, rows, cols, shape);
}
void show_construction_zoo(int start, int rows, int cols, int shape) {
    zoo_grid.mode = ZOO_GRID_TORUS;
    zoo_grid_open(start, rows, cols, shape);
}
void show_tangle_tool_zoo(int start, int rows, int cols, int shape) {
    zoo_grid.mode = ZOO_GRID_TANGLE_TOOL;
    zoo_grid_open(start, rows, cols, shape);
}

int zoo_grid_open(int start, int rows, int cols, int shape) {
    if (!graphics_enabled) return 0;
    if (interaction_mode != 0 && interaction_mode != 8 && interaction_mode != 11) {
        report_message("!command not available in this mode");
        return 0;
    }
    if (zoo_grid.mode == ZOO_GRID_TANGLE_TOOL && !zoo_grid_tangle_hooks.build_cell) {
        report_message("!the tangle-analysis tool is not available");
        return 0;
    }
    zoo_grid.start = start;
    zoo_grid.random = start < 1;
    if (shape == 2) cols = rows;
    else if (shape == 0) {
        rows = cols = 5;
        zoo_grid.start = 0;
    } else if (shape == 1) {
        rows = cols = 5;
    }
    if (cols < 2 || rows < 2) {
        report_message("!Number of rows and number of columns in zoo should be greater than 1.");
        return 0;
    }
    zoo_grid.rows = rows;
    zoo_grid.cols = cols;
    zoo_grid.cells = rows * cols;
    if ((zoo_grid.cells >= kTableEntries + 1 && zoo_grid.mode == ZOO_GRID_TABLE) ||
        (start == 0 && zoo_grid.cells >= kRandomTorusLimit + 1 && zoo_grid.mode == ZOO_GRID_TORUS) ||
        (zoo_grid.random && zoo_grid.mode != ZOO_GRID_TANGLE_TOOL &&
         zoo_grid.cells > distinct_random_indices(zoo_grid.mode))) {
        report_message("!Zoo too large.");
        return 0;
    }
    if (zoo_grid.cells > zoo_grid_index_capacity) {
        int* grown = static_cast<int*>(std::calloc(zoo_grid.cells, sizeof(int)));
        if (!grown) {
            report_message("!out of memory for the zoo");
            return 0;
        }
        std::free(zoo_grid_indices);
        zoo_grid_indices = grown;
        zoo_grid_index_capacity = zoo_grid.cells;
        if (params.Debug) std::printf("zoo allocate %d\n", zoo_grid.cells);
    }
    cells_filled = 0;
    // A grid opened while another loads or waits keeps the settings the first one saved: the
    // present ones are the zoo's own.
    bool reopening = interaction_mode == 8 || interaction_mode == 11;
    set_interaction_mode(8);
    if (!reopening) {
        zoo_grid.saved_cyl_rad = params.cyl_rad;
        zoo_grid.saved_vscale = params.vscale;
    }
    params.cyl_rad = params.cfat;
    params.vscale = 0.35;
    params.silent = 0;
    print_text("\n ***** Click any mouse button to terminate loading of zoo.\n");
    params.silent = 1;
    zoo_grid.saved_show_flags = static_cast<int>(show_flags);
    delete_component(0, "all", 1);
    undo_armed = 0;
    select_view_window();
    glDisable(GL_SCISSOR_TEST);
    zoo_grid.window_width = glutGet(GLUT_WINDOW_WIDTH);
    zoo_grid.window_height = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, zoo_grid.window_width, zoo_grid.window_height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (double_buffered) {
        glutSwapBuffers();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    zoo_grid_geometry(zoo_grid.window_width, zoo_grid.window_height, rows, cols, params.zooborder, &zoo_grid);
    zoo_grid.next_cell = 0;
    zoo_grid.loading = true;
    if (grid_view_scissor) glEnable(GL_SCISSOR_TEST);
    apply_view_rotation("identity", 1, 0);
    return 1;
}

// Draws the cell's label inside its rectangle, bottom left, in window pixels.
static void draw_cell_label(const std::string& label) {
    if (label.empty()) return;
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, zoo_grid.inner_width, 0, zoo_grid.inner_height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3d(1, 1, 1);
    glRasterPos2d(2, 2);
    glutBitmapString(GLUT_BITMAP_HELVETICA_10, reinterpret_cast<const unsigned char*>(label.c_str()));
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// Builds the knot of one index as the current knot; false when the index has no knot.
static bool build_index_knot(int index, int flag, std::string* label) {
    switch (zoo_grid.mode) {
        case ZOO_GRID_TABLE: {
            std::string name;
            if (!table_index_to_knot(index, nullptr, nullptr, nullptr, &name)) return false;
            load_knot_file(name.c_str(), "", 1);
            if (label) *label = name;
            return true;
        }
        case ZOO_GRID_TORUS: {
            int p = 0, q = 0;
            zoo_torus_knot(index, &p, &q);
            if (label) {
                char text[64];
                std::snprintf(text, sizeof text, "K (%d, %d)", p, q);
                *label = text;
            }
            return true;
        }
        default:
            return zoo_grid_tangle_hooks.build_cell && zoo_grid_tangle_hooks.build_cell(index, flag, label);
    }
}

static int draw_cell_index(int k) {
    if (!zoo_grid.random) return zoo_grid.start + k;
    int hi = zoo_grid.mode == ZOO_GRID_TABLE ? kTableEntries : kRandomTorusLimit;
    for (;;) {
        int index = rand_integer(1, hi);
        if (std::find(zoo_grid_indices, zoo_grid_indices + k, index) == zoo_grid_indices + k) return index;
    }
}

// Mode 8's display callback: the whole frame, clipped to the cell, with the scissor option; nothing
// without it, so that a redraw asked for while a cell loads does not wipe the cells drawn so far.
static void zoo_grid_loading_display() {
    if (grid_view_scissor) display_function();
}

void zoo_grid_draw_next_cell() {
    if (zoo_grid.next_cell >= zoo_grid.cells) {
        zoo_grid_stop_loading(0, 1, 0, 0);
        return;
    }
    select_view_window();
    int k = zoo_grid.next_cell, c = k % zoo_grid.cols, r = k / zoo_grid.cols;
    int x = c * zoo_grid.cell_width + zoo_grid.margin;
    int y = (zoo_grid.rows - 1 - r) * zoo_grid.cell_height + zoo_grid.margin;
    if (grid_view_scissor) glScissor(x, y, zoo_grid.inner_width, zoo_grid.inner_height);
    glViewport(x, y, zoo_grid.inner_width, zoo_grid.inner_height);
    int index = draw_cell_index(k);
    zoo_grid_indices[k] = index;
    std::string label;
    if (!build_index_knot(index, 0, &label)) {
        zoo_grid_stop_loading(0, 1, 0, 0);
        return;
    }
    cells_filled = k + 1;
    if (grid_view_show_labels) zoo_grid_caption[0] = label;
    if (grid_view_scissor) {
        post_view_redisplay();
    } else {
        // The cell's own rectangle bounds everything drawn for it, the label too.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, zoo_grid.inner_width, zoo_grid.inner_height);
        glPushMatrix();
        glTranslated(params.trx, params.try_, params.trz);
        glScaled(params.vscale, params.vscale, params.vscale);
        draw_knot();
        glPopMatrix();
        glDisable(GL_LIGHTING);
        draw_info_overlay();
        glEnable(GL_LIGHTING);
        if (grid_view_show_labels) draw_cell_label(label);
        glDisable(GL_SCISSOR_TEST);
    }
    zoo_grid.next_cell++;
}

void zoo_grid_stop_loading(int, int state, int, int) {
    if (state != 1 || !zoo_grid.loading) return;
    select_view_window();
    glDisable(GL_SCISSOR_TEST);
    zoo_grid.loading = false;
    params.silent = 0;
    zoo_grid.next_cell = zoo_grid.cells;
    if (zoo_grid.mode == ZOO_GRID_TANGLE_TOOL) {
        static const char* const kinds[] = {"A and B", "Z and V", "f1 and g1", "f2 and g2", "Z and V"};
        print_text("Click on a knot to set ");
        int kind = zoo_grid_tangle_hooks.zoo_kind ? zoo_grid_tangle_hooks.zoo_kind() : 0;
        if (kind >= 0 && kind <= 4) print_text(kinds[kind]);
        print_text(" values.\n");
    } else {
        print_text(" ----> Click on a knot to load it. <----\n");
    }
    set_interaction_mode(11);
    glViewport(0, 0, zoo_grid.window_width, zoo_grid.window_height);
    show_flags = static_cast<unsigned>(zoo_grid.saved_show_flags);
    // Drawn into the back buffer, the cells appear now; drawn straight to the screen they are there.
    if (!grid_view_scissor && double_buffered) glutSwapBuffers();
}

int zoo_grid_cell_at(int x, int y) {
    if (x < 0 || y < 0 || zoo_grid.cell_width <= 0 || zoo_grid.cell_height <= 0) return -1;
    int column = x / zoo_grid.cell_width, row = y / zoo_grid.cell_height;
    if (column >= zoo_grid.cols || row >= zoo_grid.rows) return -1;
    int cell = row * zoo_grid.cols + column;
    return cell < cells_filled && cell < zoo_grid_index_capacity ? cell : -1;
}

void zoo_grid_mouse(int, int state, int x, int y) {
    if (state == 0) return;
    int cell = zoo_grid_cell_at(x, y);
    // A click beside the drawn cells picks nothing and the grid keeps waiting, unless it has no
    // cell at all to offer.
    if (cell < 0 && cells_filled > 0) return;
    set_interaction_mode(0);
    params.Drawing = 1;
    if (grid_view_show_labels) zoo_grid_caption[0].clear(), zoo_grid_caption[1].clear();
    if (cell >= 0) {
        complain_on_open_failure = 0;
        undo_armed = 0;
        build_index_knot(zoo_grid_indices[cell], 1, nullptr);
    }
    params.cyl_rad = zoo_grid.saved_cyl_rad;
    params.vscale = zoo_grid.saved_vscale;
    undo_armed = 1;
    post_view_redisplay();
}

// Mode 8 fills the grid from the idle loop, a click stopping it; mode 11 waits for the click that
// picks a cell.
static void install_loading_callbacks() {
    idleFunc(zoo_grid_draw_next_cell);
    install_view_mouse(zoo_grid_stop_loading);
    install_view_motion(nullptr);
    install_view_display(zoo_grid_loading_display);
}

static void install_filled_callbacks() {
    idleFunc(nullptr);
    install_view_mouse(zoo_grid_mouse);
    install_view_motion(nullptr);
    install_view_display(no_op);
}

void register_zoo_grid_modes() {
    set_mode_entry(8, install_loading_callbacks);
    set_mode_entry(11, install_filled_callbacks);
}
