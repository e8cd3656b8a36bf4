// Owns the Celtic view's mouse and key callbacks and their held-key state; a primary and a
// secondary breakline never share an edge, because each is only placed where the other is absent.
#include "celtic/celtic_interaction.h"

#include <GL/freeglut.h>

#include "celtic/celtic_callbacks.h"
#include "celtic/celtic_copy.h"
#include "celtic/celtic_edit.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "celtic/celtic_view.h"
#include "celtic/celtic_view_hooks.h"
#include "celtic/celtic_view_settings.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/vec.h"
#include "core/view_requests.h"

CelticInteraction celtic_interaction;

namespace {

double distance(const Vec3& a, const Vec3& b) {
    Vec3 d;
    subtract_vectors(&d, &b, &a);
    return vector_length(&d);
}

// The tracing keys show the centrelines (or, for r, the interlace) over the grids and breaklines.
void show_paths_only(int path_bit) {
    celtic_view.show_flags = path_bit | (celtic_view.show_flags & 15);
}

void pick_edge(const Vec3& p) {
    const int shown = celtic_view.show_flags;
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        for (int k = 0; k < 4; k++) {
            if ((shown & CELTIC_SHOW_PRIMARY) &&
                point_in_segment_band(&c->corner[k], &c->corner[(k + 1) % 4], &p, c->size)) {
                celtic_grid.hovered_cell = c;
                c->hover_edge = k;
                celtic_grid.primary_hover = 1;
                return;
            }
            if ((shown & CELTIC_SHOW_SECONDARY) && point_in_segment_band(&c->centre, &c->edge_mid[k], &p, c->size)) {
                celtic_grid.hovered_cell = c;
                c->hover_edge = k;
                celtic_grid.secondary_hover = 1;
                return;
            }
        }
    }
}

// A cell is under the pointer inside the band along its middle from edge midpoint 0 to 2, as wide
// as the distance from midpoint 1 to 3; the last such cell in the list wins.
void pick_cell(const Vec3& p) {
    for (CelticCell* c = celtic_cells; c; c = c->next)
        if (point_in_segment_band(&c->edge_mid[0], &c->edge_mid[2], &p, 0.5 * distance(c->edge_mid[1], c->edge_mid[3])))
            celtic_grid.hovered_cell = c;
    CelticCell* h = celtic_grid.hovered_cell;
    if (h && celtic_interaction.debug_hover && h->index != celtic_interaction.last_printed_cell) {
        print_format("index: %d mark:%d %d %d %d  pbreak %d %d %d %d\n", h->index, h->mark[0], h->mark[1], h->mark[2],
                     h->mark[3], h->pbreak[0], h->pbreak[1], h->pbreak[2], h->pbreak[3]);
        celtic_interaction.last_printed_cell = h->index;
    }
}

// The left press: a secondary breakline where no primary one lies, else a primary one where no
// secondary one lies, else (picking whole cells) the cell's activity. Both sides of the edge change.
void left_press() {
    CelticCell* h = celtic_grid.hovered_cell;
    if (!h) return;
    const int e = h->hover_edge;
    if (e < 0 || e > 3) return;
    CelticCell* n = h->neighbour[e];
    const int ne = h->iden[e];
    const bool n_edge = n && ne >= 0 && ne <= 3;
    bool changed = false;
    if (celtic_grid.secondary_hover && n_edge && !h->pbreak[e]) {
        h->mark[e] = !h->mark[e];
        n->mark[ne] = !n->mark[ne];
        changed = true;
    } else if (celtic_grid.primary_hover && !h->mark[e]) {
        h->pbreak[e] = !h->pbreak[e];
        if (n_edge) n->pbreak[ne] = !n->pbreak[ne];
        changed = true;
    } else if (celtic_interaction.select_cells_mode) {
        h->active = !h->active;
        changed = true;
    }
    if (changed) rebuild_if_auto();
}

void set_idle(void (*step)()) {
    if (celtic_view_hooks().set_idle_callback) celtic_view_hooks().set_idle_callback(step);
}

}  // namespace

