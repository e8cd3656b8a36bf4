// Owns the PostScript projection and fragment store for the length of one psout: the fragments
// the drawing passes collect, the markers, the sort order and the fragments' scratch-line form
// (the older method orders those lines and reads them back). Hidden surfaces come only from the
// painter's order; nothing is clipped.
#include "export/ps_fragments.h"

#include <algorithm>
#include <type_traits>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <limits>
#include <thread>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "export/export_services.h"
#include "export/ps_options.h"
#include "core/interrupt_check.h"
#include "core/parallel.h"
#include "invariants/crossing_engine.h"
#include "mesh/tube_band_writer.h"
#include "mesh/tube_frames.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/overlays/scene_extras.h"
#include "render/tubes/smooth_tubes.h"

PsProjection ps_projection;

std::vector<PsHolderDisc> (*ps_holder_discs_hook)() = nullptr;
std::vector<PsHolderDisc> ps_holder_discs() { return ps_holder_discs_hook ? ps_holder_discs_hook() : std::vector<PsHolderDisc>(); }

void ps_page_point(const Vec3& p, double* x, double* y) {
    const PsProjection& q = ps_projection;
    *x = q.s * (dot_product(&q.X, &p) - q.xs) + q.xt;
    *y = q.s * (dot_product(&q.Y, &p) - q.ys) + q.yt;
}

void ps_view_point(const Vec3& p, double* x, double* y) {
    *x = dot_product(&ps_projection.X, &p);
    *y = dot_product(&ps_projection.Y, &p);
}

