// Owns the Celtic grid's editing operations. Changes of breaklines or activity end in a rebuild
// when auto complete is on; moves of corners recompute the geometry and make the grid a mesh.
#include "celtic/celtic_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "celtic/celtic_grid.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/view_requests.h"

static CelticPatternState celtic_pattern;

void rebuild_if_auto() {
    if (celtic_settings.auto_complete) build_knot_paths(nullptr, nullptr);
}

static void recompute_all_geometry() {
    for (CelticCell* c = celtic_cells; c; c = c->next) update_cell_geometry(c);
}

// New corner j is old corner j+1, so old edge k becomes edge k-1: every neighbour's number for the
// shared edge drops by one, and the cell's own per-edge entries move down one place.
void rotate_cell_corners(CelticCell* c) {
    if (!c) return;
    Vec3 corner0 = c->corner[0];
    for (int j = 0; j < 3; j++) c->corner[j] = c->corner[j + 1];
    c->corner[3] = corner0;
    update_cell_geometry(c);
    for (int k = 0; k < 4; k++) {
        CelticCell* n = c->neighbour[k];
        int e = c->iden[k];
        if (n && e >= 0 && e < 4) n->iden[e] = static_cast<int8_t>((n->iden[e] + 3) % 4);
    }
    int8_t iden0 = c->iden[0];
    uint8_t pbreak0 = c->pbreak[0], mark0 = c->mark[0];
    CelticCell* neighbour0 = c->neighbour[0];
    for (int j = 0; j < 3; j++) {
        c->iden[j] = c->iden[j + 1];
        c->pbreak[j] = c->pbreak[j + 1];
        c->mark[j] = c->mark[j + 1];
        c->neighbour[j] = c->neighbour[j + 1];
    }
    c->iden[3] = iden0;
    c->pbreak[3] = pbreak0;
    c->mark[3] = mark0;
    c->neighbour[3] = neighbour0;
    discard_paths();
    check_neighbours(celtic_cells);
}

void rotate_random_cell() {
    int n = celtic_cell_count();
    if (n < 1) return;
    int i = static_cast<int>(rand_uniform() * n);
    if (i >= n) i = n - 1;
    print_format("rotating cell #%d\n", i);
    rotate_cell_corners(&celtic_cells[i]);
}

void mirror_grid(int axis) {
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        for (int k = 0; k < 4; k++) {
            if (axis == 0) c->corner[k].x = -c->corner[k].x;
            else c->corner[k].y = -c->corner[k].y;
        }
        update_cell_geometry(c);
    }
    rebuild_if_auto();
}

void clear_breaklines(int mask) {
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        for (int k = 0; k < 4; k++) {
            if (mask & 1) c->pbreak[k] = 0;
            if (mask & 2) c->mark[k] = 0;
        }
        if (mask & 4) c->active = 1;
    }
    request_window_redisplay(0);
    rebuild_if_auto();
}

void celtic_clear(const char* word) {
    if (match_abbrev(word, "all")) clear_breaklines(3);
    else if (match_abbrev(word, "secondary")) clear_breaklines(2);
    else if (match_abbrev(word, "primary")) clear_breaklines(1);
    else if (match_abbrev(word, "active")) clear_breaklines(4);
    else clear_breaklines(7);
}

// One draw per edge between two active cells, from each side, so the later cell in list order
// decides the edge; a breakline of one kind set on an edge clears the other kind there.
void randomize_grid(const char* word, int nparams, double p) {
    if (match_abbrev(word, "active")) {
        if (nparams < 2) p = 0.8;
        for (CelticCell* c = celtic_cells; c; c = c->next) c->active = rand_uniform() < p;
    } else if (match_abbrev(word, "secondary") || match_abbrev(word, "primary")) {
        const bool secondary = match_abbrev(word, "secondary");
        if (nparams < 2) p = 0.2;
        for (CelticCell* c = celtic_cells; c; c = c->next) {
            if (!c->active) continue;
            for (int k = 0; k < 4; k++) {
                CelticCell* n = c->neighbour[k];
                int e = c->iden[k];
                if (!n || !n->active || e < 0 || e > 3) continue;
                uint8_t* set_c = secondary ? c->mark : c->pbreak;
                uint8_t* set_n = secondary ? n->mark : n->pbreak;
                uint8_t* other_c = secondary ? c->pbreak : c->mark;
                uint8_t* other_n = secondary ? n->pbreak : n->mark;
                if (rand_uniform() < p) {
                    set_c[k] = set_n[e] = 1;
                    other_c[k] = other_n[e] = 0;
                } else {
                    set_c[k] = set_n[e] = 0;
                }
            }
        }
    }
    rebuild_if_auto();
}

void select_by_annulus(char letter, int on, double rmin, double rmax, double x, double y) {
    if (letter != 'i' && letter != 'o') {
        print_text("first argument should be `inside' or `outside'");
        return;
    }
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        double dx = c->centre.x - x, dy = c->centre.y - y, dz = c->centre.z;
        double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        bool inside = rmin < d && d < rmax;
        if (inside == (letter == 'i')) c->active = on ? 1 : 0;
    }
    rebuild_if_auto();
}

// The side of a cell is the sign of (centre - point) . direction: 'i' takes the cells on or behind
// the line, 'o' those strictly in front of it.
void select_by_line(char letter, int on, double x, double y, double dx, double dy) {
    if (letter != 'i' && letter != 'o') {
        print_text("first argument should be `pinside' or `poutside'");
        return;
    }
    if (std::fabs(dx) <= kVecTolerance && std::fabs(dy) <= kVecTolerance) {
        report_message("!direction can not be a null vector");
        return;
    }
    if (params.verbose != 0) print_format("line at (%.1f, %.1f) angle %.1f\n", x, y, std::atan2(dy, dx) * 180.0 / M_PI);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        double s = (c->centre.x - x) * dx + (c->centre.y - y) * dy;
        if ((letter == 'i') == (s <= 0)) c->active = on ? 1 : 0;
    }
    rebuild_if_auto();
}

