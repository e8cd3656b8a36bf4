// Finds the crossings of a polygon's projection and compares its Gauss code with the diagram's.
#include "programs/diagram/projection_check.h"

#include <algorithm>
#include <cmath>

namespace diagram {

namespace {

// Turns a closed polygon in space into the signed Gauss code of its shadow on the xy plane, and
// checks that code against the one a diagram prescribes. Edges become segments, sorted by their
// left end so that a sweep tests only pairs whose x ranges overlap. Each crossing found adds two
// events, which are then sorted along their components and reduced to passages. The comparison
// renumbers crossings but neither rotates nor reorders components, so both codes must start at
// matching points.
struct Segment {
    int component, index;
    Point3 a, b;
    double min_x, max_x;
};

// Twice the signed area of triangle abc: positive when c lies left of the line from a to b, zero
// when the three are collinear.
double orient(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// A passage with its place on the component: segment index first, then the fraction t of the way
// along that segment.
struct Event {
    int index;
    double t;
    Passage passage;
};

}  // namespace

// Crossing sign: with the over direction o and the under direction u in the plane, the sign of
// o x u (right-handed: positive when the under-strand goes to the left of the over-strand).
bool projection_gauss_code(const Polygon& polygon, std::vector<std::vector<Passage>>* code, std::string* error) {
    std::vector<Segment> segs;
    for (size_t c = 0; c < polygon.components.size(); c++) {
        const std::vector<Point3>& p = polygon.components[c];
        for (size_t i = 0; i < p.size(); i++) {
            const Point3& a = p[i];
            // The modulo closes the polygon: the last point is joined to the first.
            const Point3& b = p[(i + 1) % p.size()];
            segs.push_back(Segment{static_cast<int>(c), static_cast<int>(i), a, b, std::min(a.x, b.x), std::max(a.x, b.x)});
        }
    }
    std::sort(segs.begin(), segs.end(), [](const Segment& s, const Segment& t) { return s.min_x < t.min_x; });
    std::vector<std::vector<Event>> events(polygon.components.size());
    int crossing_count = 0;
    for (size_t i = 0; i < segs.size(); i++) {
        const Segment& s = segs[i];
        // Sorted by min_x, so the first segment starting right of s.max_x ends the search for s.
        for (size_t j = i + 1; j < segs.size() && segs[j].min_x <= s.max_x; j++) {
            const Segment& t = segs[j];
            if (s.component == t.component) {
                int len = static_cast<int>(polygon.components[static_cast<size_t>(s.component)].size());
                int gap = std::abs(s.index - t.index);
                // A gap of len - 1 is the closing segment against segment 0, e.g. 4 and 0 of five.
                if (gap == 1 || gap == len - 1 || gap == 0) continue;  // neighbours share a point
            }
            // Collinear segments lying apart make all four orientations zero; the x and y range
            // tests drop them before they count as touching.
            if (std::max(s.a.y, s.b.y) < std::min(t.a.y, t.b.y) || std::max(t.a.y, t.b.y) < std::min(s.a.y, s.b.y))
                continue;
            double o1 = orient(s.a.x, s.a.y, s.b.x, s.b.y, t.a.x, t.a.y);
            double o2 = orient(s.a.x, s.a.y, s.b.x, s.b.y, t.b.x, t.b.y);
            double o3 = orient(t.a.x, t.a.y, t.b.x, t.b.y, s.a.x, s.a.y);
            double o4 = orient(t.a.x, t.a.y, t.b.x, t.b.y, s.b.x, s.b.y);
            if ((o1 > 0 && o2 > 0) || (o1 < 0 && o2 < 0) || (o3 > 0 && o4 > 0) || (o3 < 0 && o4 < 0)) continue;
            if (o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0) {
                *error = "the projection is not generic (segments touch)";
                return false;
            }
            // The orientation varies linearly along a segment and vanishes at the crossing: o3 =
            // 2, o4 = -6 gives ts = 2 / 8 = 0.25.
            double ts = o3 / (o3 - o4), tt = o1 / (o1 - o2);
            double zs = s.a.z + ts * (s.b.z - s.a.z), zt = t.a.z + tt * (t.b.z - t.a.z);
            // Negated so that a NaN height difference is refused as well.
            if (!(std::fabs(zs - zt) > 1e-12)) {
                *error = "two strands meet in space";
                return false;
            }
            bool s_over = zs > zt;
            const Segment& over = s_over ? s : t;
            const Segment& under = s_over ? t : s;
            // Over going east (1, 0) and under going north (0, 1) give 1, a positive crossing, as
            // in Crossing::sign().
            double cross = (over.b.x - over.a.x) * (under.b.y - under.a.y) - (over.b.y - over.a.y) * (under.b.x - under.a.x);
            int sign = cross > 0 ? 1 : -1;
            int id = crossing_count++;
            events[static_cast<size_t>(s.component)].push_back(Event{s.index, ts, Passage{id, s_over, sign}});
            events[static_cast<size_t>(t.component)].push_back(Event{t.index, tt, Passage{id, !s_over, sign}});
        }
    }
    // Written only after the sweep succeeds; a component without crossings keeps an empty list.
    code->assign(polygon.components.size(), {});
    for (size_t c = 0; c < events.size(); c++) {
        std::sort(events[c].begin(), events[c].end(),
                  [](const Event& a, const Event& b) { return a.index != b.index ? a.index < b.index : a.t < b.t; });
        for (const Event& e : events[c]) (*code)[c].push_back(e.passage);
    }
    return true;
}

std::vector<std::vector<Passage>> diagram_gauss_code(const PlanarDiagram& d) {
    std::vector<std::vector<Passage>> code;
    for (const std::vector<int>& comp : d.components) {
        code.emplace_back();
        for (int e : comp) {
            const Edge& ed = d.edges[static_cast<size_t>(e)];
            // A head is an incoming slot, and slot 0 is the incoming under-strand, so any other
            // head slot is an over passage.
            code.back().push_back(Passage{ed.head, ed.head_slot != 0, d.crossings[static_cast<size_t>(ed.head)].sign()});
        }
    }
    return code;
}

bool same_gauss_code(const std::vector<std::vector<Passage>>& a, const std::vector<std::vector<Passage>>& b,
                     std::string* error) {
    if (a.size() != b.size()) {
        *error = "the drawing has the wrong number of components";
        return false;
    }
    size_t total = 0;
    for (const auto& comp : a) total += comp.size();
    // Partial maps in both directions keep the renumbering one-to-one; -1 means not yet paired.
    std::vector<int> a_to_b(total, -1), b_to_a(total, -1);
    for (size_t c = 0; c < a.size(); c++) {
        if (a[c].size() != b[c].size()) {
            *error = "component " + std::to_string(c + 1) + " of the drawing passes " + std::to_string(a[c].size()) +
                     " crossings instead of " + std::to_string(b[c].size());
            return false;
        }
        for (size_t k = 0; k < a[c].size(); k++) {
            const Passage& p = a[c][k];
            const Passage& q = b[c][k];
            // Ids index the maps, so they must stay below the passage count.
            if (p.crossing < 0 || q.crossing < 0 || static_cast<size_t>(p.crossing) >= total ||
                static_cast<size_t>(q.crossing) >= total) {
                *error = "crossing numbers out of range";
                return false;
            }
            int& ab = a_to_b[static_cast<size_t>(p.crossing)];
            int& ba = b_to_a[static_cast<size_t>(q.crossing)];
            // Ids 0 1 0 1 match 1 0 1 0, but fail against 0 1 1 0 at the third passage, where 0 is
            // already paired with 0.
            if ((ab >= 0 && ab != q.crossing) || (ba >= 0 && ba != p.crossing) || p.over != q.over || p.sign != q.sign) {
                *error = "the drawing's Gauss code differs from the diagram's";
                return false;
            }
            ab = q.crossing;
            ba = p.crossing;
        }
    }
    return true;
}

}  // namespace diagram
