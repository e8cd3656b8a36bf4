// Whole-knot operations on a Knot's filament list: sorting and reordering, tags, the cut
// protocol of marks, edge-pair walks, the open ends around a tangle site, knot-wide edge edits.
#include <algorithm>
#include <cmath>

#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot.h"

// ---- Sorting and reordering ----

static void sort_by_key(FilamentList& filaments) {
    // The stable sort leaves filaments with equal keys in their present order. Callers fill every
    // sortKey just before, because the orderings share that field and it may still hold values
    // from the last one.
    std::stable_sort(filaments.begin(), filaments.end(),
                     [](const Filament& p, const Filament& q) { return p.sortKey < q.sortKey; });
}

static void sort_by_tag(FilamentList& filaments) {
    std::stable_sort(filaments.begin(), filaments.end(), [](const Filament& p, const Filament& q) { return p.tag < q.tag; });
}

static void verbose_note(const char* text) {
    if (params.verbose >= 2) print_text(text);
}

// A mode without a case, such as 4, leaves the order as it is and prints nothing. The notes appear
// only from verbose level 2 on.
void Knot::sortFilaments(int mode) {
    switch (mode) {
    case 0:
        verbose_note("sort by number of edges\n");
        std::stable_sort(filaments.begin(), filaments.end(),
                         [](const Filament& p, const Filament& q) { return p.numEdges() < q.numEdges(); });
        break;
    case 1:
        verbose_note("sort by minimum z value of centre of mass\n");
        sortByCentreHeight();
        break;
    case 2:
        verbose_note("slowly sort by minimum z value of centre of mass\n");
        sortByCentreHeightSlowly();
        break;
    case 3:
        verbose_note("sorting filaments randomly\n");
        shuffleFilaments();
        break;
    case 5:
        verbose_note("reversing order of components\n");
        reverseFilamentOrder();
        break;
    case 6:
        sortByLength();
        break;
    case 7:
        verbose_note("sorting filaments by angle\n");
        sortByAngle();
        break;
    default:
        break;
    }
}

// Shortest first; each length is computed once and kept in sortKey rather than recomputed in every
// comparison.
void Knot::sortByLength() {
    for (Filament& f : filaments) f.sortKey = f.length();
    sort_by_key(filaments);
}

void Knot::sortByCentreHeight() {
    for (Filament& f : filaments) f.sortKey = f.centre().z;
    sort_by_key(filaments);
}

// Gives the order of sortByCentreHeight but computes both centres again in each comparison, and
// leaves sortKey untouched.
void Knot::sortByCentreHeightSlowly() {
    std::stable_sort(filaments.begin(), filaments.end(),
                     [](const Filament& p, const Filament& q) { return p.centre().z < q.centre().z; });
}

// Orders by the direction of the centre seen from the z axis, with keys from -pi to pi. Centres at
// (0, -1), (1, 0) and (0, 1) get -pi/2, 0 and pi/2 and so come in that order.
void Knot::sortByAngle() {
    for (Filament& f : filaments) {
        Vec3 c = f.centre();
        f.sortKey = std::atan2(c.y, c.x);
    }
    sort_by_key(filaments);
}

// The key is the centre's component along the direction, scaled by its length. The length
// therefore does not affect the order, but a zero vector makes all keys equal and leaves the list
// unchanged.
void Knot::sortAlongDirection(const Vec3& direction) {
    print_format("dir %f %f %f\n", direction.x, direction.y, direction.z);
    for (Filament& f : filaments) {
        Vec3 c = f.centre();
        f.sortKey = dot_product(&c, &direction);
    }
    sort_by_key(filaments);
}

// Overwrites all tags with random numbers and sorts by them, so tags set earlier are lost.
void Knot::shuffleFilaments() {
    for (Filament& f : filaments) f.tag = rand_integer(-2000000000, 2000000000);
    sort_by_tag(filaments);
}

// Filament i gets key (k + i) mod n, so the last k filaments come first. The remainder is taken
// into 0..n-1 for every k, however negative.
int Knot::rotateFilamentOrder(int k) {
    int n = numFilaments();
    // An empty list must leave here, since the remainder by n = 0 below is undefined.
    if (k == 0 || n == 0) return 1;
    // With n = 5 and k = -2 the remainder is -2, and adding 5 gives shift 3. Filaments 0 to 4 then
    // get keys 3, 4, 0, 1, 2, so filament 2 comes first.
    long long shift = ((static_cast<long long>(k) % n) + n) % n;
    for (int i = 0; i < n; i++) filaments[i].sortKey = static_cast<double>((shift + i) % n);
    sort_by_key(filaments);
    return 1;
}

