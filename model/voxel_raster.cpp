// Rasterising the knot into a voxel grid and projecting the grid along z. No output and no
// allocation in the marking loop: each cube row is one byte fill.
#include "model/voxel_raster.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "model/knot_arrays.h"

long long voxel_grid_bytes(long long dim) {
    if (dim < 1 || dim > kMaxVoxelGridEdge) return -1;
    return dim * dim * dim;
}

// A sample coordinate as a cell index: rounded half away from zero, then clamped into the
// allowed band (2 .. dim - 3; on grids too small for that band, the grid itself). Clamping in
// real arithmetic first keeps far-away or non-finite samples from overflowing the conversion.
static inline long long sample_cell(double v, long long h, long long lo, long long hi) {
    double c = (v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)) + static_cast<double>(h);
    if (!(c >= static_cast<double>(lo))) return lo;  // also NaN
    if (c > static_cast<double>(hi)) return hi;
    return static_cast<long long>(c);
}

void rasterise_knot_segments(unsigned char* grid, int dim, int steps, int r, unsigned char value, double scale) {
    if (!grid || dim < 1 || knot.component_count < 1 || steps < 1 || r < 0) return;
    const long long n = dim;
    const long long h = n / 2;
    long long lo = 2, hi = n - 3;
    if (hi < lo) {
        lo = 0;
        hi = n - 1;
    }
    // A cube wider than the grid touches every cell anyway.
    const long long rr = r < n ? r : n;
    long long last_x = -1, last_y = -1, last_z = -1;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        const int end = rec.closed ? rec.last_bead : rec.last_bead - 1;
        for (int b = rec.first_bead; b <= end; b++) {
            const Vec3& a = knot.bead_positions[b];
            const Vec3& e = knot.bead_positions[knot.next_bead[b]];
            double px = scale * a.x, py = scale * a.y, pz = scale * a.z;
            const double dx = (scale * e.x - px) / steps, dy = (scale * e.y - py) / steps,
                         dz = (scale * e.z - pz) / steps;
            for (int t = 0; t < steps; t++, px += dx, py += dy, pz += dz) {
                const long long cx = sample_cell(px, h, lo, hi), cy = sample_cell(py, h, lo, hi),
                                cz = sample_cell(pz, h, lo, hi);
                if (cx == last_x && cy == last_y && cz == last_z) continue;
                last_x = cx, last_y = cy, last_z = cz;
                const long long x0 = cx - rr < 0 ? 0 : cx - rr, x1 = cx + rr >= n ? n - 1 : cx + rr;
                const long long y0 = cy - rr < 0 ? 0 : cy - rr, y1 = cy + rr >= n ? n - 1 : cy + rr;
                const long long z0 = cz - rr < 0 ? 0 : cz - rr, z1 = cz + rr >= n ? n - 1 : cz + rr;
                const size_t row = static_cast<size_t>(x1 - x0 + 1);
                for (long long z = z0; z <= z1; z++)
                    for (long long y = y0; y <= y1; y++)
                        std::memset(grid + x0 + n * (y + n * z), value, row);
            }
        }
    }
}

void project_voxel_slices(unsigned char* grid, int dim, double scale) {
    if (!grid || dim < 1) return;
    const size_t n = static_cast<size_t>(dim), plane = n * n;
    std::vector<unsigned long long> sums(plane, 0);
    for (size_t z = 0; z < n; z++) {
        const unsigned char* slice = grid + z * plane;
        for (size_t k = 0; k < plane; k++) sums[k] += slice[k];
    }
    for (size_t k = 0; k < plane; k++) {
        double v = scale * static_cast<double>(sums[k]) / static_cast<double>(dim);
        double rounded = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
        if (!(rounded >= 0)) rounded = 0;  // also NaN
        if (rounded > 255) rounded = 255;
        grid[k] = static_cast<unsigned char>(rounded);
    }
}
