// Vertex, Edge and Filament: construction and identity, growing, closing and opening a chain,
// the element list and its sanity check, numbering and the geometric queries.
#include "model/filament.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"

// Ids run over every Filament constructed, temporaries included, so the numbers in use have gaps.
// A copy keeps the id and the name.
static uint32_t filament_id_counter = 0;
uint32_t edge_id_counter = 0;
uint32_t vertex_id_counter = 0;

Vertex::Vertex() : id(vertex_id_counter++) {}
Vertex::Vertex(double x, double y, double z) : point{x, y, z}, id(vertex_id_counter++) {}
Vertex::Vertex(const Vec3& p) : point(p), id(vertex_id_counter++) {}

std::string Vertex::text() const { return "#" + std::to_string(index) + " " + std::to_string(mark); }

// Marks this copy alone: the same vertex held by a neighbouring edge or the element list keeps its
// old mark.
void Vertex::setMark(int m) {
    mark = m;
    print_std_string("marking Vertex " + std::to_string(index) + " as " + std::to_string(m) + "\n");
}

Edge::Edge() : id(edge_id_counter++) {}

// The two default vertices are made (and take their ids) before the copies replace them.
Edge::Edge(const Vertex& from, const Vertex& to) : id(edge_id_counter++) {
    // Assignment copies the id too, so this end shares its id with the source vertex. Those shared
    // ids are how sanityCheck and numberVertices tell that two edges join.
    a = from;
    b = to;
}

double Edge::length() const { return vector_distance(&a.point, &b.point); }

void BFilament::forEachElement(ElementFunction, void*) {}
int BFilament::numElements() { return 0; }

Filament::Filament() : id(filament_id_counter++) { name = "F" + std::to_string(id); }

// The first point makes only an element, each later one an edge as well. Three points give two
// edges and can be closed; two points give one edge and stay open whatever close_it says.
Filament::Filament(const std::vector<Vec3>& pts, int close_it) : Filament() {
    for (const Vec3& p : pts) extendWithVertex(Vertex(p), true);
    if (close_it && !closed && edges.size() >= 2) close();
}

// The function changes the elements, which are copies: the edges don't see it, and rebuildElements
// overwrites it.
void Filament::forEachElement(ElementFunction fn, void* data) {
    for (Vertex& v : vertices) fn(v, data);
}

int Filament::numElements() { return static_cast<int>(vertices.size()); }

// When this returns false the iterator stands at edges.end() and must not be dereferenced;
// previousEdge leaves its iterator unmoved instead.
bool Filament::nextEdge(EdgeIterator& it) {
    ++it;
    if (it != edges.end()) return true;
    if (closed) {
        it = edges.begin();
        return true;
    }
    return false;
}

bool Filament::previousEdge(EdgeIterator& it) {
    if (it == edges.begin()) {
        if (!closed || edges.empty()) return false;
        it = edges.end() - 1;
        return true;
    }
    --it;
    return true;
}

// Needs a valid iterator into a non-empty chain. The result is a copy, and a lone edge is its own
// neighbour.
Edge Filament::edgeBefore(EdgeIterator it) { return it == edges.begin() ? edges.back() : *(it - 1); }

Edge Filament::edgeAfter(EdgeIterator it) { return it + 1 == edges.end() ? edges.front() : *(it + 1); }

int Filament::addPoint(double x, double y, double z) { return extendWithVertex(Vertex(x, y, z), true); }

int Filament::extendWithVertex(const Vertex& v, bool atEnd) {
    if (closed) return 0;
    if (!vertices.empty()) {
        if (atEnd) {
            // The joining vertex comes from the edges once there are some, because edge edits can
            // leave the element list behind. The element list serves only for the first edge.
            const Vertex& from = edges.empty() ? vertices.back() : edges.back().b;
            Edge e(from, v);
            edges.push_back(e);
        } else {
            const Vertex& to = edges.empty() ? vertices.front() : edges.front().a;
            Edge e(v, to);
            edges.insert(edges.begin(), e);
        }
    }
    vertices.push_back(v);
    return 1;
}

