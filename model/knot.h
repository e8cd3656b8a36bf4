// The object form of a knot: the builder interface BKnot, Knot (an ordered list of Filaments,
// converted to and from the current knot's arrays) and InternalKnot, the stored kind.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/meta.h"
#include "model/filament.h"

extern uint32_t knot_id_counter;

class Knot;
typedef void (*FilamentFunction)(Filament& f, void* data);
typedef std::vector<Filament> FilamentList;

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
    int removeFilamentsWithTag(int tag); // returns how many were removed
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
    int copyToGlobalKnot();

    std::string configurationString() const; // "4o:12c", "..." after the ninth filament
    std::string describe() const;

    double distanceTo(const Knot& other) const;
    int interpolate(const Knot& a, const Knot& b, double p);
    bool compareConfiguration(const Knot& a, const Knot& b, double p) { return interpolate(a, b, p) != 0; }

    static int readNativeFile(FILE* file, Knot& knot);
    static int writeNativeFile(FILE* file, Knot& knot, int format);
};

// The kind of knot the memory store and history keep; it adds nothing to Knot.
class InternalKnot : public Knot {};

// The configuration text of a list of chains given by (edge count, closed) pairs.
std::string configuration_text(const std::vector<std::pair<int, bool>>& chains);
