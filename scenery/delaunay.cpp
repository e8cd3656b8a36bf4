// Owns the planar triangulation (a sweep from a seed circle over a hashed convex hull with
// iterative edge flips), the Voronoi diagram, their drawing and the `delaunay` command. Nothing is
// cached: every frame and every export triangulates afresh.
#include "scenery/delaunay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/colour/special_colours.h"

// Turns an array of x, y pairs into clockwise triangles (y up), derives Voronoi edges from them on
// request, and sends the result to OpenGL or an OBJ file. Drawing and export both begin with
// projected_beads and construct a PlanarTriangulation, whose constructor does all the work.
// Failure is reported only through triangulation_ok, which describes the latest construction, so
// callers test it straight after constructing and before using the triangles. The command handler
// writes delaunay_settings and two entries of special_colours; draw_delaunay reads them on its
// next call.
bool triangulation_ok = false;
static DelaunaySettings delaunay_settings;
static const std::map<int, std::string> delaunay_mode_names = {{1, "d"}, {2, "v"}, {3, "dv"}};

namespace {
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr std::size_t kNone = PlanarTriangulation::kNone;
// Carries no data. It is thrown by triangulate and link and caught in the PlanarTriangulation
// constructor, so it does not reach callers.
struct TriangulationFailed {};

// orient(p, q, r) < 0: the edge q to r is visible from p.
inline bool visible(double px, double py, double qx, double qy, double rx, double ry) {
    // With y up, a negative value means p, q, r turn counter-clockwise: (0,0), (1,0), (1,1) gives
    // 0*0 - 1*1 = -1. The hull runs clockwise, so this holds for an edge seen from outside.
    // Collinear points give 0 and count as not visible.
    return (qy - py) * (rx - qx) - (qx - px) * (ry - qy) < 0.0;
}

// Squared circumradius of (a, b, c) relative to a; infinity when it cannot be formed.
double circumradius2(double ax, double ay, double bx, double by, double cx, double cy) {
    const double dx = bx - ax, dy = by - ay, ex = cx - ax, ey = cy - ay;
    const double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey, d = dx * ey - dy * ex;
    // Collinear or coincident points have no circle. Infinity can never beat the running minimum
    // in triangulate, so such a triple is not chosen as the seed.
    if (d == 0.0) return std::numeric_limits<double>::infinity();
    // Solves for the centre relative to a. For (0,0), (2,0), (0,2): bl = cl = d = 4, so x = y = 1
    // and the squared radius is 2.
    const double x = (ey * bl - dy * cl) * 0.5 / d, y = (dx * cl - ex * bl) * 0.5 / d;
    const double r = x * x + y * y;
    return std::isfinite(r) ? r : std::numeric_limits<double>::infinity();
}

// Same algebra as circumradius2 but with a added back and no test for d = 0. The points must not
// be collinear; triangulate ensures this by accepting only a seed triple with a finite radius.
void circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double* x, double* y) {
    const double dx = bx - ax, dy = by - ay, ex = cx - ax, ey = cy - ay;
    const double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey, d = dx * ey - dy * ex;
    *x = ax + (ey * bl - dy * cl) * 0.5 / d;
    *y = ay + (dx * cl - ex * bl) * 0.5 / d;
}

// p1 inside the circle through p0, pr, pl (counter-clockwise in the orient convention).
bool in_circle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    // Working relative to p removes a common offset and reduces the test to a 3 by 3 determinant.
    // Its sign has this meaning only for clockwise corners with y up. The strict comparison leaves
    // four points on one circle unflipped, so legalise does not swap their diagonal back and
    // forth.
    const double dx = ax - px, dy = ay - py, ex = bx - px, ey = by - py, fx = cx - px, fy = cy - py;
    const double ap = dx * dx + dy * dy, bp = ex * ex + ey * ey, cp = fx * fx + fy * fy;
    return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx) < 0.0;
}

// The tolerance is absolute and applies per axis, not scaled to the coordinates. From magnitude 2
// upwards neighbouring doubles lie further apart than this, so there only equal values match.
inline bool near(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) <= kEpsilon && std::fabs(y1 - y2) <= kEpsilon;
}
}  // namespace

