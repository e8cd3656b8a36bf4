// Owns the Celtic grid: the one cell array, its geometry, the built-in rectangle and ring, and the
// neighbour check. A new grid replaces the old one whole, and only once the new cells exist.
#include "celtic/celtic_grid.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "celtic/celtic_trace_state.h"
#include "celtic/celtic_services.h"
#include "core/output.h"
#include "core/module_state.h"

CelticCell* celtic_cells = nullptr;
static CelticCell* celtic_last_cell = nullptr;
CelticGridState celtic_grid;

int celtic_cell_count() { return celtic_cells && celtic_last_cell ? celtic_last_cell->index + 1 : 0; }

// The centre is the mean of the corners; tertiary point k halves the way from the centre to
// corner k; the normal follows the right-hand rule on edges 0 and 3 (out of +z for the built-in grids).
void update_cell_geometry(CelticCell* c) {
    Vec3 sum = {0, 0, 0};
    for (int k = 0; k < 4; k++) add_vector(&sum, &sum, &c->corner[k]);
    mult_vector(&c->centre, &sum, 0.25);
    for (int k = 0; k < 4; k++) {
        const Vec3& a = c->corner[k];
        const Vec3& b = c->corner[(k + 1) % 4];
        c->edge_mid[k] = {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
        c->tert[k] = {(c->centre.x + a.x) * 0.5, (c->centre.y + a.y) * 0.5, (c->centre.z + a.z) * 0.5};
    }
    Vec3 e0, e3, n;
    subtract_vectors(&e0, &c->corner[1], &c->corner[0]);
    subtract_vectors(&e3, &c->corner[3], &c->corner[0]);
    c->size = (vector_length(&e0) + vector_length(&e3)) / 10.0;
    cross_product(&n, &e0, &e3);
    double len = vector_length(&n);
    c->normal = len > 0 ? Vec3{n.x / len, n.y / len, n.z / len} : Vec3{0, 0, 0};
}

CelticCell* allocate_celtic_cells(long long n) {
    if (n < 1 || n > kMaxCelticCells) {
        report_message("!Can't get memory!");
        return nullptr;
    }
    void* block = std::calloc(static_cast<size_t>(n), sizeof(CelticCell));
    if (!block) report_message("!Can't get memory!");
    return static_cast<CelticCell*>(block);
}

void link_cell_list(CelticCell* cells, int n) {
    for (int i = 0; i < n; i++) {
        cells[i].index = i;
        cells[i].prev = i > 0 ? &cells[i - 1] : nullptr;
        cells[i].next = i + 1 < n ? &cells[i + 1] : nullptr;
    }
}

static unsigned long celtic_installs = 0;

unsigned long celtic_cell_installs() { return celtic_installs; }

void install_celtic_cells(CelticCell* cells, int n) {
    celtic_installs++;
    // The tracer's position and the crossing records point into the old cells: they go with them.
    forget_traced_cells();
    std::free(celtic_cells);
    celtic_cells = cells;
    celtic_last_cell = n > 0 ? &cells[n - 1] : nullptr;
    celtic_grid.hovered_cell = nullptr;
    celtic_grid.primary_hover = 0;
    celtic_grid.secondary_hover = 0;
}

// Rectangle: 2 x 2 cells, x from -ncols to ncols, y from -nrows to nrows, row 0 at the top.
// Ring r spans radii inner + inc (nrows - 1 - r) .. + inc (ring 0 outermost); cell c spans the
// angles -pi/2 - c s down to -pi/2 - (c+1) s with s = 2 pi / ncols. Columns wrap only on the ring.
int create_grid(int ncols, int nrows, uint32_t shape, int nargs, double inner_radius, double radial_increment) {
    if (nargs < 3) nrows = ncols;
    if (ncols < 1 || nrows < 1 || (shape == kTagCirc && ncols < 3)) {
        report_message("!bad value for parameter");
        return 0;
    }
    long long n = static_cast<long long>(ncols) * nrows;
    CelticCell* cells = allocate_celtic_cells(n);
    if (!cells) return 0;
    install_celtic_cells(cells, static_cast<int>(n));
    celtic_settings.grid_in_use = 1;
    celtic_grid.grid_rows = nrows;
    celtic_grid.grid_cols = ncols;
    celtic_grid.grid_shape = shape;
    // With no inner radius ever given the stored one is 0: the inner ring's cells would have two
    // corners at the centre, no area and no normal, and their paths would meet there. The
    // caller's default is taken then; a 0 given on purpose stays (and a copy is refused).
    if (nargs >= 4 || (shape == kTagCirc && celtic_grid.inner_radius <= 0 && inner_radius > 0))
        celtic_grid.inner_radius = inner_radius;
    if (nargs == 5 && radial_increment > 0) celtic_settings.radial_increment = radial_increment;
    celtic_grid.grid_type = shape == kTagCirc ? kTagCircGrid : kTagRectGrid;
    reset_point_serial();
    link_cell_list(cells, static_cast<int>(n));
    const bool ring = shape == kTagCirc;
    const double step = 2.0 * M_PI / ncols;
    const double inc = celtic_settings.radial_increment;
    for (int r = 0; r < nrows; r++) {
        for (int c = 0; c < ncols; c++) {
            CelticCell* cell = &cells[static_cast<long long>(r) * ncols + c];
            cell->active = 1;
            cell->iden[0] = 2;
            cell->iden[1] = 3;
            cell->iden[2] = 0;
            cell->iden[3] = 1;
            if (ring) {
                double r_in = celtic_grid.inner_radius + inc * (nrows - 1 - r), r_out = r_in + inc;
                double a0 = -M_PI / 2 - c * step, a1 = a0 - step;
                cell->corner[0] = {r_in * std::cos(a0), r_in * std::sin(a0), 0};
                cell->corner[1] = {r_in * std::cos(a1), r_in * std::sin(a1), 0};
                cell->corner[2] = {r_out * std::cos(a1), r_out * std::sin(a1), 0};
                cell->corner[3] = {r_out * std::cos(a0), r_out * std::sin(a0), 0};
            } else {
                double x0 = -ncols + 2.0 * c, x1 = x0 + 2, y0 = nrows - 2.0 * (r + 1), y1 = y0 + 2;
                cell->corner[0] = {x0, y0, 0};
                cell->corner[1] = {x1, y0, 0};
                cell->corner[2] = {x1, y1, 0};
                cell->corner[3] = {x0, y1, 0};
            }
            auto at = [&](int rr, int cc) { return &cells[static_cast<long long>(rr) * ncols + cc]; };
            if (r + 1 < nrows) cell->neighbour[0] = at(r + 1, c);
            if (r > 0) cell->neighbour[2] = at(r - 1, c);
            if (c + 1 < ncols) cell->neighbour[1] = at(r, c + 1);
            else if (ring) cell->neighbour[1] = at(r, 0);
            if (c > 0) cell->neighbour[3] = at(r, c - 1);
            else if (ring) cell->neighbour[3] = at(r, ncols - 1);
            update_cell_geometry(cell);
        }
    }
    check_neighbours(celtic_cells);
    return 1;
}

// Round corner k one way: A, the cell that neighbour k has across the edge that starts at our
// corner k; the other way: B, the cell that neighbour k-1 has across the edge that ends there.
bool check_neighbours(CelticCell* first) {
    for (CelticCell* c = first; c; c = c->next) {
        for (int k = 0; k < 4; k++) {
            CelticCell* nk = c->neighbour[k];
            CelticCell* nm = c->neighbour[(k + 3) % 4];
            if (!nk || !nm) continue;
            int ia = c->iden[k], ib = c->iden[(k + 3) % 4];
            if (ia < 0 || ia > 3 || ib < 0 || ib > 3) {
                report_message("!Error, inconsistent neighbour information!!");
                return false;
            }
            CelticCell* a = nk->neighbour[(ia + 1) % 4];
            CelticCell* b = nm->neighbour[(ib + 3) % 4];
            if (a != b) {
                report_message("!Error, inconsistent neighbour information!!");
                return false;
            }
            c->diagonal[k] = a;
        }
    }
    return true;
}

namespace {
const bool cells_registered = register_module_state("Celtic cells", nullptr, [] { install_celtic_cells(nullptr, 0); });
}  // namespace