// The new edge copies the last b and the first a, so the ids match at the joint. Elements need no
// change: three points with two edges become three points with three edges.
int Filament::close() {
    if (closed || edges.size() < 2) return 0;
    closed = 1;
    Edge e(edges.back().b, edges.front().a);
    edges.push_back(e);
    return 1;
}

// Drops whichever edge is last, which after a rotation need not be the one close() added. At least
// two edges remain, so close() can work again.
int Filament::open() {
    if (!closed || edges.size() < 3) return 0;
    edges.pop_back();
    closed = 0;
    return 1;
}

void Filament::toggleClosed() {
    if (closed) open();
    else close();
}

// Both steps are needed to keep each b meeting the next a: 1-2, 2-3 becomes 2-3, 1-2 and then 3-2,
// 2-1. The element list keeps its old order until rebuilt.
void Filament::reverse() {
    if (edges.size() >= 2) std::reverse(edges.begin(), edges.end());
    for (Edge& e : edges) std::swap(e.a, e.b);
}

int Filament::closeIfEndsMeet() {
    if (closed || edges.size() < 2) return 0;
    const Vec3& s = edges.front().a.point;
    const Vec3& e = edges.back().b.point;
    double d = std::fmax(std::fabs(s.x - e.x), std::fmax(std::fabs(s.y - e.y), std::fabs(s.z - e.z)));
    if (d > 1e-5) return 0;
    // The last vertex repeats the first, so its edge goes and close() joins the vertex before it
    // to the start. A square given as five points has four edges, drops to three and closes with
    // four. With two edges only one is left, and the chain stays open though 1 is returned.
    edges.pop_back();
    if (edges.size() >= 2) close();
    return 1;
}

void Filament::rebuildElements() {
    vertices.clear();
    vertices.reserve(edges.size() + 1);
    for (const Edge& e : edges) vertices.push_back(e.a);
    // An open chain has one vertex more than edges: three edges give four elements, or three when
    // closed.
    if (!closed && !edges.empty()) vertices.push_back(edges.back().b);
    if (params.verbose >= 2) {
        int code = sanityCheck();
        if (code == 0) print_format("filament %d passes sanity check\n", position);
        else report_format("!filament %d fails sanity check with code %d", position, code);
    }
}