// Runs the whole sweep at once. On TriangulationFailed only the triangle list is emptied; twins
// and the hull arrays may keep partial contents and must not be read when triangulation_ok is
// false.
PlanarTriangulation::PlanarTriangulation(const std::vector<double>& coordinates) : coords(coordinates) {
    try {
        triangulate();
    } catch (const TriangulationFailed&) {
        triangulation_ok = false;
        triangles.clear();
    }
}

// Maps the direction from the seed centre to a slot without trigonometry. The value a grows from 0
// to 4 around the circle, so neighbouring directions share or adjoin slots. With 4 slots, offset
// (1,0) gives p = 1, a = 2, slot 2, and (0,1) gives p = 0, a = 3, slot 3.
std::size_t PlanarTriangulation::hash_key(double x, double y) const {
    const double dx = x - cx_, dy = y - cy_, s = std::fabs(dx) + std::fabs(dy);
    const double p = s > 0 ? dx / s : 0.0;  // the seed centre itself: slot 0
    const double a = dy > 0 ? 3 - p : 1 + p;
    const std::size_t size = hash_.size();
    // Rounding can bring a to exactly 4, which would index one past the end; the modulo wraps it
    // to slot 0.
    return static_cast<std::size_t>(std::floor(a / 4 * double(size))) % size;
}

// Makes x and y twins in both directions, or marks x as a hull edge when y is kNone. An index
// equal to the current size appends, which is how twins grows in step with triangles; an x beyond
// that would leave a gap and aborts the triangulation.
void PlanarTriangulation::link(std::size_t x, std::size_t y) {
    const std::size_t s = twins.size();
    if (x == s) twins.push_back(y);
    else if (x < s) twins[x] = y;
    else throw TriangulationFailed{};
    if (y != kNone) {
        const std::size_t s2 = twins.size();
        if (y == s2) twins.push_back(x);
        else if (y < s2) twins[y] = x;
    }
}

// The twins ta, tb and tc belong to the edges a to b, b to c and c to a, in that order. Corners
// must be clockwise with y up, since in_circle relies on it. The three links must run in ascending
// order because each appends one entry.
std::size_t PlanarTriangulation::add_triangle(std::size_t a, std::size_t b, std::size_t c, std::size_t ta,
                                              std::size_t tb, std::size_t tc) {
    const std::size_t t = triangles.size();
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
    link(t, ta);
    link(t + 1, tb);
    link(t + 2, tc);
    return t;
}

// Flips edges until every edge reachable from a is locally Delaunay; the explicit stack replaces
// recursion so that long flip chains cannot exhaust the call stack.
std::size_t PlanarTriangulation::legalise(std::size_t a) {
    // The stack vector is kept between calls and only depth is reset, so its storage is reused for
    // later points.
    std::size_t depth = 0, ar = 0;
    for (;;) {
        const std::size_t b = twins[a];
        // Edge indices move within one triangle by arithmetic modulo 3. For a = 7, a0 is 6, the
        // next edge al is 8 and the previous edge ar is 6.
        const std::size_t a0 = a - a % 3;
        ar = a0 + (a + 2) % 3;
        // A hull edge has no neighbour to flip with, so work resumes at the last postponed edge,
        // or ends when none is left.
        if (b == kNone) {
            if (depth == 0) break;
            a = stack_[--depth];
            continue;
        }
        // The shared edge runs from pr to pl. p0 is the corner facing it in a's triangle, p1 the
        // one facing it in b's triangle; a flip replaces the diagonal pr-pl by p0-p1.
        const std::size_t b0 = b - b % 3, al = a0 + (a + 1) % 3, bl = b0 + (b + 2) % 3;
        const std::size_t p0 = triangles[ar], pr = triangles[a], pl = triangles[al], p1 = triangles[bl];
        const double* xy = xy_.data();
        const bool illegal = in_circle(xy[2 * p0], xy[2 * p0 + 1], xy[2 * pr], xy[2 * pr + 1], xy[2 * pl],
                                       xy[2 * pl + 1], xy[2 * p1], xy[2 * p1 + 1]);
        if (!illegal) {
            if (depth == 0) break;
            a = stack_[--depth];
            continue;
        }
        // Overwriting one corner in each triangle performs the flip: a now runs from p1 to pl, and
        // b from p0 to pr.
        triangles[a] = p1;
        triangles[b] = p0;
        // Must be read before the links below overwrite twins[bl]. If bl was a hull edge, that
        // outer edge is now numbered a, so the hull entry naming bl has to be renamed or later
        // triangles would attach to an inner edge.
        const std::size_t hbl = twins[bl];
        if (hbl == kNone) {
            std::size_t e = hull_start;
            do {
                if (hull_tri[e] == bl) {
                    hull_tri[e] = a;
                    break;
                }
                e = hull_next[e];
            } while (e != hull_start);
        }
        // The outer twins of bl and ar move to a and b first; only then can ar and bl be joined as
        // the new diagonal. Linking ar first would lose its old twin.
        link(a, hbl);
        link(b, twins[ar]);
        link(ar, bl);
        // Two edges facing p0 may now be illegal. The loop goes on with a, which keeps its index,
        // and br waits on the stack.
        const std::size_t br = b0 + (b + 1) % 3;
        if (depth < stack_.size()) stack_[depth] = br;
        else stack_.push_back(br);
        depth++;
    }
    // The first postponed edge is handled last, so after a call on t + 2 this is the edge leaving
    // the inserted point towards the start of the original edge. The forward walk stores it in
    // hull_tri.
    return ar;
}

