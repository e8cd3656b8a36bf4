// The Celtic design's cell grid: the cell record, its numbering conventions, the one grid of the
// program and the two built-in shapes (rectangle and ring). Every other grid arrives as the same cells.
#pragma once
#include <cstdint>

#include "core/vec.h"

struct PathPoint;

// Conventions (indices mod 4): edge k runs from corner k to corner k+1, corner k is shared by edges
// k-1 and k; across edge k lies neighbour k, which numbers the same edge iden[k] and runs it the
// other way, so the neighbour's corner iden[k] is our corner k+1 and its corner iden[k]+1 our corner k.
struct CelticCell {
    Vec3 corner[4];
    Vec3 centre;
    Vec3 edge_mid[4];
    Vec3 tert[4];             // midpoint of the centre and corner k: the paths run through these
    Vec3 normal;              // unit (corner 1 - corner 0) x (corner 3 - corner 0)
    CelticCell* neighbour[4];
    CelticCell* diagonal[4];  // across corner k, filled by check_neighbours
    CelticCell* prev;
    CelticCell* next;
    PathPoint* xing[4];       // the first strand through the middle of edge k (tracing state)
    int32_t index;
    int32_t hover_edge;
    double size;              // picking width: (|edge 0| + |edge 3|) / 10
    int8_t iden[4];
    uint8_t visits[4];        // passes of the tracer through tertiary point k (tracing state)
    uint8_t used[4][6];       // moves that may no longer start at tertiary point k (tracing state)
    uint8_t mark[4];          // secondary breakline through the middle of edge k
    uint8_t pbreak[4];        // primary breakline along edge k
    uint8_t active;
};

// Four characters as one 32-bit word, the first character in the most significant byte.
constexpr uint32_t celtic_tag(const char (&s)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}
constexpr uint32_t kTagRect = celtic_tag("RECT");
constexpr uint32_t kTagCirc = celtic_tag("CIRC");
constexpr uint32_t kTagRectGrid = celtic_tag("grid");
constexpr uint32_t kTagCircGrid = celtic_tag("Grid");
constexpr uint32_t kTagAffineGrid = celtic_tag("AGrd");
constexpr uint32_t kTagMesh = celtic_tag("Mesh");

// The most cells one grid may hold; larger requests are refused before any memory is asked for.
constexpr long long kMaxCelticCells = 1LL << 22;

// The one grid of the program (no grid: celtic_cells null).
struct CelticGridState {
    uint32_t grid_type = kTagCircGrid;
    int32_t grid_rows = 0, grid_cols = 0;
    uint32_t grid_shape = 0;
    double inner_radius = 0.0;
    double affine[6] = {1, 0, 0, 0, 1, 0};  // kept with "AGrd" grids, applied to nothing
    CelticCell* hovered_cell = nullptr;
    int primary_hover = 0, secondary_hover = 0;
};
extern CelticCell* celtic_cells;
extern CelticGridState celtic_grid;

// Number of cells of the current grid (0 without one).
int celtic_cell_count();

void update_cell_geometry(CelticCell* cell);

// Builds a "RECT" or "CIRC" grid in place of the current one; 1 on success, 0 after a report (the
// old grid then stays). nargs counts as the grid sub-command's words: below 3 the grid is square,
// from 4 on the inner radius is stored, at exactly 5 a positive radial increment too.
int create_grid(int ncols, int nrows, uint32_t shape, int nargs, double inner_radius, double radial_increment);

// Zero-filled cells for a grid of n (1 <= n <= kMaxCelticCells), or null after "!Can't get memory!".
CelticCell* allocate_celtic_cells(long long n);
// Makes cells (n of them, list links already set) the grid in place of the old one, which is freed;
// clears the hover state and every tracing reference into the old cells.
void install_celtic_cells(CelticCell* cells, int n);
// How many times cells were installed: a changed count tells a new grid even at a reused address.
unsigned long celtic_cell_installs();
// Links prev/next in array order and numbers the cells.
void link_cell_list(CelticCell* cells, int n);

// Fills the diagonal cells and checks that the two ways round each corner meet the same cell;
// false after "!Error, inconsistent neighbour information!!" (later cells keep their old diagonals).
bool check_neighbours(CelticCell* first);