namespace {
constexpr size_t kLargePage = size_t(2) << 20, kLargeFrom = size_t(8) << 20;

// Counts of groups by part (part t's count of group g at t * groups + g) turned into each part's
// first place in each group, the groups in key order and the parts in item order within one (a
// stable placing), and each group's start.
void place_group_counts(uint32_t* counts, int parts, size_t groups, uint32_t* group_start) {
    uint32_t sum = 0;
    for (size_t g = 0; g < groups; g++) {
        group_start[g] = sum;
        for (int t = 0; t < parts; t++) {
            uint32_t& c = counts[static_cast<size_t>(t) * groups + g];
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
    }
}

// The shade of a patch corner whose normal's product with the view direction is nd.
inline double shade_of_facing(double nd, double value, double exponent) {
    double s = nd * value;
    s = std::min(std::max(s, 0.000001), 0.99999);
    if (exponent > 0) s = std::pow(s, exponent);
    return s;
}

// The shade of a patch corner whose normal is n, seen along d: every patch path makes it so.
inline double corner_shade(const Vec3* n, const Vec3* d, double value, double exponent) {
    return shade_of_facing(dot_product(n, d), value, exponent);
}
}  // namespace

void* ps_large_room(size_t bytes) {
    if (bytes < kLargeFrom) return ::operator new(bytes);
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* room = std::aligned_alloc(kLargePage, rounded);
    if (!room) throw std::bad_alloc();
    madvise(room, rounded, MADV_HUGEPAGE);
    return room;
}

void ps_free_large_room(void* room, size_t bytes) {
    if (bytes < kLargeFrom) ::operator delete(room);
    else std::free(room);
}

static void widen_extent(double x, double y) {
    PsProjection& q = ps_projection;
    q.xmin = std::min(q.xmin, x);
    q.xmax = std::max(q.xmax, x);
    q.ymin = std::min(q.ymin, y);
    q.ymax = std::max(q.ymax, y);
}

// The next slot of the store, or null (counted all the same) once the store is full: the count
// check after the pass then abandons the output.
static PsFragment* next_fragment() {
    PsProjection& q = ps_projection;
    if (q.view_units) {
        q.store.push_back(PsFragment{});
        q.count++;
        return &q.store.back();
    }
    PsFragment* f = nullptr;
    if (q.count < q.capacity) {
        f = &q.store[q.count];
        *f = PsFragment{};
    } else {
        std::printf("%zu %zu\n", q.count, q.capacity);
    }
    q.count++;
    return f;
}

// ---- patches ----

// psmode 11's angle: ncurve x the beads of the component drawn; 0 when there is none.
static double ring_angle_along() {
    if (drawing_component < 0 || drawing_component >= knot.component_count) return 0;
    const ComponentRecord& c = knot.component_table[drawing_component];
    return static_cast<double>(params.ncurve) * (c.last_bead - c.first_bead + 1);
}

// The angle of a ring set's patch numbered n: that of the last ring start at or before it in the
// set, else the one before the set.
static float patch_angle(const PsRingSet& set, int n) {
    if (set.period <= 0) return set.angle;
    const int start = n / set.period;
    if (start * set.period < set.first_patch) return set.angle;
    return static_cast<float>(start * 360.0 / set.along);
}

// In psmode 11 a set's faces take their angles from their patch numbers (patch_angle), and the
// angle is left as the faces one by one leave it: that of the set's last face.
static void start_ring_set_angles(PsRingSet& set, int faces) {
    if (params.psmode != 11) return;
    set.along = ring_angle_along();
    if (set.along > 0 && params.nsegments > 0) set.period = params.nsegments;
    ps_projection.current_angle = patch_angle(set, set.first_patch + faces - 1);
}

// psmode 11: at the start of every ring of patches the position along the component in degrees,
// (ring number) x 360 / (ncurve x beads of the component).
static void ps_fragment_angle() {
    if (params.psmode != 11) return;
    const int n = params.par_Npoly;
    if (params.nsegments <= 0 || n % params.nsegments != 0) return;
    const double along = ring_angle_along();
    if (along > 0) ps_projection.current_angle = static_cast<float>((n / params.nsegments) * 360.0 / along);
}

// Shade of a corner: its normal towards the viewer (N.D) times `value`, kept inside (0, 1) and
// raised to psshade when that is positive. The key 100 x (sum of the corner depths) + 400 is
// 400 x (mean depth) + 400, so a patch sorts beside the depth marker of its mean depth.
void ps_emit_patch_fragment() {
    PsProjection& q = ps_projection;
    if (q.view_units && (q.stopped || ((q.patch_counter & 4095) == 0 && !long_loop_may_go_on("psout")))) {
        q.stopped = true;
        return;
    }
    ps_fragment_angle();
    Vec3 normal_sum{0, 0, 0};
    for (int c = 0; c < 4; c++) add_vector(&normal_sum, &normal_sum, &face_normals[c]);
    if (params.psbackface && dot_product(&normal_sum, &q.D) < 0) return;
    double shade[4], x[4], y[4], depth_sum = 0;
    for (int c = 0; c < 4; c++) {
        shade[c] = corner_shade(&face_normals[c], &q.D, params.value, params.psshade);
        if (q.view_units) ps_view_point(face_vertices[c], &x[c], &y[c]);
        else ps_page_point(face_vertices[c], &x[c], &y[c]);
        depth_sum += dot_product(&q.D, &face_vertices[c]);
    }
    q.patch_counter++;
    if (!q.collecting || q.view_units)
        for (int c = 0; c < 4; c++) widen_extent(x[c], y[c]);
    if (!q.collecting) return;
    PsFragment line_fragment{};
    PsFragment* f = q.scratch ? &line_fragment : next_fragment();
    if (!f) return;
    f->key = 100.0 * depth_sum + 400.0;
    for (int c = 0; c < 4; c++) {
        f->points[2 * c] = x[c];
        f->points[2 * c + 1] = y[c];
        f->shades[c] = shade[c];
    }
    f->angle = q.current_angle;
    f->patch_index = params.par_Npoly;
    f->component = drawing_component;
    if (q.scratch) write_scratch_patch_line(q.scratch, *f);
}

namespace {

// The bands of a ring set: band b joins ring b to ring b + 1, the last with the seam offset when
// the set closes.
struct RingBands {
    const TubeRings* r;
    int bands, n;
    const Vec3* ring(int k) const { return &r->points[static_cast<size_t>(k) * static_cast<size_t>(r->nseg)]; }
    const Vec3* normals(int k) const { return &r->normals[static_cast<size_t>(k) * static_cast<size_t>(r->nseg)]; }
    int offset(int b) const { return tube_band_offset(r, b, bands); }
};

// Face i of band b as emit_band makes it: corners prev[u], prev[u + 1], cur[i + 1], cur[i] with
// u = i + offset, all around the ring.
struct BandFace {
    const Vec3 *p[4], *nrm[4];
    BandFace(const RingBands& rb, int b, int i) {
        const int n = rb.n;
        const int j = i + 1 == n ? 0 : i + 1;
        int u = i + rb.offset(b);
        if (u >= n) u -= n;
        const int w = u + 1 == n ? 0 : u + 1;
        const Vec3 *prev = rb.ring(b), *prev_n = rb.normals(b), *cur = rb.ring(b + 1), *cur_n = rb.normals(b + 1);
        p[0] = &prev[u];
        nrm[0] = &prev_n[u];
        p[1] = &prev[w];
        nrm[1] = &prev_n[w];
        p[2] = &cur[j];
        nrm[2] = &cur_n[j];
        p[3] = &cur[i];
        nrm[3] = &cur_n[i];
    }
    // The back-face test of ps_emit_patch_fragment, its sum taken in the same order.
    bool visible(bool backface, const Vec3& d) const {
        if (!backface) return true;
        Vec3 sum{0, 0, 0};
        for (int c = 0; c < 4; c++) add_vector(&sum, &sum, nrm[c]);
        return !(dot_product(&sum, &d) < 0);
    }
};

constexpr int kBandsPerBlock = 64;

// Shade of a face's corner as ps_emit_patch_fragment makes it.
inline double face_shade(const BandFace& face, int c, const Vec3& d, double value, double exponent) {
    return corner_shade(face.nrm[c], &d, value, exponent);
}

// A fragment of the store as an item. When the pass kept count of its markers they are the
// store's first fragments: the others' tag is 0, and only their keys are read (a fragment's
// component lies in its second cache line).
inline PsKeyItem store_item(const PsFragment* store, size_t i, size_t markers) {
    return PsKeyItem{store[i].key, static_cast<uint32_t>(i), i < markers ? store[i].component : 0};
}

inline size_t store_markers(const PsProjection& q, size_t n) {
    return q.marker_count >= 0 ? static_cast<size_t>(q.marker_count) : n;
}

// The store's fragments drawn since the last ring set (at first the markers) as a stretch of
// items, their keys in the range of the stretches'.
void itemize_store() {
    PsProjection& q = ps_projection;
    const size_t n = q.store.size();
    if (q.store_itemized >= n) return;
    const size_t markers = store_markers(q, n), at = q.items.size();
    double lo = q.run_lo, hi = q.run_hi, spread = 0;
    for (size_t m = q.store_itemized; m < n; m++) {
        const PsKeyItem item = store_item(q.store.data(), m, markers);
        q.items.push_back(item);
        spread += item.key - item.key;  // NaN once a key (a marker's too) is not finite
        if (item.tag < 0) continue;
        lo = std::min(lo, item.key);
        hi = std::max(hi, item.key);
    }
    q.run_lo = lo;
    q.run_hi = hi;
    q.run_finite = q.run_finite && spread == 0;
    q.item_runs.push_back(PsItemRun{at, n - q.store_itemized});
    q.run_items += n - q.store_itemized;
    q.store_itemized = n;
}

// A ring set too large for the items' numbers: its fragments go to the store, each block of
// bands into its place (first the faces each block keeps, then their fragments and the block's
// extent, each block on its own thread; the extent's minima and maxima combine in any order).
int store_tube_rings(const TubeRings* r) {
    PsProjection& q = ps_projection;
    RingBands rb{r, tube_ring_bands(r), r->nseg};
    const int blocks = (rb.bands + kBandsPerBlock - 1) / kBandsPerBlock;
    const Vec3 d = q.D, vx = q.X, vy = q.Y;
    const bool backface = params.psbackface != 0;
    const double value = params.value, exponent = params.psshade;
    struct Block {
        size_t kept = 0, at = 0;
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    };
    std::vector<Block> block(static_cast<size_t>(blocks));
    auto count = [&](int k) {
        size_t kept = 0;
        const int last = std::min(rb.bands, (k + 1) * kBandsPerBlock);
        for (int b = k * kBandsPerBlock; b < last; b++)
            for (int i = 0; i < rb.n; i++) kept += BandFace(rb, b, i).visible(backface, d);
        block[static_cast<size_t>(k)].kept = kept;
    };
    if (!parallel_blocks_stoppable(blocks, count, "psout")) {
        q.stopped = true;
        return rb.bands * rb.n;
    }
    const size_t before = q.store.size();
    size_t at = before;
    for (Block& bl : block) {
        bl.at = at;
        at += bl.kept;
    }
    q.store.resize(at);
    const int first_patch = params.par_Npoly, component = drawing_component;
    PsRingSet set{rb.bands, rb.n, 0, 0, 0, first_patch, component, q.current_angle};
    start_ring_set_angles(set, rb.bands * rb.n);
    auto fill = [&](int k) {
        Block& bl = block[static_cast<size_t>(k)];
        PsFragment* f = &q.store[bl.at];
        double xmin = bl.xmin, xmax = bl.xmax, ymin = bl.ymin, ymax = bl.ymax;
        const int last = std::min(rb.bands, (k + 1) * kBandsPerBlock);
        for (int b = k * kBandsPerBlock; b < last; b++)
            for (int i = 0; i < rb.n; i++) {
                const BandFace face(rb, b, i);
                if (!face.visible(backface, d)) continue;
                double depth_sum = 0;
                for (int c = 0; c < 4; c++) {
                    f->shades[c] = face_shade(face, c, d, value, exponent);
                    const double x = dot_product(&vx, face.p[c]), y = dot_product(&vy, face.p[c]);
                    f->points[2 * c] = x;
                    f->points[2 * c + 1] = y;
                    xmin = std::min(xmin, x);
                    xmax = std::max(xmax, x);
                    ymin = std::min(ymin, y);
                    ymax = std::max(ymax, y);
                    depth_sum += dot_product(&d, face.p[c]);
                }
                f->key = 100.0 * depth_sum + 400.0;
                f->patch_index = first_patch + b * rb.n + i;
                f->angle = patch_angle(set, f->patch_index);
                f->kind = 0;
                f->component = component;
                f++;
            }
        bl.xmin = xmin;
        bl.xmax = xmax;
        bl.ymin = ymin;
        bl.ymax = ymax;
    };
    if (!parallel_blocks_stoppable(blocks, fill, "psout")) q.stopped = true;
    for (const Block& bl : block)
        if (bl.kept) {
            widen_extent(bl.xmin, bl.ymin);
            widen_extent(bl.xmax, bl.ymax);
        }
    // The count holds the item-only ring sets' faces too, which have no place in the store.
    const size_t kept = at - before;
    q.count += kept;
    q.patch_counter += static_cast<long>(kept);
    return rb.bands * rb.n;
}

// The ring points of face i of band b (n points a ring, the band's offset): ring b's u and u + 1,
// ring b + 1's i + 1 and i, with u = i + offset, all around the ring, as BandFace takes them.
inline void face_points(int n, int offset, int b, int i, size_t at[4]) {
    const int j = i + 1 == n ? 0 : i + 1;
    int u = i + offset;
    if (u >= n) u -= n;
    const int w = u + 1 == n ? 0 : u + 1;
    const size_t prev = static_cast<size_t>(b) * static_cast<size_t>(n), cur = prev + static_cast<size_t>(n);
    at[0] = prev + static_cast<size_t>(u);
    at[1] = prev + static_cast<size_t>(w);
    at[2] = cur + static_cast<size_t>(j);
    at[3] = cur + static_cast<size_t>(i);
}

// A tube's rings whole: each block of bands, on its own thread, takes its rings' points to the
// view (x, y, depth and the shade of their normals, kept for the lines), then finds the faces it
// keeps (the back-face test), their keys and the block's extent from their corners' values, and
// writes the items from the block's own place; the sort takes the stretches in drawing order.
int take_tube_rings(const TubeRings* r) {
    PsProjection& q = ps_projection;
    RingBands rb{r, tube_ring_bands(r), r->nseg};
    if (rb.bands <= 0 || rb.n <= 0) return 0;
    if (q.stopped) return rb.bands * rb.n;  // the output is given up: the rest of the draw is passed by
    const size_t n = static_cast<size_t>(rb.n);
    const size_t faces = static_cast<size_t>(rb.bands) * n;
    const size_t first_face =
        q.ring_sets.empty() ? 0
                            : q.ring_sets.back().first_face +
                                  static_cast<size_t>(q.ring_sets.back().bands) * static_cast<size_t>(q.ring_sets.back().n);
    if (first_face + faces > UINT32_MAX || q.items.size() + faces + q.store.size() > UINT32_MAX) return store_tube_rings(r);
    itemize_store();
    const size_t base = q.items.size(), first_point = q.ring_points.size();
    q.items.resize(base + faces);
    q.ring_points.resize(first_point + (static_cast<size_t>(rb.bands) + 1) * n);
    const int blocks = (rb.bands + kBandsPerBlock - 1) / kBandsPerBlock;
    const Vec3 d = q.D, vx = q.X, vy = q.Y;
    const bool backface = params.psbackface != 0;
    const double value = q.face_value, exponent = q.face_exponent;
    struct Block {
        size_t kept = 0;
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
        double lo = HUGE_VAL, hi = -HUGE_VAL, spread = 0;
    };
    std::vector<Block> block(static_cast<size_t>(blocks));
    const size_t block_faces = static_cast<size_t>(kBandsPerBlock) * n;
    PsRingPoint* const kept_points = &q.ring_points[first_point];
    auto fill = [&](int k) {
        Block& bl = block[static_cast<size_t>(k)];
        const int b0 = k * kBandsPerBlock, b1 = std::min(rb.bands, b0 + kBandsPerBlock);
        // The block's rings b0 .. b1 in view values; ring b1 is the next block's to keep.
        // facing: the normal's product with the view direction, whose sum over a face's corners
        // decides its back-face test unless the sum lies within its rounding of zero (`margin').
        struct ViewPoint {
            double x, y, depth, facing;
        };
        thread_local std::vector<ViewPoint> view;
        view.resize(static_cast<size_t>(b1 - b0 + 1) * n);
        double sizes = 0;  // the sum of |n.x d.x| + |n.y d.y| + |n.z d.z|, at least the largest
        for (int ring = b0; ring <= b1; ring++) {
            const Vec3* p = rb.ring(ring);
            const Vec3* m = rb.normals(ring);
            ViewPoint* v = &view[static_cast<size_t>(ring - b0) * n];
            PsRingPoint* kept = ring < b1 || b1 == rb.bands ? &kept_points[static_cast<size_t>(ring) * n] : nullptr;
            for (size_t i = 0; i < n; i++) {
                const double facing = dot_product(&m[i], &d);
                v[i] = ViewPoint{dot_product(&vx, &p[i]), dot_product(&vy, &p[i]), dot_product(&d, &p[i]), facing};
                const double size = std::fabs(m[i].x * d.x) + std::fabs(m[i].y * d.y) + std::fabs(m[i].z * d.z);
                sizes += size;
                if (!kept) continue;
                kept[i] = PsRingPoint{v[i].x, v[i].y, shade_of_facing(facing, value, exponent)};
            }
        }
        // The sum of four corners' facings and the face's test (the sum of the normals, then its
        // product with d) differ by far less than 64 units in the last place of four of the
        // largest corner's size (the tiny term for products below the normal range); a NaN or
        // infinite bound sends every face to the test itself.
        const double margin = 256.0 * std::numeric_limits<double>::epsilon() * sizes + 1e-290;
        PsKeyItem* const start = &q.items[base + static_cast<size_t>(k) * block_faces];
        PsKeyItem* item = start;
        double lo = bl.lo, hi = bl.hi, spread = 0;
#if defined(__SSE2__)
        // std::min(m, v) is v < m ? v : m, which is _mm_min_pd(v, m) lane by lane (NaNs and
        // signed zeros alike); so for the maxima.
        __m128d low = _mm_set_pd(bl.ymin, bl.xmin), high = _mm_set_pd(bl.ymax, bl.xmax);
#else
        double xmin = bl.xmin, xmax = bl.xmax, ymin = bl.ymin, ymax = bl.ymax;
#endif
        for (int b = b0; b < b1; b++) {
            const int offset = rb.offset(b);
            for (int i = 0; i < rb.n; i++) {
                size_t at[4];
                face_points(rb.n, offset, b - b0, i, at);
                if (backface) {
                    const double facing = view[at[0]].facing + view[at[1]].facing + view[at[2]].facing + view[at[3]].facing;
                    if (!(facing > margin) && (facing < -margin || !BandFace(rb, b, i).visible(backface, d))) continue;
                }
                double depth_sum = 0;
                for (int c = 0; c < 4; c++) {
                    const ViewPoint& v = view[at[c]];
#if defined(__SSE2__)
                    const __m128d xy = _mm_loadu_pd(&v.x);
                    low = _mm_min_pd(xy, low);
                    high = _mm_max_pd(xy, high);
#else
                    xmin = std::min(xmin, v.x);
                    xmax = std::max(xmax, v.x);
                    ymin = std::min(ymin, v.y);
                    ymax = std::max(ymax, v.y);
#endif
                    depth_sum += v.depth;
                }
                const double key = 100.0 * depth_sum + 400.0;
                lo = std::min(lo, key);
                hi = std::max(hi, key);
                spread += key - key;  // NaN once a key is not finite
                *item++ = PsKeyItem{key, static_cast<uint32_t>(first_face + static_cast<size_t>(b) * n + static_cast<size_t>(i)),
                                    kPsRingFaceTag};
            }
        }
        bl.kept = static_cast<size_t>(item - start);
#if defined(__SSE2__)
        const double xmin = _mm_cvtsd_f64(low), ymin = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
        const double xmax = _mm_cvtsd_f64(high), ymax = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
#endif
        bl.xmin = xmin;
        bl.xmax = xmax;
        bl.ymin = ymin;
        bl.ymax = ymax;
        bl.lo = lo;
        bl.hi = hi;
        bl.spread = spread;
    };
    if (!parallel_blocks_stoppable(blocks, fill, "psout")) q.stopped = true;
    size_t kept = 0;
    for (int k = 0; k < blocks; k++) {
        const Block& bl = block[static_cast<size_t>(k)];
        if (!bl.kept) continue;
        widen_extent(bl.xmin, bl.ymin);
        widen_extent(bl.xmax, bl.ymax);
        q.run_lo = std::min(q.run_lo, bl.lo);
        q.run_hi = std::max(q.run_hi, bl.hi);
        q.run_finite = q.run_finite && bl.spread == 0;
        q.item_runs.push_back(PsItemRun{base + static_cast<size_t>(k) * block_faces, bl.kept});
        kept += bl.kept;
    }
    q.ring_sets.push_back(PsRingSet{rb.bands, rb.n, rb.offset(rb.bands - 1), static_cast<uint32_t>(first_face),
                                    first_point, params.par_Npoly, drawing_component, q.current_angle});
    start_ring_set_angles(q.ring_sets.back(), rb.bands * rb.n);
    q.run_items += kept;
    q.count += kept;
    q.patch_counter += static_cast<long>(kept);
    return rb.bands * rb.n;
}

const PsRingSet& ring_set_of(uint32_t face) {
    const std::vector<PsRingSet>& sets = ps_projection.ring_sets;
    if (sets.size() == 1) return sets[0];
    const auto after = std::upper_bound(sets.begin(), sets.end(), face,
                                        [](uint32_t f, const PsRingSet& s) { return f < s.first_face; });
    return *(after - 1);
}

}  // namespace

void ps_find_ring_face(uint32_t face, PsRingFace* r) {
    const PsRingSet& set = ring_set_of(face);
    const uint32_t local = face - set.first_face, n = static_cast<uint32_t>(set.n);
    const int b = static_cast<int>(local / n), i = static_cast<int>(local - static_cast<uint32_t>(b) * n);
    size_t at[4];
    face_points(set.n, b == set.bands - 1 ? set.seam : 0, b, i, at);
    // From one base, each corner by itself: added to the list of four in place, two lanes at a
    // time, the sums were read back before the stores of the list were through.
    const PsRingPoint* base = ps_projection.ring_points.data() + set.first_point;
    for (int c = 0; c < 4; c++) {
        const PsRingPoint* p = base + at[c];
        r->corner[c] = p;
        __builtin_prefetch(p);
        __builtin_prefetch(reinterpret_cast<const char*>(p) + sizeof(PsRingPoint) - 1);
    }
    r->set = &set;
    r->patch = set.first_patch + b * set.n + i;
    r->angle = patch_angle(set, r->patch);
    r->face = face;
}

void ps_ring_face_fragment(const PsKeyItem& item, const PsRingFace& r, PsFragment* f) {
    for (int c = 0; c < 4; c++) {
        const PsRingPoint& p = *r.corner[c];
        f->points[2 * c] = p.x;
        f->points[2 * c + 1] = p.y;
        f->shades[c] = p.shade;
    }
    f->key = item.key;
    f->angle = r.angle;
    f->patch_index = r.patch;
    f->kind = 0;
    f->component = r.set->component;
}

void ps_ring_face_fragment(const PsKeyItem& item, PsFragment* f) {
    PsRingFace r;
    ps_find_ring_face(item.at, &r);
    ps_ring_face_fragment(item, r, f);
}

size_t ps_fragment_count() {
    const PsProjection& q = ps_projection;
    return q.ring_faces ? q.run_items : q.bead_items ? q.items.size() : q.store.size();
}

void ps_take_tube_rings(bool on) {
    PsProjection& q = ps_projection;
    tube_rings_writer = on ? take_tube_rings : nullptr;
    if (on) {
        q.items.clear();
        q.item_runs.clear();
        q.ring_sets.clear();
        q.store_itemized = 0;
        q.run_items = 0;
        q.run_lo = HUGE_VAL;
        q.run_hi = -HUGE_VAL;
        q.run_finite = true;
        q.face_value = params.value;
        q.face_exponent = params.psshade;
        q.ring_faces = true;
        q.ring_points.clear();
    } else if (q.ring_faces) {
        itemize_store();
    }
}

void broken_ps_emit_patch_fragment() {
    if (face_transform) face_transform();
    ps_emit_patch_fragment();
}

// ---- strings ----

// Kind 1 keys on the edge i-j (200 x (D.Pi + D.Pj) + 400), kind 2 on the bead (400 x D.Pi + 400).
// page holds the page points of p, i and j.
static void add_string_fragment(int i, int j, const double page[6], int component) {
    PsProjection& q = ps_projection;
    const Vec3* b = knot.bead_positions;
    PsFragment line_fragment{};
    PsFragment* f = q.scratch ? &line_fragment : next_fragment();
    if (!f) return;
    if (q.string_kind == 2)
        f->key = 400.0 * dot_product(&q.D, &b[i]) + 400.0;
    else
        f->key = 200.0 * (dot_product(&q.D, &b[i]) + dot_product(&q.D, &b[j])) + 400.0;
    std::copy(page, page + 6, f->points);
    f->component = component;
    if (q.scratch) write_scratch_string_line(q.scratch, *f);
}

namespace {

// The page points of the last few beads asked for: along a component each bead is asked for as
// the next, the bead and the previous one in turn, and is projected once.
struct RecentPagePoints {
    int bead[4] = {-1, -1, -1, -1};
    double xy[4][2] = {};
    int next = 0;
    void get(int i, double* x, double* y) {
        for (int k = 0; k < 4; k++)
            if (bead[k] == i) {
                *x = xy[k][0];
                *y = xy[k][1];
                return;
            }
        if (ps_projection.view_units) ps_view_point(knot.bead_positions[i], x, y);
        else ps_page_point(knot.bead_positions[i], x, y);
        bead[next] = i;
        xy[next][0] = *x;
        xy[next][1] = *y;
        next = (next + 1) % 4;
    }
};

}  // namespace

namespace {
PsKeySpan key_range(const PsKeyItem* items, size_t n);
}  // namespace

// Closed components: every bead; open ones: first .. last - 2, the first bead taking itself as
// its previous bead (its cyclic neighbour, the far end, is not joined to it). Without collecting
// only the beads widen the extent.
// psout's one pass: the beads' items (key, bead, component) after the markers', in runs of beads on
// the worker threads, each run widening its own extent (the beads' own points only, as below).
static int collect_string_items() {
    PsProjection& q = ps_projection;
    struct Run {
        int component, from, to;  // beads from .. to - 1
        size_t at;
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
        PsKeySpan keys;  // the sort's span of the run's keys, found as they are made
        bool beads_finite = true;
        Vec3 hi{0, 0, 0}, lo{0, 0, 0};  // the box of its beads, the first of equal extremes kept
    };
    // knot_extents' fold: a later bead (or stretch's box) moves a side only when strictly past it.
    auto fold_sides = [](Vec3& hi, Vec3& lo, const Vec3& h, const Vec3& l) {
        if (h.x > hi.x) hi.x = h.x;
        if (h.y > hi.y) hi.y = h.y;
        if (h.z > hi.z) hi.z = h.z;
        if (l.x < lo.x) lo.x = l.x;
        if (l.y < lo.y) lo.y = l.y;
        if (l.z < lo.z) lo.z = l.z;
    };
    auto fold_box = [&](Vec3& hi, Vec3& lo, const Vec3& p) { fold_sides(hi, lo, p, p); };
    constexpr int kBeadsPerRun = 8192;
    std::vector<Run> runs;
    size_t at = q.store.size();
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        const int end = (c.closed ? c.last_bead : c.last_bead - 2) + 1;
        for (int from = c.first_bead; from < end; from += kBeadsPerRun) {
            const int to = std::min(end, from + kBeadsPerRun);
            runs.push_back(Run{k, from, to, at, 1e300, -1e300, 1e300, -1e300, PsKeySpan{}, true, Vec3{}, Vec3{}});
            at += static_cast<size_t>(to - from);
        }
    }
    const size_t first = q.store.size();
    q.items.resize(at);
    for (size_t m = 0; m < first; m++) q.items[m] = PsKeyItem{q.store[m].key, static_cast<uint32_t>(m), q.store[m].component};
    q.bead_items = true;
    const Vec3 d = q.D, vx = q.X, vy = q.Y;
    const Vec3* b = knot.bead_positions;
    const bool bead_keys = q.string_kind == 2;
    // A large knot's runs also check their beads and fold their box (see below); a small one's
    // check is the command's, beside the pass, and its box the extents block's.
    const bool checks = q.pass_checks_beads;
    auto make_run = [&](int r, auto checking) {
        constexpr bool kChecks = decltype(checking)::value;
        Run& run = runs[static_cast<size_t>(r)];
        PsKeyItem* item = &q.items[run.at];
        double xmin = run.xmin, xmax = run.xmax, ymin = run.ymin, ymax = run.ymax;
        double klo = HUGE_VAL, khi = -HUGE_VAL, spread = 0, unset = 0;
        Vec3 hi = b[run.from], lo = b[run.from];
        for (int i = run.from; i < run.to; i++, item++) {
            if constexpr (kChecks) {
                fold_box(hi, lo, b[i]);
                unset += (b[i].x - b[i].x) + (b[i].y - b[i].y) + (b[i].z - b[i].z);  // NaN once one is not finite
            }
            const int j = knot.next_bead[i];
            const double key = bead_keys ? 400.0 * dot_product(&d, &b[i]) + 400.0
                                         : 200.0 * (dot_product(&d, &b[i]) + dot_product(&d, &b[j])) + 400.0;
            item->key = key;
            klo = std::min(klo, key);
            khi = std::max(khi, key);
            spread += key - key;  // NaN once a key is not finite
            item->at = static_cast<uint32_t>(i);
            item->tag = run.component;
            const double x = dot_product(&vx, &b[i]), y = dot_product(&vy, &b[i]);
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
        run.xmin = xmin;
        run.xmax = xmax;
        run.ymin = ymin;
        run.ymax = ymax;
        run.keys.lo = klo;
        run.keys.hi = khi;
        run.keys.finite = spread == 0;
        run.beads_finite = unset == 0;
        run.hi = hi;
        run.lo = lo;
    };
    auto make = [&](int r) {
        if (checks) make_run(r, std::true_type{});
        else make_run(r, std::false_type{});
    };
    // One block more finds the knot's extents for the document's summary, beside the runs.
    const int blocks = static_cast<int>(runs.size());
    // The extents second, for the first worker to come, when the command's thread (which takes the
    // first block) has work beside; else first, for it: one scan of every bead, the longest block,
    // which the workers, woken one after another, came to 0.05-0.1 ms late. A large knot's box is
    // its runs' and this block only sums the beads in bead order (the box folded in too, it took
    // 0.7-1.9 ms at 500 000 beads, the pass's longest once the beads' check went into the runs;
    // the sum alone 1.1-1.6 ms beside the runs, 0.5 ms alone). Their second scan, the radius about
    // the mean, is left for the head, written beside the sort: with it, this block (1.8-2.2 ms)
    // was the pass's longest.
    const int extents_block = blocks > 0 && q.pass_beside ? 1 : 0;
    void (*beside)(void*) = q.pass_beside;
    q.pass_beside = nullptr;
    const std::thread::id command = std::this_thread::get_id();
    auto make_or_extents = [&](int r) {
        if (std::this_thread::get_id() == command && beside) {  // the workers never touch `beside'
            void (*task)(void*) = beside;
            beside = nullptr;
            task(q.pass_beside_context);
        }
        if (r == extents_block) {
            KnotExtents& e = q.summary_extents;
            if (checks) e.mean = knot_mean();
            else knot_extents(&e.hi, &e.lo, &e.mean, nullptr);
        } else {
            make(r < extents_block ? r : r - 1);
        }
    };
    if (!parallel_blocks_stoppable(blocks + 1, make_or_extents, "psout")) q.stopped = true;
    else q.summary_extents_known = q.summary_radius_left = true;
    if (beside) beside(q.pass_beside_context);
    // A large knot's runs and the beads no run reads (an open component's last two), in bead
    // order: the summary's box is theirs, folded in that order as knot_extents folds the beads,
    // and so is the beads' finite check (beside the runs, on the command's thread, its scan of
    // 500 000 beads took 1.3 ms, twice the runs' own). An interrupted pass's runs may not all
    // have run: then neither (the refusal takes the whole check).
    if (checks && !q.stopped) {
        struct Stretch {
            int from, to;
            Vec3 hi, lo;
            bool finite;
        };
        std::vector<Stretch> read, all;
        for (const Run& run : runs) read.push_back(Stretch{run.from, run.to, run.hi, run.lo, run.beads_finite});
        std::sort(read.begin(), read.end(), [](const Stretch& x, const Stretch& y) { return x.from < y.from; });
        auto unread = [&](int from, int to) {
            Stretch s{from, to, b[from], b[from], true};
            for (int i = from; i < to; i++) fold_box(s.hi, s.lo, b[i]);
            s.finite = bead_positions_finite(b + from, to - from);
            all.push_back(s);
        };
        int covered = 0;  // the beads before this are in a stretch
        for (const Stretch& s : read) {
            if (s.from > covered) unread(covered, s.from);
            all.push_back(s);
            covered = std::max(covered, s.to);
        }
        if (knot.bead_count > covered) unread(covered, knot.bead_count);
        KnotExtents& e = q.summary_extents;
        bool finite = true;
        if (!all.empty()) e.hi = all[0].hi, e.lo = all[0].lo;
        for (const Stretch& s : all) {
            fold_sides(e.hi, e.lo, s.hi, s.lo);
            finite = finite && s.finite;
        }
        q.beads_finite = finite;
        q.beads_checked = true;
    }
    // The sort's span: the markers' keys and each run's.
    PsKeySpan& span = q.item_span;
    span = key_range(q.items.data(), first);
    for (const Run& run : runs) {
        span.lo = std::min(span.lo, run.keys.lo);
        span.hi = std::max(span.hi, run.keys.hi);
        span.finite = span.finite && run.keys.finite;
    }
    q.item_span_known = !q.stopped;
    for (const Run& run : runs)
        if (run.to > run.from) {
            widen_extent(run.xmin, run.ymin);
            widen_extent(run.xmax, run.ymax);
        }
    q.count += at - first;
    return static_cast<int>(at - first);
}

int collect_string_fragments() {
    PsProjection& q = ps_projection;
    if (q.view_units && q.collecting && !q.scratch) return collect_string_items();
    int visited = 0;
    RecentPagePoints recent;
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        const bool closed = c.closed != 0;
        const int last = closed ? c.last_bead : c.last_bead - 2;
        for (int i = c.first_bead; i <= last; i++) {
            visited++;
            double page[6];
            if (!q.collecting) {
                ps_page_point(knot.bead_positions[i], &page[2], &page[3]);
                widen_extent(page[2], page[3]);
                continue;
            }
            const int p = (!closed && i == c.first_bead) ? i : knot.prev_bead[i], j = knot.next_bead[i];
            recent.get(p, &page[0], &page[1]);
            recent.get(i, &page[2], &page[3]);
            recent.get(j, &page[4], &page[5]);
            if (q.view_units) widen_extent(page[2], page[3]);
            add_string_fragment(i, j, page, k);
        }
    }
    return visited;
}

