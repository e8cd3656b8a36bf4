// The object form of a knot: the builder interface BKnot, Knot (an ordered list of Filaments,
// converted to and from the current knot's arrays) and InternalKnot, the stored kind.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/meta.h"
#include "model/filament.h"

class Knot;
struct ComponentRecord;
typedef void (*FilamentFunction)(Filament& f, void* data);
typedef std::vector<Filament> FilamentList;
// Called with copies of the two edges of each pair visited.
typedef std::function<void(Edge, Edge)> EdgePairFunction;

// A site of the tangle tools: its centre, its reference angle (radians, the direction that counts
// as "up" when the ends around it are ordered) and one further value carried with it.
struct TangleSite {
    Vec3 centre;
    double angle;
    double extra;
};

// The builder interface the native file reader and the object commands drive: addFilament,
// then addPoint for each point, setLastFilamentFlags and setLastFilamentColour, and finally
// closeFlaggedFilaments. BKnot's own bodies do nothing.
class BKnot {
public:
    std::string name;
    std::map<std::string, std::string> properties; // META entries from or for a native file

    virtual void forEachFilament(FilamentFunction fn, void* data);
    virtual int numFilaments();
    virtual void addFilament();
    virtual void addPoint(double x, double y, double z);
    virtual void setLastFilamentFlags(int flags);
    virtual void setLastFilamentColour(const float rgb[3]);
    virtual void closeFlaggedFilaments();
};

class Knot : public BKnot {
public:
    FilamentList filaments;
    uint32_t id;
    MetaMap metadata;
    int32_t flags = 0; // bit 0: a filament colour was set through the builder

    Knot();

    void forEachFilament(FilamentFunction fn, void* data) override;
    int numFilaments() override;
    void addFilament() override;
    // The builder calls below act on the last filament and are ignored without one.
    void addPoint(double x, double y, double z) override;
    void setLastFilamentFlags(int flags) override;
    void setLastFilamentColour(const float rgb[3]) override;
    void closeFlaggedFilaments() override;

    int numEdges() const;
    int numElements();
    int numVertices() { return numElements(); }
    double length() const;

    void appendCopies(const Knot& other);
    int keepOnlyFilament(int i);
    int removeFilament(int i);
    int removeFilamentsWithTag(int tag); // 1 when at least one was removed
    int swapFilaments(int i, int j);
    bool validFilamentPair(int i, int j) const;
    void reverseFilamentOrder();
    void reverseAllFilaments();
    void numberVertices();

    // Conversion with the current knot's arrays. copyFromGlobalKnot appends one filament per
    // component (the bead numbers become the vertex indexes); copyToGlobalKnot replaces all beads
    // and components and keeps the other fields of each record at its index. It grows the arrays
    // when the knot does not fit (0 after a report when that fails, the arrays unchanged).
    void copyFromGlobalKnot();
    void addFilamentFromComponent(int index);
    // One filament from record r, its beads r.first_bead..r.last_bead read from points (the
    // current knot's arrays or a stored copy of them).
    void addFilamentFromRecord(const ComponentRecord& r, const Vec3* points);
    int copyToGlobalKnot();

    std::string configurationString() const; // "4o:12c", "..." after the ninth filament
    std::string describe() const;

    double distanceTo(const Knot& other) const;
    int interpolate(const Knot& a, const Knot& b, double p);
    bool compareConfiguration(const Knot& a, const Knot& b, double p) { return interpolate(a, b, p) != 0; }

    // ---- Sorting, marks, cuts, edge pairs and knot-wide edits (knot_sorting.cpp) ----
    // Every sort is stable and ascending. Modes: 0 edge count, 1 centre height, 2 the same with
    // the centres computed in each comparison, 3 random, 4 nothing, 5 reversed, 6 length,
    // 7 angle of the centre about the z axis; others nothing.
    void sortFilaments(int mode);
    void sortByLength();
    void sortByCentreHeight();
    void sortByCentreHeightSlowly();
    void sortByAngle();
    void sortAlongDirection(const Vec3& direction);
    void shuffleFilaments();
    int rotateFilamentOrder(int k); // cyclic: the last k filaments move to the front
    void setAllTags(int t);
    // Over every filament's vertex list; a knot without vertices gives max -1e9, min 1e9.
    void boundingBox(Vec3& max, Vec3& min) const;

    // The cut protocol: markAllEdges(0), mark the edges to drop 1, then cutByMark(1), which
    // returns how many edges carried that mark. Filaments without it stay whole.
    void markAllEdges(int m);
    void markEdges(const EdgePredicate& choose, int m);
    void markRunInEachFilament(int start, int count, int m);
    void swapMarks(int a, int b);
    int cutByMark(int m);

    // Each returns the number of pairs visited. Adjacency within one filament is read from the
    // vertex numbers, so number the vertices first.
    static int forEachEdgePairOf(const Filament& f1, const Filament& f2, const EdgePairFunction& fn);
    static int forEachNonAdjacentEdgePair(const Filament& f, const EdgePairFunction& fn);
    int forEachEdgePair(const EdgePairFunction& fn) const;

    // Up to four open ends nearest the site, in angular order about it; the indexes of the four
    // ends of each site that has four.
    std::vector<Vertex> nearestOpenEnds(const TangleSite& site) const;
    std::vector<std::array<int, 4>> tangleEndIndices(const std::vector<TangleSite>& sites) const;

    void resample(double length); // then numberVertices
    int removeShortEdges(double minimum);
    int mergeEdgesByAngle(double degrees);
    void subdivideEdges(int n);
    int splitEdgesAtCorners();
    void obstaclesFromSingleFilament();

    static int readNativeFile(FILE* file, Knot& knot);
    static int writeNativeFile(FILE* file, Knot& knot, int format);
};

// The kind of knot the memory store and history keep; it adds nothing to Knot.
class InternalKnot : public Knot {};

// The configuration text of a list of chains given by (edge count, closed) pairs.
std::string configuration_text(const std::vector<std::pair<int, bool>>& chains);