void celtic_passive_motion_function(int x, int y) {
    int w, h;
    celtic_view_size(&w, &h);
    const Vec3 p = celtic_window_to_design(x, h - y);
    celtic_grid.primary_hover = 0;
    celtic_grid.secondary_hover = 0;
    celtic_grid.hovered_cell = nullptr;
    if (celtic_interaction.select_cells_mode) pick_cell(p);
    else pick_edge(p);
    request_view_redisplay();
}

void celtic_mouse_function(int button, int state, int x, int y) {
    if (celtic_options.celtic_debug) {
        // The press as the untranslated view sees it: window y runs down, design y up.
        Vec3 loc = celtic_window_to_design(x, y);
        loc.y = -loc.y;
        print_labelled_vector("loc ", &loc);
        print_text("\n");
    }
    if (button != GLUT_LEFT_BUTTON) {
        celtic_interaction.button_held = state == GLUT_DOWN;
        if (celtic_view_hooks().view_mouse) celtic_view_hooks().view_mouse(button, state, x, y);
        return;
    }
    if (state == GLUT_UP) {
        celtic_grid.secondary_hover = 0;
        return;
    }
    left_press();
    request_view_redisplay();
}

void celtic_motion_function(int x, int y) {
    if (celtic_interaction.button_held && celtic_view_hooks().view_mouse_motion)
        celtic_view_hooks().view_mouse_motion(x, y);
}

void celtic_keyboard_function(unsigned char key, int, int) {
    const int flags_before = celtic_view.show_flags;
    switch (key) {
        case 'D': convert_grid_to_mesh(); break;
        case 'I': celtic_view.show_cell_numbers = !celtic_view.show_cell_numbers; break;
        case 'K': celtic_copy_to_arena(); break;
        case 'R':
            celtic_settings.auto_complete = !celtic_settings.auto_complete;
            request_window_redisplay(1);
            print_text(celtic_settings.auto_complete ? "Auto complete turned on.\n" : "Auto complete turned off.\n");
            break;
        case 'a': celtic_interaction.select_cells_mode = 1; break;
        case 'i':
            celtic_interaction.debug_hover = 1;
            celtic_interaction.select_cells_mode = 1;
            break;
        case 'c': clear_breaklines(7); break;
        case 'd': discard_paths(); break;
        case 'k':
            celtic_trace.trace_verbose = 1;
            trace_step();
            show_paths_only(CELTIC_SHOW_CENTRELINE);
            break;
        case 'n':
            start_new_path(true);
            show_paths_only(CELTIC_SHOW_CENTRELINE);
            break;
        case 'p': {
            CelticPath* last = celtic_paths;
            while (last && last->next) last = last->next;
            if (last) list_path(last);
            break;
        }
        case 'r':
            build_knot_paths(nullptr, nullptr);
            show_paths_only(CELTIC_SHOW_INTERLACE);
            break;
        case 't':
            celtic_trace.trace_verbose = 0;
            set_idle(trace_idle_step);
            show_paths_only(CELTIC_SHOW_CENTRELINE);
            break;
        case 'x': mirror_grid(0); break;
        case 'y': mirror_grid(1); break;
        case 'z': rotate_random_cell(); break;
        default: break;
    }
    request_view_redisplay();
    if (celtic_view.show_flags != flags_before) request_window_redisplay(1);
}

// Escape ends the program on its release: the designer's "exit force".
void celtic_keyboard_up_function(unsigned char key, int, int) {
    celtic_interaction.debug_hover = 0;
    if (key == 'i' || key == 'a') celtic_interaction.select_cells_mode = 0;
    if (key == 27) execute_command_line("exit force");
}

void trace_idle_step() {
    if (!trace_step()) set_idle(nullptr);
    else request_view_redisplay();
}

// The pointer's window position of design point (X, Y), through the view's own translation and
// scale, so that the click lands on the point however the view was moved.
void celtic_click(double X, double Y) {
    int w, h;
    celtic_view_size(&w, &h);
    const Vec3 at = celtic_design_to_window(X, Y);
    const int x = static_cast<int>(at.x), y = static_cast<int>(h - at.y);
    celtic_passive_motion_function(x, y);
    celtic_mouse_function(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    celtic_mouse_function(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
}