void PlanarTriangulation::triangulate() {
    const std::size_t n = coords.size() / 2;
    if (n == 0) throw TriangulationFailed{};
    for (double v : coords)
        if (!std::isfinite(v)) throw TriangulationFailed{};  // no order exists among such points
    double minx = coords[0], miny = coords[1], maxx = minx, maxy = miny;
    for (std::size_t k = 1; k < n; k++) {
        minx = std::min(minx, coords[2 * k]);
        maxx = std::max(maxx, coords[2 * k]);
        miny = std::min(miny, coords[2 * k + 1]);
        maxy = std::max(maxy, coords[2 * k + 1]);
    }
    // The seed starts from the point nearest the middle of the bounding box, so the sweep grows
    // outwards in all directions.
    const double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2;
    auto d2 = [&](std::size_t k, double x, double y) {
        const double dx = coords[2 * k] - x, dy = coords[2 * k + 1] - y;
        return dx * dx + dy * dy;
    };
    std::size_t i0 = 0, i1 = kNone, i2 = kNone;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; k++) {
        const double d = d2(k, cx, cy);
        if (d < best) best = d, i0 = k;
    }
    const double i0x = coords[2 * i0], i0y = coords[2 * i0 + 1];
    best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; k++) {
        if (k == i0) continue;
        const double d = d2(k, i0x, i0y);
        // Requiring d > 0 skips copies of the first seed point. When all points coincide, i1 stays
        // kNone and the triangulation fails.
        if (d > 0 && d < best) best = d, i1 = k;
    }
    if (i1 == kNone) throw TriangulationFailed{};
    double i1x = coords[2 * i1], i1y = coords[2 * i1 + 1];
    best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; k++) {
        if (k == i0 || k == i1) continue;
        const double r = circumradius2(i0x, i0y, i1x, i1y, coords[2 * k], coords[2 * k + 1]);
        if (r < best) best = r, i2 = k;
    }
    // Reached with i2 unset when there are only two points or all are collinear, since each radius
    // is then infinite.
    if (i2 == kNone) throw TriangulationFailed{};
    triangulation_ok = true;
    double i2x = coords[2 * i2], i2y = coords[2 * i2 + 1];
    // Forces the clockwise order that visible and in_circle expect. Seeds (0,0), (1,0), (0,1) give
    // -1, so the last two swap and the triangle becomes (0,0), (0,1), (1,0).
    if (visible(i0x, i0y, i1x, i1y, i2x, i2y)) {
        std::swap(i1, i2);
        std::swap(i1x, i2x);
        std::swap(i1y, i2y);
    }
    circumcentre(i0x, i0y, i1x, i1y, i2x, i2y, &cx_, &cy_);

    // The sweep works on a packed copy of the points in insertion order, so consecutive insertions
    // and the flips they cause touch neighbouring memory (the hull near the new point holds the
    // points inserted last); triangles and hull are mapped back to the caller's numbering at the end.
    struct Keyed {
        double d, x, y;
        std::size_t id;
    };
    std::vector<Keyed> keyed(n);
    for (std::size_t k = 0; k < n; k++) keyed[k] = {d2(k, cx_, cy_), coords[2 * k], coords[2 * k + 1], k};
    // Sorting by distance from the seed centre means that each new point lies outside the hull
    // built so far, apart from rounding. Ties on x and y put equal points side by side, which the
    // duplicate test in the sweep needs; the id makes the order fully determined.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.d != b.d) return a.d < b.d;
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.id < b.id;
    });
    std::vector<std::size_t> ids(n);
    xy_.resize(2 * n);
    std::size_t s0 = kNone, s1 = kNone, s2 = kNone;
    for (std::size_t k = 0; k < n; k++) {
        ids[k] = keyed[k].id;
        xy_[2 * k] = keyed[k].x;
        xy_[2 * k + 1] = keyed[k].y;
        if (keyed[k].id == i0) s0 = k;
        else if (keyed[k].id == i1) s1 = k;
        else if (keyed[k].id == i2) s2 = k;
    }
    // Swapping with an empty vector releases the memory before the sweep allocates its own arrays,
    // which clear() would not do.
    std::vector<Keyed>().swap(keyed);
    const double* xy = xy_.data();

    // About the square root of n slots, for example 4 for 10 points. A slot holds one hull point
    // and later ones overwrite it, so the table gives only a starting hint for the search.
    hash_.assign(static_cast<std::size_t>(std::ceil(std::sqrt(double(n)))), kNone);
    hull_prev.assign(n, 0);
    hull_next.assign(n, 0);
    hull_tri.assign(n, 0);
    // The hull is a circular doubly linked list indexed by sorted position. hull_tri holds the
    // half-edge that starts at each hull point; 0, 1 and 2 are the ones the first add_triangle
    // call creates.
    hull_next[s0] = s1, hull_next[s1] = s2, hull_next[s2] = s0;
    hull_prev[s0] = s2, hull_prev[s1] = s0, hull_prev[s2] = s1;
    hull_tri[s0] = 0, hull_tri[s1] = 1, hull_tri[s2] = 2;
    hull_start = s0;
    hash_[hash_key(i0x, i0y)] = s0;
    hash_[hash_key(i1x, i1y)] = s1;
    hash_[hash_key(i2x, i2y)] = s2;
    // A triangulation of n points has at most 2n - 5 triangles with three half-edges each, so 10
    // points reserve 45 entries and the sweep does not reallocate.
    const std::size_t room = n < 3 ? 3 : 3 * (2 * n - 5);
    triangles.reserve(room);
    twins.reserve(room);
    add_triangle(s0, s1, s2, kNone, kNone, kNone);

    double xp = 0, yp = 0;
    for (std::size_t k = 0; k < n; k++) {
        const std::size_t i = k;
        const double x = xy[2 * i], y = xy[2 * i + 1];
        // Skips a copy of the previous distinct point. It would otherwise create a triangle
        // without area.
        if (k > 0 && near(x, y, xp, yp)) continue;
        xp = x, yp = y;
        // The seed points are already in the mesh. Comparing coordinates rather than indices also
        // drops their duplicates.
        if (near(x, y, i0x, i0y) || near(x, y, i1x, i1y) || near(x, y, i2x, i2y)) continue;

        std::size_t start = 0;
        const std::size_t key = hash_key(x, y);
        // Probes onward from the point's own direction until it finds a live hull point. A point
        // whose hull_next is itself has been swallowed by the hull and is passed over.
        for (std::size_t j = 0; j < hash_.size(); j++) {
            start = hash_[(key + j) % hash_.size()];
            if (start != kNone && start != hull_next[start]) break;
        }
        // Steps back one edge because the hashed point may lie in the middle of the visible
        // stretch.
        start = hull_prev[start];
        std::size_t e = start, q;
        // Walks forward to the first edge the new point can see. Coming back to start means that
        // no edge is visible, which rounding can cause, and the point is then left out of the
        // triangles.
        while (q = hull_next[e], !visible(x, y, xy[2 * e], xy[2 * e + 1], xy[2 * q], xy[2 * q + 1])) {
            e = q;
            if (e == start) {
                e = kNone;
                break;
            }
        }
        if (e == kNone) continue;

        // The first triangle covers the edge from e to its successor. Its third half-edge pairs
        // with the old hull edge and is the only one that needs checking; the other two are new
        // outer edges.
        std::size_t t = add_triangle(e, i, hull_next[e], kNone, kNone, hull_tri[e]);
        hull_tri[i] = legalise(t + 2);
        // Flips rewrite a, b and ar but leave al in place, so t is still the edge from e to the
        // new point after legalise.
        hull_tri[e] = t;

        std::size_t nx = hull_next[e];
        // Closes further visible edges ahead. Each triangle joins the open edge i to nx with the
        // hull edge nx to q, and linking nx to itself marks it as removed for the hash search.
        while (q = hull_next[nx], visible(x, y, xy[2 * nx], xy[2 * nx + 1], xy[2 * q], xy[2 * q + 1])) {
            t = add_triangle(nx, i, q, hull_tri[i], kNone, hull_tri[nx]);
            hull_tri[i] = legalise(t + 2);
            hull_next[nx] = nx;
            nx = q;
        }
        // Looking backwards is needed only if the very first edge tested was visible; otherwise
        // the search has already found the edge before e to be hidden.
        if (e == start) {
            while (q = hull_prev[e], visible(x, y, xy[2 * q], xy[2 * q + 1], xy[2 * e], xy[2 * e + 1])) {
                t = add_triangle(q, i, e, kNone, hull_tri[e], hull_tri[q]);
                // The result is ignored here because the edge leaving i is now an inner one; the
                // outer edge is t, from q to i.
                legalise(t + 2);
                hull_tri[q] = t;
                hull_next[e] = e;
                e = q;
            }
        }
        // Splices i between e and nx, the two ends of the visible stretch. Both are still on the
        // hull, which makes e a valid hull_start.
        hull_start = hull_prev[i] = e;
        hull_next[e] = hull_prev[nx] = i;
        hull_next[i] = nx;
        // Both entries are refreshed, since their slots may name points that have just been
        // removed.
        hash_[hash_key(x, y)] = i;
        hash_[hash_key(xy[2 * e], xy[2 * e + 1])] = e;
    }
    // From sorted positions back to the caller's numbering: if ids[0] is 7, corner 0 becomes 7.
    // twins and the values in hull_tri number half-edges, not points, so they stay as they are.
    for (std::size_t& c : triangles) c = ids[c];
    std::vector<std::size_t> prev(n), next(n), tri(n);
    // Entries are meaningful only for points on the final hull, reached by following hull_next
    // from hull_start. Points inside or skipped keep leftover values.
    for (std::size_t k = 0; k < n; k++) {
        prev[ids[k]] = ids[hull_prev[k]];
        next[ids[k]] = ids[hull_next[k]];
        tri[ids[k]] = hull_tri[k];
    }
    hull_prev.swap(prev);
    hull_next.swap(next);
    hull_tri.swap(tri);
    hull_start = ids[hull_start];
    std::vector<double>().swap(xy_);
}