// ---- markers ----

int add_depth_markers(bool store) {
    if (!store) return 21;
    for (int j = -10; j <= 10; j++) {
        PsFragment* f = next_fragment();
        if (!f) continue;
        f->key = 400.0 + 400.0 * j;
        f->points[0] = j;
        f->component = kPsDepthMarker;
    }
    return 21;
}

// The crossings of the projection onto X, Y, decided by the crossing finder's exact search (a
// bead lying on another strand is one crossing, never two). The strand nearer the viewer (larger
// depth D.P, interpolated at the crossing) is the upper one. The sign is the usual one: +1 when
// the upper strand's direction turned anticlockwise by less than half a turn meets the lower
// strand's, sin(lower - upper) > 0 with the angles on the page, so a right-handed crossing counts
// +1 and the signs add up to the writhe of the view.
int add_crossing_markers(bool store) {
    PsProjection& q = ps_projection;
    const int n = knot.bead_count;
    std::vector<Vec3> flat(static_cast<size_t>(n));
    std::vector<double> depth(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        const Vec3& p = knot.bead_positions[i];
        flat[static_cast<size_t>(i)] = Vec3{dot_product(&q.X, &p), dot_product(&q.Y, &p), 0};
        depth[static_cast<size_t>(i)] = dot_product(&q.D, &p);
    }
    CrossingSegments segments;
    segments.begin(n);
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        const int last = c.closed ? c.last_bead : c.last_bead - 1;
        for (int b = c.first_bead; b <= last; b++) segments.add(b, knot.next_bead[b], k);
    }
    CrossingSearch search;
    search.stop_what = "psout";
    const int found = find_crossing_pairs(search, flat.data(), segments, CrossingPairRule{});
    if (search.stopped) {  // the output is given up
        q.stopped = true;
        return 0;
    }
    if (!store) return found;
    const Vec3* pts = search.points ? search.points : flat.data();
    const double degrees = 180.0 / M_PI;
    for (int h = 0; h < found; h++) {
        const CrossingHit& hit = search.hits[static_cast<size_t>(h)];
        const int a0 = segments.start[static_cast<size_t>(hit.i)], a1 = segments.end_of(static_cast<size_t>(hit.i));
        const int b0 = segments.start[static_cast<size_t>(hit.j)], b1 = segments.end_of(static_cast<size_t>(hit.j));
        const double da = depth[static_cast<size_t>(a0)] + (depth[static_cast<size_t>(a1)] - depth[static_cast<size_t>(a0)]) * hit.s;
        const double db = depth[static_cast<size_t>(b0)] + (depth[static_cast<size_t>(b1)] - depth[static_cast<size_t>(b0)]) * hit.t;
        const double angle_a = std::atan2(pts[a1].y - pts[a0].y, pts[a1].x - pts[a0].x) * degrees;
        const double angle_b = std::atan2(pts[b1].y - pts[b0].y, pts[b1].x - pts[b0].x) * degrees;
        const double lower = da <= db ? angle_a : angle_b;  // equal depths: segment j is over
        const double upper = da <= db ? angle_b : angle_a;
        const double sign = std::sin((lower - upper) / degrees) > 0 ? 1.0 : -1.0;
        PsFragment* f = next_fragment();
        if (!f) continue;
        f->key = 400.0 * params.psxpos + 400.0;
        const double data[6] = {hit.x, hit.y, lower, upper, sign, static_cast<double>(h)};
        std::copy(data, data + 6, f->points);
        f->component = kPsCrossingMarker;
    }
    return found;
}

