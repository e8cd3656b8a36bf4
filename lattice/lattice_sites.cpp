// Owns the site operations on the occupancy bytes and the display settings of the sites; moves
// treat every site holding 1 as blocked, so what is written here confines the knot.
#include "lattice/lattice_sites.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Edits, counts and checks an array that holds one byte per lattice site. Boxes, balls, walls and
// the display box are given in knot coordinates and become array indices by adding engine->offset,
// while edge starts are used as indices as they stand. Whole-array passes take their size from the
// global clk_lattice, so the engine's array must match those dimensions; knot passes walk the
// component chains instead. A moving wall runs from the knot's bounding box to a plane, which is
// then filled as a box one site thick. Without an engine or its array, nothing is written to the
// lattice.
ClkSiteDisplay clk_site_display = {{-30, -30, -30}, {30, 30, 30}};

namespace {

// x runs fastest, then y, then z: with nx = 10 and nxy = 100, site (3, 2, 1) is byte 3 + 20 + 100
// = 123. The casts come before the products, so a large lattice does not overflow int. Nothing is
// range-checked here; callers must clip first.
inline size_t site_of(int x, int y, int z) {
    return static_cast<size_t>(x) + static_cast<size_t>(clk_lattice.nx) * static_cast<size_t>(y) +
           static_cast<size_t>(clk_lattice.nxy) * static_cast<size_t>(z);
}
inline IVec3 plus(const IVec3& a, const IVec3& b) { return IVec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline IVec3 minus(const IVec3& a, const IVec3& b) { return IVec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
// Returns a reference, so the wall code can overwrite one axis of a corner as well as read it.
inline int& coord(IVec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
inline size_t site_count() { return static_cast<size_t>(clk_lattice.nxyz); }

// Calls visit(site) for the knot's own sites: the start of every edge in use and the end site of
// every open chain.
template <class F>
void for_each_knot_site(const ClkEngine* engine, F visit) {
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        // edge_count ends the walk, so a chain whose links run in a ring is passed once; the test
        // of e covers links that stop earlier.
        for (int i = 0; i < c->edge_count && e; i++, e = e->next) visit(e->start);
        // Starts alone miss the far end of an open chain: 3 edges touch 4 sites, and the fourth is
        // the last start plus its increment.
        if ((c->flags & kClkOpenChain) && c->last) visit(plus(c->last->start, c->last->increment));
    }
}

inline bool in_lattice(const IVec3& p) { return clk_site_in_lattice(p); }


}  // namespace

// Corners in knot coordinates, shifted by the offset and clipped per axis to 0 .. n-1.
static void clk_set_box_sites(ClkEngine* engine, unsigned char value, const IVec3& lo, const IVec3& hi) {
    if (!engine || !engine->occupancy) return;
    const int n[3] = {clk_lattice.nx, clk_lattice.ny, clk_lattice.nz};
    // Offsets and user numbers may be large: shift in 64 bits before clipping.
    auto shift_clip = [&](int v, int off, int axis) {
        long long s = static_cast<long long>(v) + off;
        // With n = 100 and an offset of 50, a box side from -60 to 10 becomes -10 to 60 and is
        // clipped to 0 to 60.
        if (s < 0) return 0;
        if (s > n[axis] - 1) return n[axis] - 1;
        return static_cast<int>(s);
    };
    int x0 = shift_clip(lo.x, engine->offset.x, 0), x1 = shift_clip(hi.x, engine->offset.x, 0);
    int y0 = shift_clip(lo.y, engine->offset.y, 1), y1 = shift_clip(hi.y, engine->offset.y, 1);
    int z0 = shift_clip(lo.z, engine->offset.z, 2), z1 = shift_clip(hi.z, engine->offset.z, 2);
    // Reversed x corners must stop here, because a negative length passed to memset would turn
    // into a huge size. Reversed y or z corners need no test, as their loops then make no pass.
    if (x0 > x1) return;
    for (int z = z0; z <= z1; z++)
        for (int y = y0; y <= y1; y++) std::memset(engine->occupancy + site_of(x0, y, z), value, x1 - x0 + 1);
}

void clk_fill_box(ClkEngine* engine, const IVec3& lo, const IVec3& hi) { clk_set_box_sites(engine, 1, lo, hi); }
void clk_clear_box(ClkEngine* engine, const IVec3& lo, const IVec3& hi) { clk_set_box_sites(engine, 0, lo, hi); }

void clk_invert_sites(ClkEngine* engine) {
    if (!engine || !engine->occupancy) return;
    unsigned char* o = engine->occupancy;
    const size_t total = site_count();
    // Only 1 counts as occupied, so a byte with any other value becomes 1, not just 0.
    for (size_t i = 0; i < total; i++) o[i] = o[i] == 1 ? 0 : 1;
}

// One layer of growth: interior sites holding 1 mark their six neighbours holding 0 with 2, then
// every 2 becomes 1, so a site grown in this pass does not grow again.
void clk_dilate_sites(ClkEngine* engine) {
    if (!engine || !engine->occupancy) return;
    unsigned char* o = engine->occupancy;
    const int nx = clk_lattice.nx, ny = clk_lattice.ny, nz = clk_lattice.nz;
    const std::ptrdiff_t dx = 1, dy = nx, dz = clk_lattice.nxy;
    // The outermost layer is left out so that all six neighbour accesses stay inside the array. A
    // 1 on that layer therefore does not grow, though it can be reached by growth from inside.
    for (int z = 1; z <= nz - 2; z++)
        for (int y = 1; y <= ny - 2; y++) {
            unsigned char* row = o + site_of(0, y, z);
            for (int x = 1; x <= nx - 2; x++) {
                if (row[x] != 1) continue;
                unsigned char* s = row + x;
                if (s[dy] == 0) s[dy] = 2;    // North
                if (s[dx] == 0) s[dx] = 2;    // East
                if (s[-dx] == 0) s[-dx] = 2;  // West
                if (s[-dy] == 0) s[-dy] = 2;  // South
                if (s[dz] == 0) s[dz] = 2;    // Up
                if (s[-dz] == 0) s[-dz] = 2;  // Down
            }
        }
    // This pass covers the border too, since marks may have been put there. No 2 may remain: the
    // move code and the counts here look for 1.
    const size_t total = site_count();
    for (size_t i = 0; i < total; i++)
        if (o[i] == 2) o[i] = 1;
}

// A wall follows the knot outward and never comes closer to the origin than limit: upper-case
// axes put the plane at the knot's extreme coordinate, lower-case one site beyond it.
int clk_move_wall(ClkEngine* engine, const char* word, int limit, ClkWallRecord* walls, int* moved) {
    // Only the first two characters are read; whatever follows them is ignored.
    if (!word || (word[0] != '-' && word[0] != '+') || !word[1]) return 0;
    const int positive = word[0] == '+';
    const char letter = word[1];
    int axis;
    bool beyond;
    if (letter >= 'X' && letter <= 'Z') {
        axis = letter - 'X';
        beyond = false;
    } else if (letter >= 'x' && letter <= 'z') {
        axis = letter - 'x';
        beyond = true;
    } else {
        return 0;
    }
    // The word is judged before the engine is looked at, so a valid word answers 1 even with no
    // engine and an unknown one still answers 0.
    if (!engine) return 1;
    IVec3 kmin, kmax;
    clk_bounding_box(&kmin, &kmax, engine);
    int extreme = positive ? coord(kmax, axis) : coord(kmin, axis);
    IVec3 lo{2 - clk_lattice.nx / 2, 2 - clk_lattice.ny / 2, 2 - clk_lattice.nz / 2};
    IVec3 hi{clk_lattice.nx / 2 - 2, clk_lattice.ny / 2 - 2, clk_lattice.nz / 2 - 2};
    int plane = beyond ? (positive ? extreme + 1 : extreme - 1) : extreme;
    // Giving both corners the same value on this axis makes the box one site thick, while the
    // other two axes keep their full span.
    coord(lo, axis) = plane;
    coord(hi, axis) = plane;
    // The result is still 1, because the word was known, but neither the record nor the lattice
    // changes. For "+x" with the knot's largest x at 10, the plane is 11, and a limit of 12 stops
    // it here.
    if (std::abs(plane) < limit) return 1;
    if (beyond && walls) {
        // Sides 0 to 2 are -x, -y, -z and 3 to 5 are +x, +y, +z. A new plane for "+x" is stored in
        // slot 3 and reported as 4, leaving 0 free to mean that no wall moved.
        int side = axis + (positive ? 3 : 0);
        if (walls->plane[side] != plane) {
            if (moved) *moved = side + 1;
            walls->plane[side] = plane;
        }
    }
    // The fill is repeated even when the plane has not changed, which restores sites cleared
    // since. Planes filled earlier are not cleared, so they stay blocked.
    clk_fill_box(engine, lo, hi);
    return 1;
}

void fill_lattice_sphere(ClkEngine* engine, unsigned char value, char* text, double radius, double cx, double cy,
                         double cz) {
    // The announcement is written before any check, so the caller gets it even when no site is
    // changed.
    if (text)
        std::snprintf(text, 160, "%s lattice with sphere of radius %.2f centered at (%.2f, %.2f, %.2f)\n",
                      value == 1 ? "filling" : "clearing", radius, cx, cy, cz);
    if (!engine || !engine->occupancy) return;
    const double x0 = cx + engine->offset.x, y0 = cy + engine->offset.y, z0 = cz + engine->offset.z;
    const double r2 = radius * radius;
    // Only the slab of z (and rows of y) the ball can reach is walked.
    auto range = [](double c, double r, int n, int* lo, int* hi) {
        // Limits are clamped as doubles before the cast, so huge values cannot overflow int. The
        // border layer stays untouched. With n = 100, centre 50 and radius 2.5 give 47 to 53;
        // centre -10 and radius 3 give 1 to 0, an empty range.
        double a = std::floor(c - r), b = std::ceil(c + r);
        *lo = a < 1 ? 1 : (a > n - 2 ? n - 1 : static_cast<int>(a));
        *hi = b > n - 2 ? n - 2 : (b < 1 ? 0 : static_cast<int>(b));
    };
    // Written as !(radius > 0) so that NaN is refused too. A NaN centre would fail each comparison
    // in range and reach the cast to int.
    if (!(radius > 0) || !std::isfinite(radius + x0 + y0 + z0)) return;
    int xl, xh, yl, yh, zl, zh;
    range(x0, radius, clk_lattice.nx, &xl, &xh);
    range(y0, radius, clk_lattice.ny, &yl, &yh);
    range(z0, radius, clk_lattice.nz, &zl, &zh);
    for (int z = zl; z <= zh; z++)
        for (int y = yl; y <= yh; y++) {
            double dyz = (y - y0) * (y - y0) + (z - z0) * (z - z0);
            // Such a row lies wholly outside the ball, whatever x is.
            if (dyz >= r2) continue;
            unsigned char* row = engine->occupancy + site_of(0, y, z);
            // The comparison is strict, so sites exactly on the surface are left alone: radius 1
            // around a lattice site changes that site only.
            for (int x = xl; x <= xh; x++)
                if ((x - x0) * (x - x0) + dyz < r2) row[x] = value;
        }
}

int clk_count_occupied_sites(const ClkEngine* engine) {
    if (!engine || !engine->occupancy) return 0;
    const unsigned char* o = engine->occupancy;
    const size_t total = site_count();
    size_t count = 0;
    for (size_t i = 0; i < total; i++) count += o[i] == 1;
    return static_cast<int>(count);
}

int clk_count_knot_sites(const ClkEngine* engine, unsigned char value) {
    if (!engine || !engine->occupancy) return 0;
    int count = 0;
    for_each_knot_site(engine, [&](const IVec3& p) {
        // Edge starts already are array indices, so no offset is added; sites outside the lattice
        // are skipped, not counted.
        if (in_lattice(p) && engine->occupancy[clk_site_index(p)] == value) count++;
    });
    return count;
}

void clk_set_knot_sites(ClkEngine* engine, unsigned char value) {
    if (!engine || !engine->occupancy) return;
    for_each_knot_site(engine, [&](const IVec3& p) {
        if (in_lattice(p)) engine->occupancy[clk_site_index(p)] = value;
    });
}

void clk_mark_knot_sites(ClkEngine* engine) { clk_set_knot_sites(engine, 1); }

// The site a 0 move of e would take: e.start + e.next.increment, for every edge turning a corner.
void clk_set_flip_sites(ClkEngine* engine, unsigned char value) {
    if (!engine || !engine->occupancy) return;
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count && e; i++, e = e->next) {
            // The last edge of an open chain has no successor and so no corner.
            if (!e->next) continue;
            const IVec3& a = e->increment;
            const IVec3& b = e->next->increment;
            // Increments are unit steps along an axis, so the dot product is 0 only at a corner;
            // going straight on gives 1 and doubling back gives -1.
            if (a.x * b.x + a.y * b.y + a.z * b.z != 0) continue;
            // From (5, 5, 5), a step in x followed by one in y passes (6, 5, 5) and ends at (6, 6,
            // 5); the free corner of that square is (5, 6, 5). The byte there is overwritten
            // whatever it held.
            IVec3 p = plus(e->start, b);
            if (in_lattice(p)) engine->occupancy[clk_site_index(p)] = value;
        }
    }
}