void Knot::setAllTags(int t) {
    for (Filament& f : filaments) f.tag = t;
}

void Knot::boundingBox(Vec3& max, Vec3& min) const {
    // The limits start inverted so that the first vertex replaces them, which assumes coordinates
    // within 1e9 of zero. A knot without vertices returns them unchanged, with max below min.
    set_vector(&max, -1e9, -1e9, -1e9);
    set_vector(&min, 1e9, 1e9, 1e9);
    for (const Filament& f : filaments) {
        for (const Vertex& v : f.vertices) {
            max_vector(&max, &max, &v.point);
            min_vector(&min, &min, &v.point);
        }
    }
}

// ---- Marks and cuts ----

static void report_marked(const Knot& k, int m, int marked) {
    if (params.verbose >= 3) print_format("total edges marked in %s with %d is %d\n", k.name.c_str(), m, marked);
}

void Knot::markAllEdges(int m) {
    int marked = 0;
    for (Filament& f : filaments) {
        for (Edge& e : f.edges) e.mark = m;
        marked += f.numEdges();
    }
    report_marked(*this, m, marked);
}

void Knot::markEdges(const EdgePredicate& choose, int m) {
    int marked = 0;
    for (Filament& f : filaments) marked += f.markEdges(choose, m);
    report_marked(*this, m, marked);
}

void Knot::markRunInEachFilament(int start, int count, int m) {
    if (count == 0) return;
    for (Filament& f : filaments) f.markRun(start, count, m);
}

void Knot::swapMarks(int a, int b) {
    for (Filament& f : filaments) {
        for (Edge& e : f.edges) {
            // The else keeps an edge just changed from a to b from being changed back: with a = 1
            // and b = 2, marks 1, 2, 3 become 2, 1, 3.
            if (e.mark == a) e.mark = b;
            else if (e.mark == b) e.mark = a;
        }
    }
}

// Builds a new list in which each cut filament is replaced, at its place, by its pieces, and
// returns the total of the cuts reported by cutAtMarks.
int Knot::cutByMark(int m) {
    if (params.verbose >= 3) print_format(">>>>>>>>>>>!!! cutting  %s with mark %d\n", name.c_str(), m);
    FilamentList cut;
    int total = 0;
    for (Filament& f : filaments) {
        int c = 0;
        FragmentList fragments = f.cutAtMarks(m, c);
        if (c > 0) {
            for (Filament& piece : fragments) {
                for (int i = 0; i < 3; i++) piece.colour[i] = f.colour[i];
                cut.push_back(std::move(piece));
            }
        } else {
            // An uncut filament is moved over whole, and its fragments are discarded. The emptied
            // original is not read again, because the entire list is replaced after the loop.
            cut.push_back(std::move(f));
        }
        total += c;
    }
    filaments.swap(cut);
    // Vertices are renumbered once the new list is in place, so the description and later
    // edge-pair walks use indices that fit the pieces.
    numberVertices();
    if (params.verbose >= 3) print_std_string(describe());
    return total;
}

// ---- Edge pairs ----

int Knot::forEachEdgePairOf(const Filament& f1, const Filament& f2, const EdgePairFunction& fn) {
    if (!fn) return 0;
    int calls = 0;
    for (const Edge& e1 : f1.edges) {
        for (const Edge& e2 : f2.edges) {
            fn(e1, e2);
            calls++;
        }
    }
    return calls;
}

// Pairs (e1, e2) with e1 not after e2 that share no vertex number; a closed triangle has none.
int Knot::forEachNonAdjacentEdgePair(const Filament& f, const EdgePairFunction& fn) {
    int n = f.numEdges();
    // In these cases every pair of edges shares a vertex: two edges of an open filament meet, and
    // so do any two sides of a triangle.
    if (!fn || n < 3 || (n == 3 && f.closed)) return 0;
    int calls = 0;
    for (int i = 0; i < n; i++) {
        const Edge& e1 = f.edges[i];
        for (int j = i; j < n; j++) {
            const Edge& e2 = f.edges[j];
            // Compares vertex numbers, not positions, so numberVertices must have run since the
            // last change. In a closed square with edges 0-1, 1-2, 2-3, 3-0 only the two opposite
            // pairs pass. The third test catches the closing edge 3-0 against 0-1, and the first
            // one drops an edge paired with itself.
            if (e1.a.index == e2.a.index || e1.b.index == e2.a.index || e1.a.index == e2.b.index) continue;
            fn(e1, e2);
            calls++;
        }
    }
    return calls;
}