void make_border_grid(int a, int b, int c, int n, double inner_radius) {
    int cols = n == 0 ? 12 : a;
    int rows = n == 0 ? 12 : (n == 1 ? a : b);
    if (n >= 3 && c < 0) {
        report_message("!the border's width can not be negative");
        return;
    }
    if (!create_grid(cols, rows, kTagRect, 4, n >= 4 ? inner_radius : 4.0, 0.0)) return;
    // A border wider than the grid is the whole grid.
    int w = n >= 3 ? std::min(c, std::max(rows, cols)) : 2;
    int row = 0, col = 0;
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        bool frame = row < w || col < w || row >= rows - w || col >= cols - w;
        if (!frame) cell->active = 0;
        if (++col >= celtic_grid.grid_cols) {
            col = 0;
            row++;
        }
    }
}

static int clamp_pattern_size(int v) { return v < 1 ? 1 : (v > 102 ? 102 : v); }

void celtic_active_pattern(const char* word, int i2, int i3, int n) {
    CelticPatternState& s = celtic_pattern;
    if (s.pattern_debug) {
        std::printf("%s %d %d %d\n", word, i2, i3, n);
        std::fflush(stdout);
    }
    if (std::strcmp(word, "d") == 0) {
        s.pattern_debug = 1;
        return;
    }
    if (std::strcmp(word, "new") == 0) {
        int cols = clamp_pattern_size(n >= 3 ? i2 : 5);
        int rows = n >= 4 ? clamp_pattern_size(i3) : cols;
        s.pattern_total = cols * rows;
        std::string line = format_to_string("celtic grid %d %d", cols, rows);
        execute_command_line(line.c_str());
        print_std_string(line + "\n");
        s.pattern_position = 0;
        s.pattern_cursor = 0;
        return;
    }
    if (std::strcmp(word, "update") == 0) {
        if (s.pattern_total == 0) {
            report_message("!no cells");
            return;
        }
        s.pattern_position = 0;
        s.pattern_cursor = 0;
        return;
    }
    if (std::strcmp(word, "draw") == 0) {
        build_knot_paths(nullptr, nullptr);
        return;
    }
    if ((word[0] == '.' || word[0] == 'x' || word[0] == 'O') && n == 2) {
        if (s.pattern_total == 0) {
            report_message("!no cells");
            return;
        }
        if (s.pattern_position >= s.pattern_total) return;
        const int cells = celtic_cell_count();
        for (const char* ch = word; *ch && s.pattern_cursor < cells && s.pattern_position < s.pattern_total; ch++) {
            celtic_cells[s.pattern_cursor].active = *ch != '.';
            s.pattern_cursor++;
            s.pattern_position++;
            if (s.pattern_debug) std::printf("%d ", s.pattern_position);
        }
        if (s.pattern_debug) {
            std::printf("\n");
            std::fflush(stdout);
        }
        return;
    }
    report_formatted_string("unknown option `%s'", word);
}

// A turn by t clockwise as seen from +z.
void rotate_grid(double degrees) {
    double t = degrees * M_PI / 180.0, ct = std::cos(t), st = std::sin(t);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        for (Vec3& p : c->corner) {
            double x = p.x, y = p.y;
            p.x = x * ct + y * st;
            p.y = -x * st + y * ct;
        }
    }
    recompute_all_geometry();
    celtic_grid.grid_type = kTagMesh;
}

void translate_grid(double dx, double dy) {
    for (CelticCell* c = celtic_cells; c; c = c->next)
        for (Vec3& p : c->corner) {
            p.x += dx;
            p.y += dy;
        }
    recompute_all_geometry();
    celtic_grid.grid_type = kTagMesh;
}

void scale_grid(int n, double sx, double sy, double sz) {
    if (n <= 1) sy = sz = sx;
    else if (n == 2) sz = sy;
    // A zero factor flattens every cell onto a line or the origin, and the tracer then finds only
    // degenerate crossings: refused, the grid kept. (A negative one mirrors, which is sound.)
    if (!(std::isfinite(sx) && std::isfinite(sy) && std::isfinite(sz)) || sx == 0 || sy == 0 || sz == 0) {
        report_format("!scale factors must be finite and nonzero (%g, %g, %g): the grid is left as it was", sx, sy,
                      sz);
        return;
    }
    for (CelticCell* c = celtic_cells; c; c = c->next)
        for (Vec3& p : c->corner) {
            p.x *= sx;
            p.y *= sy;
            p.z *= sz;
        }
    recompute_all_geometry();
    celtic_grid.grid_type = kTagMesh;
}

void project_grid_on_sphere(int n, double radius) {
    if (n < 1) radius = 10.0;
    // A radius of zero puts every corner at the centre; a negative one turns the design inside out.
    if (!(std::isfinite(radius) && radius > 0)) {
        report_format("!the sphere's radius must be positive (%g): the grid is left as it was", radius);
        return;
    }
    for (CelticCell* c = celtic_cells; c; c = c->next)
        for (Vec3& p : c->corner) {
            double len = vector_length(&p);
            if (len > 0) mult_vector(&p, &p, radius / len);
        }
    recompute_all_geometry();
    celtic_grid.grid_type = kTagMesh;
}

void convert_grid_to_mesh() { celtic_grid.grid_type = kTagMesh; }
