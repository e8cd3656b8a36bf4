// The knot's segments marked into a cubic byte grid, and the grid's column sums as a picture: one
// module shared by the voxel and MRC volume writers and by the cubic lattice's walks.
#pragma once
#include <cstdint>

// Largest grid edge whose dim^3 cells (and the byte offsets into them) fit in 63 bits.
constexpr long long kMaxVoxelGridEdge = 2097151;

// Bytes of a dim^3 grid, or -1 when dim is below 1 or beyond kMaxVoxelGridEdge.
long long voxel_grid_bytes(long long dim);

// Marks the grid (dim^3 bytes, cell (x, y, z) at x + dim (y + dim z)) with the knot's segments.
// Each segment b -> next(b) is sampled `steps` times at `scale` times its world coordinates,
// the origin at cell (dim/2, dim/2, dim/2); a sample's cell (rounded half away from zero, each
// coordinate clamped to 2 .. dim - 3) gets a cube of side 2r + 1 set to `value`, the part of the
// cube inside the grid. A sample in the cell marked just before is skipped. Nothing happens for
// r < 0, steps < 1 or a knot without components.
void rasterise_knot_segments(unsigned char* grid, int dim, int steps, int r, unsigned char value, double scale);

// For every column (x, y): S = the sum of its dim bytes along z; slice 0 gets
// round(scale S / dim), clamped to 0 .. 255.
void project_voxel_slices(unsigned char* grid, int dim, double scale);