int Knot::forEachEdgePair(const EdgePairFunction& fn) const {
    int calls = 0;
    for (size_t i = 0; i < filaments.size(); i++) {
        // Starting at i visits each pair of filaments once, including a filament with itself.
        for (size_t j = i; j < filaments.size(); j++) {
            // The ids, not the positions, decide whether two filaments are the same, so they must
            // be unique within the knot.
            if (filaments[i].id != filaments[j].id) calls += forEachEdgePairOf(filaments[i], filaments[j], fn);
            else calls += forEachNonAdjacentEdgePair(filaments[i], fn);
        }
    }
    return calls;
}

// ---- Tangle ends ----

// The site being ordered, shared with the two comparators below; set afresh on each call.
static Vec3 reference_point{0, 0, 0};
static double reference_angle = 0.0;
static double reference_extra = 0.0;

static bool nearer_reference(const Vertex& p, const Vertex& q) {
    // Squared distances give the same order as distances and save the square roots.
    return distance_squared(&p.point, &reference_point) < distance_squared(&q.point, &reference_point);
}

// The angle of a point about the reference point, measured so that the reference direction
// points along +y: the offset is turned by pi/2 minus the reference angle first.
static double angle_about_reference(const Vertex& v) {
    Vec3 offset;
    subtract_vectors(&offset, &v.point, &reference_point);
    rotate_2d(&offset, &offset, M_PI / 2 - reference_angle);
    // The jump from pi to -pi lies a quarter turn anticlockwise from the reference direction, so
    // the ordering starts there. With reference angle 0, an offset of (1, 0) turns to (0, 1) and
    // gets pi/2, while (0, -1) turns to (1, 0) and gets 0.
    return std::atan2(offset.y, offset.x);
}

static bool before_about_reference(const Vertex& p, const Vertex& q) {
    return angle_about_reference(p) < angle_about_reference(q);
}

// Picks by distance first and orders by angle afterwards; the cut to four has to fall between the
// two sorts. The comparators read file-level variables, so two calls must not overlap.
std::vector<Vertex> Knot::nearestOpenEnds(const TangleSite& site) const {
    std::vector<Vertex> ends;
    for (const Filament& f : filaments) {
        // Closed filaments have no ends, and front() and back() need at least one vertex.
        if (f.closed || f.vertices.empty()) continue;
        ends.push_back(f.vertices.front());
        ends.push_back(f.vertices.back());
    }
    reference_point = site.centre;
    reference_angle = site.angle;
    reference_extra = site.extra;
    std::stable_sort(ends.begin(), ends.end(), nearer_reference);
    if (ends.size() > 4) ends.resize(4);
    std::stable_sort(ends.begin(), ends.end(), before_about_reference);
    return ends;
}

std::vector<std::array<int, 4>> Knot::tangleEndIndices(const std::vector<TangleSite>& sites) const {
    std::vector<std::array<int, 4>> result;
    for (const TangleSite& site : sites) {
        std::vector<Vertex> ends = nearestOpenEnds(site);
        // A site with fewer than four open ends is left out, so the result can be shorter than the
        // list of sites and its positions need not match theirs.
        if (ends.size() != 4) continue;
        result.push_back({ends[0].index, ends[1].index, ends[2].index, ends[3].index});
    }
    return result;
}

// ---- Filament edits over the whole knot ----

void Knot::resample(double length) {
    for (Filament& f : filaments) f.resample(length);
    // Resampling changes the vertices, so the numbers are assigned afresh after the last filament.
    numberVertices();
}

int Knot::removeShortEdges(double minimum) {
    int changed = 0;
    // The |= runs the call on every filament, where a short-circuiting || would stop after the
    // first change. The result is a flag, not a count.
    for (Filament& f : filaments) changed |= f.removeShortEdges(minimum);
    return changed;
}

int Knot::mergeEdgesByAngle(double degrees) {
    int changed = 0;
    for (Filament& f : filaments) changed |= f.mergeEdgesByAngle(degrees);
    return changed;
}

void Knot::subdivideEdges(int n) {
    for (Filament& f : filaments) f.subdivideEdges(n);
}

int Knot::splitEdgesAtCorners() {
    int split = 0;
    for (Filament& f : filaments) split |= f.splitEdgesAtCorners();
    return split;
}

void Knot::obstaclesFromSingleFilament() {
    // Needs exactly one filament; with none or several the call does nothing.
    if (filaments.size() != 1) return;
    Filament copy = filaments.front();
    copy.setUpObstacles();
}