// Clears the knot's sites (each must have been occupied), then requires the whole lattice to be
// empty; on failure (a knot site found empty, or a site left over) the knot's sites are marked
// again, on success they are left cleared.
int clk_check_lattice(ClkEngine* engine) {
    if (!engine || !engine->occupancy) return 0;
    unsigned char* o = engine->occupancy;
    int occupied = 0, empty = 0;
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        std::printf("checking lattice ... ");
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count && e; i++, e = e->next) {
            if (!in_lattice(e->start)) {
                std::printf("\n\nlattice location %d %d %d for edge with ID %d is not OCCUPIED!\n", e->start.x,
                            e->start.y, e->start.z, e->id);
                empty++;
                continue;
            }
            unsigned char& s = o[clk_site_index(e->start)];
            if (s == 1) {
                occupied++;
            } else {
                std::printf("\n\nlattice location %d %d %d for edge with ID %d is not OCCUPIED!\n", e->start.x,
                            e->start.y, e->start.z, e->id);
                empty++;
            }
            s = 0;
        }
        // An open chain's end is a site of the chain as its edges' starts are: one off the lattice
        // or not marked is a disagreement too.
        if ((c->flags & kClkOpenChain) && c->last) {
            IVec3 end = plus(c->last->start, c->last->increment);
            if (!in_lattice(end) || o[clk_site_index(end)] != 1) {
                std::printf("\n\nlattice location %d %d %d for edge with ID %d is not OCCUPIED!\n", end.x, end.y,
                            end.z, c->last->id);
                empty++;
            }
            if (in_lattice(end)) o[clk_site_index(end)] = 0;
        }
    }
    std::printf("\n\nfound %d OCCUPIED, %d EMPTY\n\n", occupied, empty);
    std::printf("\n\nchecking entire lattice to see if it's EMPTY\n\n");
    for (int x = 0; x < clk_lattice.nx; x++)
        for (int y = 0; y < clk_lattice.ny; y++)
            for (int z = 0; z < clk_lattice.nz; z++)
                if (o[site_of(x, y, z)] != 0) {
                    std::printf("\n\nlattice location %d %d %d is not EMPTY as it should be!\n\n", x, y, z);
                    std::fflush(stdout);
                    clk_mark_knot_sites(engine);
                    return 0;
                }
    // A knot site that was not occupied is a disagreement even when the lattice ends up empty:
    // the engine would have stepped as if that site were free.
    if (empty > 0) {
        std::fflush(stdout);
        clk_mark_knot_sites(engine);
        return 0;
    }
    std::printf("lattice checks out!\n");
    std::fflush(stdout);
    return 1;
}

int clk_visit_sites_in_state(const ClkEngine* engine, unsigned char value, ClkSiteEmitter emit, void* context) {
    if (!engine || !engine->occupancy || !emit) return 0;
    IVec3 lo = plus(clk_site_display.box_lo, engine->offset);
    IVec3 hi = plus(clk_site_display.box_hi, engine->offset);
    // A box that sticks out is refused whole, not clipped, which also keeps the unchecked index
    // below within the array.
    if (!in_lattice(lo) || !in_lattice(hi)) return 0;
    for (int z = lo.z; z <= hi.z; z++)
        for (int y = lo.y; y <= hi.y; y++)
            for (int x = lo.x; x <= hi.x; x++)
                if (engine->occupancy[site_of(x, y, z)] == value)
                    emit(minus(IVec3{x, y, z}, engine->offset), context);
    // Means that the box was walked, not that a site was found; reversed corners inside the
    // lattice also give 1 with nothing emitted.
    return 1;
}