bool fragment_key_less(const PsFragment& a, const PsFragment& b) {
    ps_projection.comparisons++;
    return a.key < b.key;
}

namespace {

constexpr size_t kKeptStoreBytes = size_t(64) << 20;

// A key as an unsigned word in the same order: the sign bit set for positives, every bit flipped
// for negatives; a negative zero is taken as zero, as < takes them equal. The order of the keys
// that are not finite.
inline uint64_t key_order(double key) {
    key += 0.0;
    uint64_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

// The buckets of a key: the range lo .. hi cut into `last` + 1 buckets, a key's bucket
// floor((key - lo) scale), kept inside the range. Each step rounds monotonically, so a smaller key
// never gets a later bucket: the buckets in order, each sorted by key, are the keys in order.
struct KeyBuckets {
    double lo = 0, scale = 0, last = 0;
    KeyBuckets(double from, double to, size_t buckets) : lo(from), last(static_cast<double>(buckets - 1)) {
        const double range = to - from;
        if (range > 0 && std::isfinite(range)) scale = static_cast<double>(buckets) / range;
    }
    uint32_t bucket(double key) const {
        return static_cast<uint32_t>(std::min(std::max(key - lo, 0.0) * scale, last));
    }
};

// Items by key, equal keys in their order: an insertion sort for a few; more are put into
// buckets over their own range by a stable counting pass (two for each item) and each bucket is
// sorted the same way, so a crowded stretch of keys is spread again; keys all equal are in order
// already; past a few levels (keys crowded beyond what buckets part) a merge sort.
void sort_run(PsKeyItem* a, size_t m, int level, long* comparisons) {
    if (m < 2) return;
    if (m <= 16) {
        long compared = 0;
        for (size_t i = 1; i < m; i++) {
            if (!(a[i].key < a[i - 1].key)) {
                compared++;
                continue;
            }
            const PsKeyItem v = a[i];
            size_t j = i;
            for (; j > 0 && v.key < a[j - 1].key; j--) a[j] = a[j - 1];
            a[j] = v;
            compared += static_cast<long>(i - j + 1);
        }
        *comparisons += compared;
        return;
    }
    double lo = a[0].key, hi = a[0].key;
    for (size_t i = 1; i < m; i++) {
        lo = std::min(lo, a[i].key);
        hi = std::max(hi, a[i].key);
    }
    *comparisons += static_cast<long>(m);
    if (!(hi > lo)) return;
    if (level >= 4) {
        std::stable_sort(a, a + m, [](const PsKeyItem& x, const PsKeyItem& y) { return x.key < y.key; });
        *comparisons += static_cast<long>(m) * 8;
        return;
    }
    const size_t buckets = 2 * m;
    const KeyBuckets b(lo, hi, buckets);
    thread_local std::vector<uint32_t> start;
    thread_local std::vector<PsKeyItem> moved;
    const size_t base = start.size();
    start.resize(base + buckets + 1);
    uint32_t* s = start.data() + base;
    std::fill(s, s + buckets + 1, 0u);
    for (size_t i = 0; i < m; i++) s[b.bucket(a[i].key) + 1]++;
    for (size_t v = 0; v < buckets; v++) s[v + 1] += s[v];
    moved.resize(std::max(moved.size(), m));
    {
        uint32_t* next = s;
        // The bucket starts move up as items go in: each ends at the next one's start.
        for (size_t i = 0; i < m; i++) moved[next[b.bucket(a[i].key)]++] = a[i];
    }
    std::copy(moved.begin(), moved.begin() + static_cast<long>(m), a);
    // s[v] is now where bucket v ends; bucket 0 starts at 0.
    uint32_t from = 0;
    for (size_t v = 0; v < buckets; v++) {
        const uint32_t to = start[base + v];
        if (to - from > 1) sort_run(a + from, to - from, level + 1, comparisons);
        from = to;
    }
    start.resize(base);
    // A crowded run's room is kept for the next (a few thousand items at most, mostly), not
    // that of a rare huge one.
    if (level == 0 && moved.capacity() > (size_t(1) << 16)) {
        std::vector<PsKeyItem>().swap(moved);
        std::vector<uint32_t>().swap(start);
    }
}

using KeyRange = PsKeySpan;

// The smallest and largest keys of the fragments and of the markers (tag < 0), in registers.
KeyRange key_range(const PsKeyItem* items, size_t n) {
    double lo = HUGE_VAL, hi = -HUGE_VAL, marker_lo = HUGE_VAL, marker_hi = -HUGE_VAL, spread = 0;
    for (size_t i = 0; i < n; i++) {
        const double k = items[i].key;
        spread += k - k;  // NaN once a key is not finite
        if (items[i].tag >= 0) {
            lo = std::min(lo, k);
            hi = std::max(hi, k);
        } else {
            marker_lo = std::min(marker_lo, k);
            marker_hi = std::max(marker_hi, k);
        }
    }
    return KeyRange{lo, hi, marker_lo, marker_hi, spread == 0};
}

}  // namespace

// A list of n items is passed in runs of at least this many, one a thread.
constexpr size_t kKeySortRunMin = size_t(1) << 15;

static int key_runs(size_t n) {
    return static_cast<int>(std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(parallel_threads()), n / kKeySortRunMin)));
}