// Returns the first failure found, 0 for none. Joints are judged by vertex id, so edges that
// merely touch in space fail with 4 or 6.
int Filament::sanityCheck() {
    if (numElements() != static_cast<int>(vertices.size())) return 2;
    if (edges.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 1;
    if (edges.empty() && vertices.empty()) return 0;
    if (closed && !edges.empty() && edges.back().b.id != edges.front().a.id) return 4;
    // The subtraction is unsigned: edges without any elements wrap to a huge number and still give
    // 3.
    if (closed ? vertices.size() != edges.size() : vertices.size() - 1 != edges.size()) return 3;
    for (size_t i = 0; i < edges.size(); i++)
        if (edges[i].a.id == edges[i].b.id) return 5;
    for (size_t i = 1; i < edges.size(); i++)
        if (edges[i].a.id != edges[i - 1].b.id) return 6;
    return 0;
}

// A b copy that is a copy of the next edge's a (by id; at a closed chain's end, of the first
// edge's a) takes that vertex's number too: the edge-pair walks read adjacency from these numbers,
// and chains made from points (resampling, subdivision) carry no numbers in their b copies otherwise.
void Filament::numberVertices(int& counter) {
    // The counter runs on for the caller's next chain. From 10, three open edges use 10 to 13 and
    // leave 14; closed, they use 10 to 12 and leave 13.
    for (Edge& e : edges) e.a.index = counter++;
    if (edges.empty()) return;
    for (size_t i = 0; i + 1 < edges.size(); i++)
        if (edges[i].b.id == edges[i + 1].a.id) edges[i].b.index = edges[i + 1].a.index;
    if (!closed) edges.back().b.index = counter++;
    else if (edges.back().b.id == edges.front().a.id) edges.back().b.index = edges.front().a.index;
}

double Filament::length() const {
    double sum = 0;
    for (const Edge& e : edges) sum += e.length();
    return sum;
}

Vec3 Filament::centre() const {
    Vec3 sum{0, 0, 0};
    if (edges.empty()) return sum;
    for (const Edge& e : edges) {
        Vec3 mid;
        midpoint(&mid, &e.a.point, &e.b.point);
        add_vector(&sum, &sum, &mid);
    }
    mult_vector(&sum, &sum, 1.0 / static_cast<double>(edges.size()));
    return sum;
}

Vec3 Filament::startPoint() const { return edges.empty() ? Vec3{0, 0, 0} : edges.front().a.point; }

Vec3 Filament::endPoint() const { return edges.empty() ? Vec3{0, 0, 0} : edges.back().b.point; }

void Filament::boundingBox(Vec3& min, Vec3& max) const {
    // With no edges the box stays inverted, min above max, which a caller can test for.
    set_vector(&min, 1e9, 1e9, 1e9);
    set_vector(&max, -1e9, -1e9, -1e9);
    for (const Edge& e : edges) {
        min_vector(&min, &min, &e.a.point);
        max_vector(&max, &max, &e.a.point);
    }
}

// Counts the edges crossed by a ray towards +y: an odd count means inside. No closing edge is
// supplied for an open chain.
bool Filament::contains(const Vec3& point) const {
    const Vec3 up{0, 1, 0};
    int hits = 0;
    for (const Edge& e : edges)
        if (ray_hits_segment_2d(&point, &up, &e.a.point, &e.b.point)) hits++;
    return hits % 2 == 1;
}

double Filament::distanceTo(const Vec3& point) const {
    double best = 1e19;
    Vec3 nearest;
    for (const Edge& e : edges) best = std::fmin(best, closest_point_on_segment(&nearest, &point, &e.a.point, &e.b.point));
    // Still 1e19 means no edge gave a distance, so a chain of a single point is measured by its
    // elements. With neither, 1e19 is returned.
    if (best < 1e19) return best;
    for (const Vertex& v : vertices) best = std::fmin(best, vector_distance(&point, &v.point));
    return best;
}

// Pairs elements by place, so both chains must start at the same vertex and run the same way.
// Offsets of 3 and 4 give 5. Unequal counts give 0, just as identical chains do, so compare the
// counts first.
double Filament::elementDistance(const Filament& other) const {
    if (vertices.size() != other.vertices.size()) return 0.0;
    double sum = 0;
    for (size_t i = 0; i < vertices.size(); i++) sum += distance_squared(&vertices[i].point, &other.vertices[i].point);
    return std::sqrt(sum);
}

void Filament::scale(double s) { scale(s, s, s); }

// Scales the elements about the origin; length() and centre() read the edges and don't change.
void Filament::scale(double sx, double sy, double sz) {
    for (Vertex& v : vertices) {
        v.point.x *= sx;
        v.point.y *= sy;
        v.point.z *= sz;
    }
}

void Filament::scale(const Vec3& v) { scale(v.x, v.y, v.z); }

void Filament::printElements(const char* title) {
    print_std_string(title);
    for (const Vertex& v : vertices) print_std_string(v.text() + " ");
    print_text("\n");
}

// The neighbours are cyclic even on an open chain: edges 4, 5, 6 print 6 before 4 on the first
// line.
void Filament::printEdges(const char* title) {
    print_std_string(std::string(title) + ":\n");
    for (EdgeIterator it = edges.begin(); it != edges.end(); ++it)
        print_format("%d <--> %d <---> %d\n", edgeBefore(it).id, it->id, edgeAfter(it).id);
}