// Circumcentres are the Voronoi vertices; an interior edge of the triangulation joins the centres
// of its two triangles, a hull edge sends a ray from its one centre outwards (away from the
// opposite corner), clipped to the box.
VoronoiDiagram compute_voronoi(const std::vector<VoronoiPoint>& points, const std::vector<unsigned>& triangles,
                               VoronoiBox box) {
    VoronoiDiagram out;
    // For x from 0 to 10, wx is 3 and the box spans -3 to 13. The added 1 keeps a width even if
    // all points share one coordinate.
    if (box.xmin == box.xmax && box.ymin == box.ymax && !points.empty()) {
        double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
        for (const VoronoiPoint& p : points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        const double wx = 0.2 * (x1 - x0) + 1, wy = 0.2 * (y1 - y0) + 1;
        box = {x0 - wx, y0 - wy, x1 + wx, y1 + wy};
    }
    const std::size_t nt = triangles.size() / 3;
    if (nt == 0) return out;
    std::vector<VoronoiPoint> centre(nt);
    std::vector<bool> valid(nt, false);
    for (std::size_t t = 0; t < nt; t++) {
        // Corner indices are used unchecked, so each must be below points.size().
        const VoronoiPoint &a = points[triangles[3 * t]], &b = points[triangles[3 * t + 1]],
                           &c = points[triangles[3 * t + 2]];
        const double D = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        // D is four times the signed area. Triangles that are nearly flat have a centre far away
        // or undefined, so they stay invalid and contribute neither a vertex nor an edge.
        if (std::fabs(D) < 1e-10) continue;
        const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
        centre[t] = {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / D,
                     (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / D};
        valid[t] = true;
    }
    // Groups triangles by undirected edge. Sorting the two ends makes both directions meet under
    // one key: triangles 0,1,2 and 1,2,3 both land in the entry for (1,2).
    std::map<std::pair<unsigned, unsigned>, std::vector<std::size_t>> users;
    for (std::size_t t = 0; t < nt; t++) {
        const unsigned t0 = triangles[3 * t], t1 = triangles[3 * t + 1], t2 = triangles[3 * t + 2];
        for (auto e : {std::make_pair(t0, t1), std::make_pair(t1, t2), std::make_pair(t0, t2)})
            users[{std::min(e.first, e.second), std::max(e.first, e.second)}].push_back(t);
    }
    for (const auto& [key, ts] : users) {
        if (ts.size() == 2) {
            if (valid[ts[0]] && valid[ts[1]]) out.edges.push_back({centre[ts[0]], centre[ts[1]]});
            continue;
        }
        // One user marks a hull edge. Edges with more than two users, possible only in input that
        // is not a proper mesh, are dropped.
        if (ts.size() != 1 || !valid[ts[0]]) continue;
        const std::size_t t = ts[0];
        const VoronoiPoint &a = points[key.first], &b = points[key.second], &c = centre[t];
        double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        if (len == 0) continue;
        dx /= len, dy /= len;
        double nx = -dy, ny = dx;
        unsigned o = triangles[3 * t];
        for (int k = 0; k < 3; k++)
            if (triangles[3 * t + k] != key.first && triangles[3 * t + k] != key.second) o = triangles[3 * t + k];
        if (!(nx * (points[o].x - c.x) + ny * (points[o].y - c.y) <= 0)) nx = -nx, ny = -ny;
        // Finds the nearest box side ahead of the ray. From (2,1) in direction (0.6,0.8) with xmax
        // 5 and ymax 9 the distances are 5 and 10, so the ray ends at (5,5). Sides already passed
        // give a negative distance and are ignored; if none is left, no ray is added.
        double tmin = std::numeric_limits<double>::infinity();
        auto consider = [&](double s) {
            if (s > 0 && s < tmin) tmin = s;
        };
        if (std::fabs(nx) > 1e-12) consider(nx > 0 ? (box.xmax - c.x) / nx : (box.xmin - c.x) / nx);
        if (std::fabs(ny) > 1e-12) consider(ny > 0 ? (box.ymax - c.y) / ny : (box.ymin - c.y) / ny);
        if (std::isfinite(tmin)) out.edges.push_back({c, {c.x + tmin * nx, c.y + tmin * ny}});
    }
    // Invalid triangles are left out, so positions in vertices need not match triangle numbers.
    for (std::size_t t = 0; t < nt; t++)
        if (valid[t]) out.vertices.push_back(centre[t]);
    return out;
}

namespace {
// Drops z and keeps bead order, so a corner index from the triangulation is also a bead index.
std::vector<double> projected_beads() {
    std::vector<double> xy(2 * std::size_t(knot.bead_count));
    for (int k = 0; k < knot.bead_count; k++) {
        xy[2 * k] = knot.bead_positions[k].x;
        xy[2 * k + 1] = knot.bead_positions[k].y;
    }
    return xy;
}
}  // namespace

void draw_delaunay() {
    const std::vector<double> xy = projected_beads();
    PlanarTriangulation tri(xy);
    if (!triangulation_ok) return;
    // Saved after the early return above, so each push has its pop and the caller's polygon, line,
    // enable and colour state comes back unchanged.
    glPushAttrib(GL_POLYGON_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    // Line mode makes the filled GL_TRIANGLES below appear as outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glLineWidth(1);
    const DelaunaySettings& s = delaunay_settings;
    if (s.mode & 2) {
        std::vector<VoronoiPoint> pts(knot.bead_count);
        for (int k = 0; k < knot.bead_count; k++) pts[k] = {xy[2 * k], xy[2 * k + 1]};
        std::vector<unsigned> corners(tri.triangles.begin(), tri.triangles.end());
        // The all-zero box asks compute_voronoi to size the box from the points.
        const VoronoiDiagram v = compute_voronoi(pts, corners, {0, 0, 0, 0});
        gl_packed_colour(special_colours.colV);
        glLineWidth(float(s.voronoi_width));
        glBegin(GL_LINES);
        for (const VoronoiEdge& e : v.edges) {
            const double len = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
            // Hides edges outside the length range set by vedge. Rays clipped to the box are
            // measured by their clipped length.
            if (len < s.vedge_min || len > s.vedge_max) continue;
            glVertex3d(e.a.x, e.a.y, 0);
            glVertex3d(e.b.x, e.b.y, 0);
        }
        glEnd();
    }
    if (s.mode & 1) {
        gl_packed_colour(special_colours.colD);
        glLineWidth(float(s.delaunay_width));
        glBegin(GL_TRIANGLES);
        for (std::size_t c : tri.triangles) {
            // The triangulation is drawn at the beads' real height, whereas the Voronoi edges lie
            // in the plane z = 0.
            const Vec3& p = knot.bead_positions[c];
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
    glPopAttrib();
}

static void export_delaunay_obj(const char* word) {
    const std::vector<double> xy = projected_beads();
    PlanarTriangulation tri(xy);
    if (!triangulation_ok || tri.triangles.size() < 3) {
        report_message("!operation failed for reasons unknown (but time will tell)");
        return;
    }
    // The sign of the first triangle's normal over the 3-D beads: mirror x when it points down, so
    // the faces keep an outward (counter-clockwise from above) order.
    const Vec3 &p0 = knot.bead_positions[tri.triangles[0]], &p1 = knot.bead_positions[tri.triangles[1]],
               &p2 = knot.bead_positions[tri.triangles[2]];
    // Only the z component of the cross product is needed. Corners (0,0), (0,1), (1,0) give -1, so
    // x is mirrored and they become (0,0), (0,1), (-1,0), which is counter-clockwise.
    const double nz = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    const double mult = nz >= 0 ? 1.0 : -1.0;
    print_format("mult is %f\n", mult);
    char name[kWordSize];
    // Cutting the name 8 characters short of the buffer leaves room for the suffix.
    std::snprintf(name, sizeof name - 8, "%s", word && *word ? word : "del");
    add_suffix_if_missing(".obj", name);
    FILE* f = open_output_path(name);
    if (!f) return;
    // Writes all beads, including any the sweep skipped, so that a face index is simply the bead
    // index plus one, as OBJ counts from 1.
    for (int k = 0; k < knot.bead_count; k++) {
        const Vec3& p = knot.bead_positions[k];
        std::fprintf(f, "v %f %f %f\n", mult * p.x, p.y, p.z);
    }
    for (std::size_t t = 0; t + 2 < tri.triangles.size(); t += 3)
        std::fprintf(f, "f %lu %lu %lu\n", (unsigned long)tri.triangles[t] + 1, (unsigned long)tri.triangles[t + 1] + 1,
                     (unsigned long)tri.triangles[t + 2] + 1);
    // Buffered data may fail to reach the disk only at closing, so success is reported after this
    // test.
    if (std::fclose(f) != 0) return;
    print_format("number of triangles is %d\n", int(tri.triangles.size() / 3));
    print_format("exported to `%s'\n", name);
}

namespace {
// Prints a fixed example of three triangles: three vertices and seven edges, of which two join
// neighbouring centres and five are rays. The first centre is (0.5, 0.24375).
void voronoi_self_test() {
    const std::vector<VoronoiPoint> pts = {{0, 0}, {1, 0}, {0.5, 0.8}, {1.5, 0.8}, {1, 1.5}};
    const std::vector<unsigned> tris = {0, 1, 2, 1, 2, 3, 2, 3, 4};
    const VoronoiDiagram v = compute_voronoi(pts, tris, {0, 0, 0, 0});
    // stdio, not iostream: a program that includes <iostream> anywhere builds the eight standard
    // streams and their locales at every start.
    std::printf("Voronoi vertices (%zu):\n", v.vertices.size());
    for (const VoronoiPoint& p : v.vertices) std::printf("  (%g, %g)\n", p.x, p.y);
    std::printf("\nVoronoi edges (%zu):\n", v.edges.size());
    for (const VoronoiEdge& e : v.edges) std::printf("  (%g, %g)  ->  (%g, %g)\n", e.a.x, e.a.y, e.b.x, e.b.y);
    std::fflush(stdout);
}

bool is_number(unsigned char type) { return type & (ARG_INT | ARG_REAL); }

void print_widths() {
    print_format("delaunay lw = %.1f, voronoi lw = %.1f\n", delaunay_settings.delaunay_width,
                 delaunay_settings.voronoi_width);
}
void print_mode() {
    auto it = delaunay_mode_names.find(delaunay_settings.mode);
    print_formatted_string("delaunay / voronoi mode set to `%s'\n",
                           it == delaunay_mode_names.end() ? "" : it->second.c_str());
}
void print_vedge() {
    print_format("%f < voronoi edge length < %f\n", delaunay_settings.vedge_min, delaunay_settings.vedge_max);
}

// argv[1] is the first word after the command name, while types, ints and d start at 0 for that
// same word, so types[1] and d[1] describe argv[2].
int delaunay_command(char argv[][kWordSize], int* ints, double* d, unsigned char* types, int argc) {
    if (argc < 1) return 1;
    DelaunaySettings& s = delaunay_settings;
    const char* key = argv[1];
    if (!std::strcmp(key, "objout")) {
        export_delaunay_obj(argc >= 2 ? argv[2] : nullptr);
    } else if (!std::strcmp(key, "lw")) {
        if (argc >= 2) {
            if (!is_number(types[1])) {
                report_formatted_string("!bad value `%s', expecting a number", argv[2]);
                return 1;
            }
            // A lone width applies to both drawings. With a further word, a leading v selects the
            // Voronoi width and anything else the triangulation width.
            if (argc == 2) s.delaunay_width = s.voronoi_width = d[1];
            else if (argv[3][0] == 'v') s.voronoi_width = d[1];
            else s.delaunay_width = d[1];
            request_view_redisplay();
        }
        print_widths();
    } else if (!std::strcmp(key, "mode")) {
        if (argc >= 2) {
            const char* w = argv[2];
            if (types[1] & ARG_INT) {
                if (ints[1] < 1 || ints[1] > 3) {
                    report_formatted_int("!bad value `%d'", ints[1]);
                    return 1;
                }
                s.mode = ints[1];
            } else if (!std::strcmp(w, "d")) s.mode = 1;
            else if (!std::strcmp(w, "v")) s.mode = 2;
            else if (!std::strcmp(w, "dv") || !std::strcmp(w, "vd")) s.mode = 3;
            else {
                report_formatted_string("!unrecognized option `%s'", w);
                return 1;
            }
            request_view_redisplay();
        }
        print_mode();
    } else if (!std::strcmp(key, "colour") || !std::strcmp(key, "color")) {
        if (argc < 2) {
            print_text("usage: delaunay colour SPEC [d|v]\n");
            return 1;
        }
        // A bit mask like the drawing mode: 1 for the triangulation, 2 for the Voronoi diagram, 3
        // for both. The target and the colour are both checked before either colour changes.
        int target = 3;
        if (argc >= 3) {
            if (!std::strcmp(argv[3], "d")) target = 1;
            else if (!std::strcmp(argv[3], "v")) target = 2;
            else {
                report_formatted_string("!unknown option `%s'", argv[3]);
                return 1;
            }
        }
        int R, G, B;
        if (!colour_spec_to_rgb(argv[2], &R, &G, &B, nullptr, nullptr, nullptr)) return 1;
        // Red goes in the lowest byte and the top byte is fully opaque: 255, 128, 0 becomes
        // 0xff0080ff.
        const PackedColour c = PackedColour(R & 0xff) | PackedColour(G & 0xff) << 8 | PackedColour(B & 0xff) << 16 |
                               0xff000000u;
        if (target & 1) special_colours.colD = c;
        if (target & 2) special_colours.colV = c;
        request_view_redisplay();
    } else if (!std::strcmp(key, "vedge")) {
        // One number changes only the upper limit; two set the lower and then the upper. Both are
        // checked before either is stored.
        if (argc == 2) {
            if (!is_number(types[1])) {
                report_formatted_string("!bad value `%s', expecting a number", argv[2]);
                return 1;
            }
            s.vedge_max = d[1];
        } else if (argc >= 3) {
            if (!is_number(types[1]) || !is_number(types[2])) {
                report_formatted_string("!bad value `%s', expecting a number", is_number(types[1]) ? argv[3] : argv[2]);
                return 1;
            }
            s.vedge_min = d[1];
            s.vedge_max = d[2];
        }
        if (argc >= 2) request_view_redisplay();
        print_vedge();
    } else if (!std::strcmp(key, "voronoi")) {
        voronoi_self_test();
    } else {
        report_formatted_string("!unknown option `%s'", key);
    }
    return 1;
}
}  // namespace

void register_delaunay_commands() { register_command("delaunay,dela,voronoi,voro", delaunay_command); }