bool key_sort_runs_alone(size_t n) { return key_runs(n) < 2; }

// Items of a list left in groups of a few into order: an insertion pass, which moves no item past
// its group's start; the steps it moved items.
static long order_piece_items(PsKeyItem* a, size_t m) {
    long moved = 0;
    for (size_t i = 1; i < m; i++) {
        if (!(a[i].key < a[i - 1].key)) continue;
        const PsKeyItem v = a[i];
        size_t j = i;
        for (; j > 0 && v.key < a[j - 1].key; j--) a[j] = a[j - 1];
        a[j] = v;
        moved += static_cast<long>(i - j);
    }
    return moved;
}

// A bucket sort on the keys' range: each item goes to its group (kSlots slots, some four items
// a slot) by a stable counting pass, the groups are then sorted one by one, each by a counting
// pass over its slots and a sort of each slot. Keys spread over a range, as depths are, take a
// few moves an item, linear in their number; crowded keys fall to the merge sort of their slot. A
// large list is counted and placed in runs, one a thread (each run's items placed after those of
// the same group in the runs before it, the order of one run), and its groups sorted on all
// threads, or, asked to leave them, left to the line makers. Keys that are not finite take the
// stable sort of their word order.
// A crowded group is sorted on its own; the rest (mostly of none to a few items, in an order no
// branch foresees) by one insertion pass over the stretch, which never moves an item past its
// group's start, as every key of a group is at least every key of the groups before it: the order
// of a stable sort of each group, with no step from group to group.
long sort_key_groups(PsKeyItem* a, const uint32_t* group_start, size_t first, size_t end) {
    constexpr uint32_t kFew = 16;
    long compared = 0;
    const uint32_t base = group_start[first];
    for (size_t g = first; g < end; g++)
        if (group_start[g + 1] - group_start[g] > kFew)
            sort_run(a + (group_start[g] - base), group_start[g + 1] - group_start[g], 0, &compared);
    const size_t m = group_start[end] - base;
    return compared + order_piece_items(a, m) + static_cast<long>(m);
}

