// The object form of one chain: Vertex, Edge and Filament. A Filament holds its chain as edges
// (each with copies of its two end vertices) and as an element list of vertices.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/vec.h"

// Program-wide identity counters: every constructor takes the next value; copies keep the id.
extern uint32_t edge_id_counter;
extern uint32_t vertex_id_counter;

struct Vertex {
    Vec3 point{0, 0, 0};
    Vec3 aux1{0, 0, 0};
    Vec3 aux2{0, 0, 0};
    double weight = 1.0;
    uint32_t id;
    int32_t index = 0;   // bead number after conversion, running number after numbering
    int32_t mark = 0;
    bool flag = false;
    double colour[3] = {0.4, 0.4, 0.4};
    double radius = 0.1;

    Vertex();
    Vertex(double x, double y, double z);
    explicit Vertex(const Vec3& p);

    std::string text() const; // "#" index " " mark
    void setMark(int m);      // sets and prints "marking Vertex I as M"
};

struct Edge {
    Vertex a;  // constructed (taking two vertex ids) before the edge takes its own id
    Vertex b;
    int32_t mark = 1022;
    uint32_t id;

    Edge();
    Edge(const Vertex& from, const Vertex& to);
    double length() const;
};

typedef std::vector<Edge> EdgeList;
typedef std::vector<Vertex> VertexList;
typedef EdgeList::iterator EdgeIterator;
typedef void (*ElementFunction)(Vertex& v, void* data);
// Chooses edges to mark; receives a copy of each edge.
typedef std::function<bool(Edge)> EdgePredicate;
class Filament;
typedef std::vector<Filament> FragmentList;

// The most edges a resampling makes: the bead arrays never hold more.
constexpr double kMostResampledEdges = 100000000.0;

// The decimal text of an int, as the object texts write numbers.
inline std::string int_to_string(int n) { return std::to_string(n); }

// The element interface of a chain.
class BFilament {
public:
    int32_t flags = 0;   // bit 0: close the chain when the knot is finished
    int32_t closed = 0;  // non-zero: closed
    double colour[3] = {0.5, 0.5, 0.5};

    virtual void forEachElement(ElementFunction fn, void* data);
    virtual int numElements();
};

class Filament : public BFilament {
public:
    EdgeList edges;
    VertexList vertices;      // the elements
    std::vector<Vec3> points; // carried with the filament; nothing here fills it
    std::string name;         // "F" and the id at construction
    std::string startPot;
    std::string endPot;
    bool hidden = false;
    double sortKey = 0.0;
    int32_t tag = 0;
    int32_t position = 0;     // place in its knot, set by Knot::numberVertices
    uint32_t id;

    Filament();
    Filament(const std::vector<Vec3>& points, int close);

    void forEachElement(ElementFunction fn, void* data) override;
    int numElements() override;
    int numEdges() const { return static_cast<int>(edges.size()); }

    // Iteration over edges: nextEdge wraps to the first edge only when closed (returns false at
    // the end of an open chain); previousEdge wraps to the last only when closed.
    bool nextEdge(EdgeIterator& it);
    bool previousEdge(EdgeIterator& it);
    Edge edgeBefore(EdgeIterator it); // cyclic, open or closed
    Edge edgeAfter(EdgeIterator it);

    int addPoint(double x, double y, double z);
    int extendWithVertex(const Vertex& v, bool atEnd);
    int close();
    int open();
    void toggleClosed();
    void reverse(); // edge order reversed (two or more), then a and b exchanged in every edge
    int closeIfEndsMeet();

    void rebuildElements();
    int sanityCheck();
    void numberVertices(int& counter);

    double length() const;
    Vec3 centre() const;
    Vec3 startPoint() const;
    Vec3 endPoint() const;
    void boundingBox(Vec3& min, Vec3& max) const;
    bool contains(const Vec3& point) const;
    double distanceTo(const Vec3& point) const;
    double elementDistance(const Filament& other) const;
    void scale(double s);
    void scale(double sx, double sy, double sz);
    void scale(const Vec3& v);

    void printElements(const char* title);
    void printEdges(const char* title);

    // ---- Edge editing (filament_edit.cpp) ----
    // Marks: markEdges returns how many edges the predicate chose; markRun marks count edges
    // from start (backwards for a negative count), wrapping only when closed; cutAtMarks returns
    // the open fragments between edges of non-zero mark and puts the number of edges marked m in
    // count (no fragments when none is).
    int markEdges(const EdgePredicate& choose, int m);
    void markRun(int start, int count, int m);
    FragmentList cutAtMarks(int m, int& count);

    // These leave the element list as it was; call rebuildElements when it is needed.
    int removeEndEdge(int atEnd);
    int removeEdge(int i);
    void rotate(int k); // closed only: the last edge moves to the front k times (k taken mod n)
    void raiseEnds(double dz);
    int splitEdgesAtCorners();

    // These rebuild the element list when they change the chain.
    int removeShortEdges(double minimum);
    int mergeEdgesByAngle(double degrees);
    void resample(double length);
    void subdivideEdges(int n);

    void setUpObstacles();
};

// The n edges of e cut into equal parts (its end vertices kept, new ones between); none for n < 1.
EdgeList split_edge(const Edge& e, int n);
// A chain of new vertices and edges through the points; none for fewer than two points.
EdgeList edges_from_points(const std::vector<Vec3>& points);