bool order_key_items(const PsKeyItem* items, size_t n, PsKeyItem* out, bool stoppable, long* comparisons,
                     std::vector<uint32_t>* groups_left, const PsKeySpan* span) {
    if (groups_left) groups_left->clear();
    // The slots span the fragments' keys: the markers' fixed keys (depth levels from -10 to 10)
    // reach far past a knot's depths and would leave most slots empty and a few crowded; they
    // go to the end slots (a list of markers alone spans its own).
    const int runs = key_runs(n);
    auto run_start = [&](int t) { return n * static_cast<size_t>(t) / static_cast<size_t>(runs); };
    // A large list's range is found run by run on the threads (the smallest and largest of the
    // runs' are the whole list's): one scan of 500 000 items took 0.7 ms on one.
    KeyRange range_of;
    if (span) {
        range_of = *span;
    } else if (runs > 1) {
        std::vector<KeyRange> of_run(static_cast<size_t>(runs));
        auto find = [&](int t) {
            of_run[static_cast<size_t>(t)] = key_range(items + run_start(t), run_start(t + 1) - run_start(t));
        };
        parallel_blocks(runs, find);
        for (const KeyRange& r : of_run) {
            range_of.lo = std::min(range_of.lo, r.lo);
            range_of.hi = std::max(range_of.hi, r.hi);
            range_of.marker_lo = std::min(range_of.marker_lo, r.marker_lo);
            range_of.marker_hi = std::max(range_of.marker_hi, r.marker_hi);
            range_of.finite = range_of.finite && r.finite;
        }
    } else {
        range_of = key_range(items, n);
    }
    const bool finite = range_of.finite;
    double lo = range_of.lo, hi = range_of.hi;
    if (lo > hi) {
        lo = range_of.marker_lo;
        hi = range_of.marker_hi;
    }
    if (n < 2 || !finite) {
        std::copy(items, items + n, out);
        std::stable_sort(out, out + n,
                         [](const PsKeyItem& x, const PsKeyItem& y) { return key_order(x.key) < key_order(y.key); });
        if (comparisons) *comparisons += static_cast<long>(n) * 16;
        return true;
    }
    // A few items a group, fewer groups when their counts are kept for each run.
    // Left in their groups, the items are sorted by the line makers, many at once: half as many
    // groups as items halves the counts' scan that comes before the first line.
    const size_t groups = std::max<size_t>(
        1, std::min<size_t>(runs > 1 ? n / 32 : groups_left ? n / 2 : 2 * n, size_t(1) << 20));
    const KeyBuckets by_group(lo, hi, groups);
    // Kept between outputs, as the store's room is: the groups' counts, the items in their
    // groups and each item's group.
    static std::vector<uint32_t> counts, group_start;
    static std::vector<uint32_t, UnsetAllocator<uint32_t>> group_of;
    counts.assign(static_cast<size_t>(runs) * groups, 0);
    group_start.resize(groups + 1);
    group_of.resize(n);
    auto count = [&](int t) {
        uint32_t* c = &counts[static_cast<size_t>(t) * groups];
        for (size_t i = run_start(t), end = run_start(t + 1); i < end; i++) {
            const uint32_t g = by_group.bucket(items[i].key);
            group_of[i] = g;
            c[g]++;
        }
    };
    auto place = [&](int t) {
        uint32_t* c = &counts[static_cast<size_t>(t) * groups];
        for (size_t i = run_start(t), end = run_start(t + 1); i < end; i++) out[c[group_of[i]]++] = items[i];
    };
    if (runs > 1) parallel_blocks(runs, count);
    else count(0);
    if (stoppable && !long_loop_may_go_on("psout")) return false;
    if (runs == 1) {
        // One run: its counts become the groups' starts in one plain scan.
        uint32_t sum = 0;
        uint32_t* c = counts.data();
        uint32_t* start = group_start.data();
        for (size_t g = 0; g < groups; g++) {
            const uint32_t here = c[g];
            start[g] = c[g] = sum;
            sum += here;
        }
    } else {
        place_group_counts(counts.data(), runs, groups, group_start.data());
    }
    group_start[groups] = static_cast<uint32_t>(n);
    if (runs > 1) parallel_blocks(runs, place);
    else place(0);
    if (stoppable && !long_loop_may_go_on("psout")) return false;
    // A large list's groups, some 32 items each, are put in order by the line makers too: they
    // read those items next, and the first line no longer waits for a third pass on all threads.
    auto let_go = [&] {
        if (group_of.capacity() * sizeof(uint32_t) > kKeptStoreBytes / 4) {
            decltype(group_of)().swap(group_of);
            std::vector<uint32_t>().swap(counts);
        }
    };
    if (groups_left) {
        groups_left->swap(group_start);  // each keeps its room for the next list
        if (comparisons) *comparisons += static_cast<long>(n);
        let_go();
        return true;
    }
    // Each group in place.
    const int blocks = runs > 1 ? static_cast<int>(std::min<size_t>(groups, 4 * static_cast<size_t>(runs))) : 1;
    std::vector<long> block_comparisons(static_cast<size_t>(blocks), 0);
    auto sort_groups = [&](int b) {
        const size_t first = groups * static_cast<size_t>(b) / static_cast<size_t>(blocks),
                     end = groups * static_cast<size_t>(b + 1) / static_cast<size_t>(blocks);
        block_comparisons[static_cast<size_t>(b)] = sort_key_groups(out + group_start[first], group_start.data(), first, end);
    };
    if (blocks > 1) parallel_blocks(blocks, sort_groups);
    else sort_groups(0);
    long compared = static_cast<long>(n);
    for (long c : block_comparisons) compared += c;
    if (comparisons) *comparisons += compared;
    let_go();
    return true;
}

// The store's keys and positions, in key order (the order a stable sort by key gives).
static void key_order_of(const PsFragment* store, size_t n, std::vector<uint32_t>& order, bool stoppable) {
    static std::vector<PsKeyItem, UnsetAllocator<PsKeyItem>> items, sorted;
    items.resize(n);
    sorted.resize(n);
    const int runs = key_runs(n);
    auto take = [&](int t) {
        for (size_t i = n * static_cast<size_t>(t) / static_cast<size_t>(runs),
                    end = n * static_cast<size_t>(t + 1) / static_cast<size_t>(runs);
             i < end; i++)
            items[i] = PsKeyItem{store[i].key, static_cast<uint32_t>(i), store[i].component};
    };
    if (runs > 1) parallel_blocks(runs, take);
    else take(0);
    if (!order_key_items(items.data(), n, sorted.data(), stoppable, &ps_projection.comparisons)) {
        ps_projection.stopped = true;
        order.clear();
        return;
    }
    order.resize(n);
    for (size_t i = 0; i < n; i++) order[i] = sorted[i].at;
    if (items.capacity() * sizeof(PsKeyItem) > kKeptStoreBytes / 2) {
        decltype(items)().swap(items);
        decltype(sorted)().swap(sorted);
    }
}

// The store's fragments as items in store order (the older method's lines, a pass that made none).
static void make_store_items() {
    PsProjection& q = ps_projection;
    const size_t n = q.store.size();
    q.items.resize(n);
    const int runs = key_runs(n);
    const size_t markers = store_markers(q, n);
    auto take = [&](int t) {
        for (size_t i = n * static_cast<size_t>(t) / static_cast<size_t>(runs),
                    end = n * static_cast<size_t>(t + 1) / static_cast<size_t>(runs);
             i < end; i++)
            q.items[i] = store_item(q.store.data(), i, markers);
    };
    if (runs > 1) parallel_blocks(runs, take);
    else take(0);
}

// The stretches of items put one after another from the start of the items, in their order, as
// the only stretch (each moves towards the start, so in order no item is written over before it
// moves).
static void close_up_item_runs() {
    PsProjection& q = ps_projection;
    size_t to = 0;
    for (const PsItemRun& run : q.item_runs) {
        if (run.at != to) std::copy(q.items.begin() + static_cast<long>(run.at), q.items.begin() + static_cast<long>(run.at + run.count),
                                    q.items.begin() + static_cast<long>(to));
        to += run.count;
    }
    q.items.resize(to);
    q.item_runs.assign(1, PsItemRun{0, to});
}

// The items of the stretches in key order into the sorted list, equal keys in drawing order (the
// order a stable sort gives), from the stretches as they lie: the items are cut into parts, one a
// thread (a part runs over the stretches in their order); each part counts its items in groups
// over the fragments' key range (markers, whose fixed keys reach far past, go to the end groups)
// and places them after those of the same group in the parts before it. A crowded group is then
// sorted on its own; the others, of a few thousand items each, are left for the lines' pieces to
// put in order as they are made (on all threads, while the first pieces are written): the first
// line waits for two passes over the items, not three. A small list, or keys that are not finite,
// take order_key_items. False when the interrupt stopped it.
static bool order_item_runs() {
    PsProjection& q = ps_projection;
    const size_t n = q.run_items;
    const int parts = static_cast<int>(std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(parallel_threads()), n / kKeySortRunMin)));
    if (parts < 2 || !q.run_finite || !(q.run_hi > q.run_lo)) {
        close_up_item_runs();
        q.sorted.resize(n);
        return order_key_items(q.items.data(), n, q.sorted.data(), true, &q.comparisons);
    }
    q.sorted.resize(n);
    // Where each stretch begins in the items' order.
    std::vector<size_t> run_start(q.item_runs.size() + 1, 0);
    for (size_t r = 0; r < q.item_runs.size(); r++) run_start[r + 1] = run_start[r] + q.item_runs[r].count;
    auto part_start = [&](int t) { return n * static_cast<size_t>(t) / static_cast<size_t>(parts); };
    // Calls take(item) for the items of part t in their order.
    auto each_of_part = [&](int t, auto&& take) {
        const size_t from = part_start(t), to = part_start(t + 1);
        size_t r = static_cast<size_t>(std::upper_bound(run_start.begin(), run_start.end(), from) - run_start.begin()) - 1;
        for (size_t at = from; at < to; r++) {
            const PsItemRun& run = q.item_runs[r];
            const size_t skip = at - run_start[r], count = std::min(run.count - skip, to - at);
            const PsKeyItem* item = q.items.data() + run.at + skip;
            for (size_t k = 0; k < count; k++) take(item[k]);
            at += count;
        }
    };
    // Groups of some two thousand items: each part writes a stretch of its own into each (placed
    // into groups of 32, the parts wrote about one item each into every group, beside the other
    // parts' in the same cache lines, and the placing took 1.2-1.4 ms on all threads), and a
    // group is about a third of a line piece, which puts its own items in order as it is made.
    // Where the depths crowd (a tube's front and back) a group holds up to three times as many,
    // still left to the pieces: sorted here, they took a job of their own before the first line.
    const size_t groups = std::max<size_t>(1, std::min<size_t>(n / kPsGroupItems, size_t(1) << 20));
    const KeyBuckets by_group(q.run_lo, q.run_hi, groups);
    static std::vector<uint32_t> counts, group_start;
    counts.assign(static_cast<size_t>(parts) * groups, 0);
    group_start.resize(groups + 1);
    auto count = [&](int t) {
        uint32_t* c = &counts[static_cast<size_t>(t) * groups];
        each_of_part(t, [&](const PsKeyItem& item) { c[by_group.bucket(item.key)]++; });
    };
    parallel_blocks(parts, count);
    if (!long_loop_may_go_on("psout")) return false;
    place_group_counts(counts.data(), parts, groups, group_start.data());
    group_start[groups] = static_cast<uint32_t>(n);
    PsKeyItem* out = q.sorted.data();
    auto place = [&](int t) {
        uint32_t* c = &counts[static_cast<size_t>(t) * groups];
        each_of_part(t, [&](const PsKeyItem& item) { out[c[by_group.bucket(item.key)]++] = item; });
    };
    parallel_blocks(parts, place);
    if (!long_loop_may_go_on("psout")) return false;
    // The crowded groups in order now; the others are put in order piece by piece as their lines
    // are made.
    std::vector<uint32_t> crowded;
    for (size_t g = 0; g < groups; g++)
        if (group_start[g + 1] - group_start[g] > kPsSortedGroup) crowded.push_back(static_cast<uint32_t>(g));
    auto sort_crowded = [&](int k) {
        const uint32_t g = crowded[static_cast<size_t>(k)];
        long compared = 0;
        sort_run(out + group_start[g], group_start[g + 1] - group_start[g], 0, &compared);
    };
    if (!crowded.empty()) parallel_blocks(static_cast<int>(crowded.size()), sort_crowded);
    q.comparisons += static_cast<long>(n);
    q.group_starts.assign(group_start.begin(), group_start.end());
    q.groups_unsorted = true;
    if (counts.capacity() * sizeof(uint32_t) > kKeptStoreBytes / 4) std::vector<uint32_t>().swap(counts);
    return true;
}

std::vector<long> ps_line_piece_cuts(long count, long per_piece) {
    const PsProjection& q = ps_projection;
    std::vector<long> cuts{0};
    long start = 0;
    if (ps_line_groups_left(count)) {
        // The first piece a quarter of the rest: the writes, which then bound the lines, begin
        // once it is made.
        auto wanted = [&]() { return cuts.size() == 1 ? std::max<long>(1, per_piece / 4) : per_piece; };
        for (size_t g = 0; g + 1 < q.group_starts.size(); g++) {
            const long from = q.group_starts[g], to = q.group_starts[g + 1];
            if (from - start >= wanted() && from < count) cuts.push_back(start = from);
            if (to - from > static_cast<long>(kPsSortedGroup))
                for (long w; to - start > (w = wanted());) cuts.push_back(start += w);
        }
    } else {
        while (count - start > per_piece) cuts.push_back(start += per_piece);
    }
    if (count > 0) cuts.push_back(count);
    return cuts;
}

long order_piece_groups(PsKeyItem* a, size_t m) {
    long compared = 0;
    sort_run(a, m, 0, &compared);
    return compared;
}

bool ps_line_groups_left(long count) {
    const PsProjection& q = ps_projection;
    return q.groups_unsorted && !q.sorted.empty() && q.group_starts.size() >= 2 &&
           static_cast<long>(q.group_starts.back()) == count;
}

void ps_order_groups_left() {
    PsProjection& q = ps_projection;
    if (!q.groups_unsorted) return;
    const bool in_groups = ps_line_groups_left(static_cast<long>(q.sorted.size()));
    q.groups_unsorted = false;
    // Defensive only: order_item_runs, the one maker of these groups, leaves them over the whole list.
    if (!in_groups) {
        order_piece_groups(q.sorted.data(), q.sorted.size());
        return;
    }
    const std::vector<uint32_t>& starts = q.group_starts;
    auto sort_group = [&](int g) {
        const uint32_t from = starts[static_cast<size_t>(g)], to = starts[static_cast<size_t>(g) + 1];
        if (to - from <= kPsSortedGroup) order_piece_groups(q.sorted.data() + from, to - from);
    };
    parallel_blocks(static_cast<int>(starts.size() - 1), sort_group);
}

void order_fragments_by_key() {
    PsProjection& q = ps_projection;
    q.groups_unsorted = false;
    if (q.ring_faces) {
        if (!order_item_runs()) {
            q.stopped = true;
            q.sorted.clear();
        }
        return;
    }
    if (q.store.size() > UINT32_MAX) {
        sort_fragments_by_key(q.store);
        q.items.clear();
        q.sorted.clear();
        return;
    }
    if (!q.bead_items) make_store_items();
    q.sorted.resize(q.items.size());
    if (!order_key_items(q.items.data(), q.items.size(), q.sorted.data(), true, &q.comparisons,
                         q.groups_wanted ? &q.sorted_groups : nullptr, q.item_span_known && q.bead_items ? &q.item_span : nullptr)) {
        q.stopped = true;
        q.sorted.clear();
        q.sorted_groups.clear();
    }
}

const PsKeyItemList& ps_line_items() {
    PsProjection& q = ps_projection;
    if (!q.sorted.empty()) return q.sorted;
    if (q.ring_faces) {
        close_up_item_runs();
        return q.items;
    }
    if (!q.bead_items) make_store_items();
    return q.items;
}

// The store put in key order in place by following the permutation's cycles: each fragment is
// moved once, and no second store is taken.
void sort_fragments_by_key(PsFragment* store, size_t n) {
    if (n < 2) return;
    if (n > UINT32_MAX) {
        std::stable_sort(store, store + n, fragment_key_less);
        return;
    }
    std::vector<uint32_t> order;
    key_order_of(store, n, order, false);
    // Slot i takes the fragment at order[i]; a slot done is marked by order[i] = i.
    for (size_t i = 0; i < n; i++) {
        if (order[i] == i) continue;
        PsFragment held = store[i];
        size_t j = i;
        for (;;) {
            const size_t from = order[j];
            order[j] = static_cast<uint32_t>(j);
            if (from == i) {
                store[j] = held;
                break;
            }
            store[j] = store[from];
            j = from;
        }
    }
}

void release_fragment_store() {
    PsFragmentStore& store = ps_projection.store;
    PsProjection& q = ps_projection;
    q.view_units = false;
    q.marker_count = -1;
    q.stopped = false;
    q.bead_items = false;
    q.ring_faces = false;
    q.groups_unsorted = false;
    q.ring_points.clear();
    if (q.ring_points.capacity() * sizeof(PsRingPoint) > kKeptStoreBytes / 2) PsRingPointList().swap(q.ring_points);
    q.ring_sets.clear();
    q.item_runs.clear();
    q.store_itemized = q.run_items = 0;
    q.summary_extents_known = q.summary_radius_left = false;
    q.groups_wanted = false;
    q.sorted_groups.clear();
    q.item_span_known = false;
    q.items.clear();
    q.sorted.clear();
    store.clear();
    if (store.capacity() * sizeof(PsFragment) > kKeptStoreBytes) store.shrink_to_fit();
    if (q.items.capacity() * sizeof(PsKeyItem) > kKeptStoreBytes / 2) {
        decltype(q.items)().swap(q.items);
        decltype(q.sorted)().swap(q.sorted);
    }
}

// ---- the scratch-line form of a fragment (the older method orders and reads these lines back) ----

namespace {

// "%f" (fixed, six decimals) by std::to_chars, which rounds exactly as printf does and is many
// times faster: a scratch line holds 14 numbers and a knot tens of thousands of patches.
char* put_fixed(char* at, char* end, double v) {
    const std::to_chars_result r = std::to_chars(at, end, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? r.ptr : at;
}

char* put_int(char* at, char* end, int v) {
    const std::to_chars_result r = std::to_chars(at, end, v);
    return r.ec == std::errc() ? r.ptr : at;
}

// Numbers beyond 1e300 would not fit the line buffer in fixed notation: printf writes them.
bool fits_fixed(const double* v, int n) {
    for (int i = 0; i < n; i++)
        if (!(std::fabs(v[i]) < 1e30)) return false;
    return true;
}

}  // namespace

void write_scratch_patch_line(FILE* out, const PsFragment& f) {
    const double* p = f.points;
    const double* s = f.shades;
    const double v[13] = {f.key, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], s[0], s[1], s[2], s[3]};
    const double angle = static_cast<double>(f.angle);
    if (!fits_fixed(v, 13) || !fits_fixed(&angle, 1)) {
        std::fprintf(out, "%f %f %f %f %f %f %f %f %f %f %f %f %f %d", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                     v[8], v[9], v[10], v[11], v[12], f.component);
        if (params.psmode == 11) std::fprintf(out, "  %f\n", angle);
        else if (params.psmode == 30) std::fprintf(out, " %d\n", f.patch_index);
        else std::fputc('\n', out);
        return;
    }
    char line[640];
    char *at = line, *end = line + sizeof line;
    for (int i = 0; i < 13; i++) {
        at = put_fixed(at, end, v[i]);
        *at++ = ' ';
    }
    at = put_int(at, end, f.component);
    if (params.psmode == 11) {
        *at++ = ' ';
        *at++ = ' ';
        at = put_fixed(at, end, angle);
    } else if (params.psmode == 30) {
        *at++ = ' ';
        at = put_int(at, end, f.patch_index);
    }
    *at++ = '\n';
    std::fwrite(line, 1, static_cast<size_t>(at - line), out);
}

void write_scratch_string_line(FILE* out, const PsFragment& f) {
    const double* p = f.points;
    const double v[7] = {f.key, p[0], p[1], p[2], p[3], p[4], p[5]};
    if (!fits_fixed(v, 7)) {
        std::fprintf(out, "%f %f %f %f %f %f %f 0 0 %d\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], f.component);
        return;
    }
    char line[400];
    char *at = line, *end = line + sizeof line;
    for (int i = 0; i < 7; i++) {
        at = put_fixed(at, end, v[i]);
        *at++ = ' ';
    }
    *at++ = '0';
    *at++ = ' ';
    *at++ = '0';
    *at++ = ' ';
    at = put_int(at, end, f.component);
    *at++ = '\n';
    std::fwrite(line, 1, static_cast<size_t>(at - line), out);
}

namespace {

struct ScratchLine {
    double key;
    size_t index;
};

// The leading number as sort -n reads it: blanks, an optional minus, digits with one decimal
// point. Anything else ends it; no digits at all read as 0.
double leading_number(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    const size_t start = i;
    if (i < line.size() && line[i] == '-') i++;
    bool digits = false, point = false;
    for (; i < line.size(); i++) {
        const char c = line[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else break;
    }
    double v = 0;
    if (!digits) return 0;
    std::from_chars(line.data() + start, line.data() + i, v);
    return v;
}

}  // namespace

void order_scratch_lines(std::vector<std::string>& lines, bool sort) {
    if (!sort) return;
    std::vector<ScratchLine> keyed;
    keyed.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
        const double key = leading_number(lines[i]);
        keyed.push_back({key, i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&lines](const ScratchLine& a, const ScratchLine& b) {
        if (a.key != b.key) return a.key < b.key;
        return lines[a.index] < lines[b.index];
    });
    std::vector<std::string> ordered;
    ordered.reserve(lines.size());
    for (const ScratchLine& k : keyed) ordered.push_back(std::move(lines[k.index]));
    lines.swap(ordered);
}

// Markers keep their data in the places the data-line writer reads: depth level in points[0];
// crossing x, y, lower and upper angle, sign, number in points[0..5]; cluster x, y in points[0..1];
// spin-plane point k, x, y in points[0..2] (the line holds k, 1, x, y).
// Reads one number of the line (blanks first); false when there is none.
static bool next_number(const char*& at, const char* end, double* v) {
    while (at < end && (*at == ' ' || *at == '\t')) at++;
    const std::from_chars_result r = std::from_chars(at, end, *v);
    if (r.ec != std::errc() || r.ptr == at) return false;
    at = r.ptr;
    return true;
}

bool parse_scratch_line(const std::string& line, bool patch, int mode, PsFragment* f) {
    const int numbers = patch ? 13 : 9;
    double v[13];
    const char* at = line.data();
    const char* end = at + line.size();
    for (int i = 0; i < numbers; i++)
        if (!next_number(at, end, &v[i])) return false;
    double component = 0;
    if (!next_number(at, end, &component) || component != std::floor(component) || component < -4 ||
        component > 1e9)
        return false;
    *f = PsFragment{};
    f->key = v[0];
    f->component = static_cast<int>(component);
    if (f->component == kPsSpinPlaneMarker) {
        f->points[0] = v[1];
        f->points[1] = v[3];
        f->points[2] = v[4];
        return true;
    }
    for (int i = 0; i < (patch ? 8 : 6); i++) f->points[i] = v[1 + i];
    if (!patch || f->component < 0) return true;
    for (int i = 0; i < 4; i++) f->shades[i] = v[9 + i];
    double extra = 0;
    if (mode == 11 && next_number(at, end, &extra)) f->angle = static_cast<float>(extra);
    else if (mode == 30 && next_number(at, end, &extra)) f->patch_index = static_cast<int>(extra);
    return true;
}
