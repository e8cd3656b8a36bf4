// Knot: the builder slots, the filament list operations, the conversion to and from the current
// knot's arrays, configuration texts, and comparing and blending knots of the same layout.
#include "model/knot.h"

#include <algorithm>
#include <cstring>

#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "model/knot_arrays.h"
#include "model/knot_hooks.h"

// Implements a knot as an ordered list of filaments that can be built point by point, edited,
// measured, blended and exchanged with the current knot's arrays. Builder calls work on the newest
// filament, so one must be added before its points, flags and colour. Reading the arrays appends
// filaments, while writing them replaces all beads and components. Vertex numbers and filament
// positions are stored values: some list edits refresh them through numberVertices, others leave
// that to the caller. The counter below is shared by all knots and supplies their ids.
static uint32_t knot_id_counter = 0;

void BKnot::forEachFilament(FilamentFunction, void*) {}
int BKnot::numFilaments() { return 0; }
void BKnot::addFilament() {}
void BKnot::addPoint(double, double, double) {}
void BKnot::setLastFilamentFlags(int) {}
void BKnot::setLastFilamentColour(const float*) {}
void BKnot::closeFlaggedFilaments() {}

// Only this constructor draws a new id; a copied Knot carries the id of its source.
Knot::Knot() : id(knot_id_counter++) {}

void Knot::forEachFilament(FilamentFunction fn, void* data) {
    for (Filament& f : filaments) fn(f, data);
}

int Knot::numFilaments() { return static_cast<int>(filaments.size()); }

void Knot::addFilament() { filaments.emplace_back(); }

void Knot::addPoint(double x, double y, double z) {
    if (!filaments.empty()) filaments.back().addPoint(x, y, z);
}

void Knot::setLastFilamentFlags(int f) {
    if (!filaments.empty()) filaments.back().flags = f;
}

void Knot::setLastFilamentColour(const float rgb[3]) {
    if (filaments.empty()) return;
    for (int i = 0; i < 3; i++) filaments.back().colour[i] = rgb[i];
    // Remembered so that copyToGlobalKnot can switch scmode to 4.
    flags |= 1;
}

void Knot::closeFlaggedFilaments() {
    for (Filament& f : filaments)
        if (f.flags & 1) f.close();
}

int Knot::numEdges() const {
    int n = 0;
    for (const Filament& f : filaments) n += f.numEdges();
    return n;
}

int Knot::numElements() {
    int n = 0;
    for (Filament& f : filaments) n += f.numElements();
    return n;
}

double Knot::length() const {
    double sum = 0;
    for (const Filament& f : filaments) sum += f.length();
    return sum;
}

// Appends a renamed duplicate of each filament, then renumbers the whole knot.
void Knot::appendCopies(const Knot& other) {
    // Copy first: other may be this knot.
    FilamentList copies = other.filaments;
    for (Filament& f : copies) {
        f.name += " (copy)";
        filaments.push_back(std::move(f));
    }
    numberVertices();
}

int Knot::keepOnlyFilament(int i) {
    if (i < 0 || i >= numFilaments()) return 0;
    // With a single filament nothing changes, and the numbering is not refreshed either.
    if (filaments.size() == 1) return 1;
    // Taken before clear(), which destroys the original element.
    Filament kept = filaments[i];
    filaments.clear();
    filaments.push_back(std::move(kept));
    numberVertices();
    return 1;
}

// Later filaments move down one place, but their stored positions and vertex numbers stay as they
// were; call numberVertices before relying on those.
int Knot::removeFilament(int i) {
    if (i < 0 || i >= numFilaments()) return 0;
    filaments.erase(filaments.begin() + i);
    return 1;
}

int Knot::removeFilamentsWithTag(int tag) {
    size_t before = filaments.size();
    filaments.erase(std::remove_if(filaments.begin(), filaments.end(), [tag](const Filament& f) { return f.tag == tag; }),
                    filaments.end());
    return filaments.size() < before ? 1 : 0;
}

// Equal indexes count as success here, whereas validFilamentPair rejects them.
int Knot::swapFilaments(int i, int j) {
    if (i < 0 || j < 0 || i >= numFilaments() || j >= numFilaments()) return 0;
    if (i != j) std::swap(filaments[i], filaments[j]);
    return 1;
}

bool Knot::validFilamentPair(int i, int j) const {
    int n = static_cast<int>(filaments.size());
    return i != j && i >= 0 && j >= 0 && i < n && j < n;
}

void Knot::reverseFilamentOrder() {
    if (filaments.size() >= 2) std::reverse(filaments.begin(), filaments.end());
}

void Knot::reverseAllFilaments() {
    for (Filament& f : filaments) f.reverse();
}

// Hands one counter to the filaments in list order and sets each position to the list index, which
// describe prints.
void Knot::numberVertices() {
    int counter = 0;
    for (size_t i = 0; i < filaments.size(); i++) {
        filaments[i].numberVertices(counter);
        filaments[i].position = static_cast<int32_t>(i);
    }
}

void Knot::addFilamentFromComponent(int index) { addFilamentFromRecord(knot.component_table[index], knot.bead_positions); }

// Beads 4 to 7 give four vertices with indexes 4 to 7. A closed record gets four edges, the last
// running from 7 back to 4; an open one gets three.
void Knot::addFilamentFromRecord(const ComponentRecord& r, const Vec3* points) {
    Filament f;
    int n = r.last_bead - r.first_bead + 1;
    f.vertices.reserve(n);
    for (int i = r.first_bead; i <= r.last_bead; i++) {
        Vertex v(points[i]);
        v.index = i;
        f.vertices.push_back(v);
    }
    f.colour[0] = r.red;
    f.colour[1] = r.green;
    f.colour[2] = r.blue;
    f.closed = r.closed;
    int edges = f.closed ? n : n - 1;
    // An open record without beads gives -1 edges, which must not reach reserve as a huge unsigned
    // size.
    f.edges.reserve(edges > 0 ? edges : 0);
    // The remainder matters only for the closing edge: with n = 4 and k = 3 it selects vertex 0.
    for (int k = 0; k < edges; k++) f.edges.emplace_back(f.vertices[k], f.vertices[(k + 1) % n]);
    filaments.push_back(std::move(f));
}

// Appends to any filaments already present. The name and metadata are replaced only when the
// current knot has some.
void Knot::copyFromGlobalKnot() {
    filaments.reserve(filaments.size() + knot.component_count);
    for (int c = 0; c < knot.component_count; c++) addFilamentFromComponent(c);
    if (knot_name) name = knot_name;
    if (!meta_map.empty()) metadata = meta_map;
}

// Works in two passes: the first counts beads and components so the arrays can be grown once, the
// second writes them. Both must skip the same filaments, or the capacity would not match what is
// written.
int Knot::copyToGlobalKnot() {
    // A chain without edges has no bead to give an open component its end: it is skipped, so
    // every written component keeps the arrays' invariants.
    long long beads = 0;
    int components = 0;
    for (const Filament& f : filaments) {
        if (f.edges.empty()) continue;
        // An open chain has one bead more than edges: 4 open edges and 12 closed ones need 5 + 12
        // = 17 beads.
        beads += f.numEdges() + (f.closed ? 0 : 1);
        components++;
    }
    // The sum is kept in a long long so that it can be compared before the cast to int; the limit
    // lies just below the largest 32-bit int.
    if (beads > 2147483000LL) {
        report_format("!can't get memory for %lld beads", beads);
        return 0;
    }
    // Capacity is secured before the counts are reset, so a failure leaves the current knot as it
    // was.
    if (!ensure_knot_capacity(static_cast<int>(beads), components)) return 0;
    knot.component_count = 0;
    knot.bead_count = 0;
    for (const Filament& f : filaments) {
        if (f.edges.empty()) continue;
        int k = knot.component_count;
        ComponentRecord& r = knot.component_table[k];
        r.closed = f.closed;
        r.red = f.colour[0];
        r.green = f.colour[1];
        r.blue = f.colour[2];
        r.first_bead = knot.bead_count;
        // Each edge supplies its start point. In a closed chain the last edge ends at the first
        // bead, which is already written; an open chain needs its final end added.
        for (const Edge& e : f.edges) knot.bead_positions[knot.bead_count++] = e.a.point;
        if (!f.closed) knot.bead_positions[knot.bead_count++] = f.edges.back().b.point;
        r.last_bead = knot.bead_count - 1;
        // Runs once the closed flag and bead range of record k are in place.
        rebuild_component_links(k);
        knot.component_count++;
    }
    if (!name.empty()) set_knot_name(name.c_str());
    // params holds its own copies of the two counts, which must follow the arrays.
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
    for (const auto& kv : properties) meta_set_string(kv.first.c_str(), kv.second.c_str());
    if (flags & 1) params.scmode = 4;
    if (!metadata.empty()) meta_map = metadata;
    params.dirty = 1;
    return 1;
}

std::string configuration_text(const std::vector<std::pair<int, bool>>& chains) {
    std::string text;
    for (size_t i = 0; i < chains.size(); i++) {
        if (i > 0) text += ":";
        text += std::to_string(chains[i].first) + (chains[i].second ? "c" : "o");
        // i starts at zero, so the text stops after the ninth chain.
        if (i == 8) {
            text += "...";
            break;
        }
    }
    return text;
}

std::string Knot::configurationString() const {
    std::vector<std::pair<int, bool>> chains;
    chains.reserve(filaments.size());
    for (const Filament& f : filaments) chains.emplace_back(f.numEdges(), f.closed != 0);
    return configuration_text(chains);
}

std::string Knot::describe() const {
    std::string text = name + ": number of filaments is " + std::to_string(filaments.size()) + "\n";
    for (const Filament& f : filaments) {
        int n = f.numEdges();
        text += f.name + "(" + std::to_string(f.position) + "): " + pluralize(n, "edge");
        text += f.closed ? ", closed" : ", open";
        if (n > 0) {
            // The last edge of a closed chain ends at the first vertex again, so its start is the
            // last distinct one. For vertices 4 to 7 this prints "from 4 to 7", not "from 4 to 4".
            int last = f.closed ? f.edges.back().a.index : f.edges.back().b.index;
            text += ", vertices from " + std::to_string(f.edges.front().a.index) + " to " + std::to_string(last);
        }
        text += "\n";
    }
    return text;
}

// Adds up the distances of filaments paired by list index, so order matters. A mismatch is
// reported and also gives 0.0, so callers cannot read that value as proof of equality.
double Knot::distanceTo(const Knot& other) const {
    if (configurationString() != other.configurationString()) {
        report_message("!other knot must have the same filament configuration");
        return 0.0;
    }
    double sum = 0;
    size_t n = std::min(filaments.size(), other.filaments.size());
    for (size_t i = 0; i < n; i++) sum += filaments[i].elementDistance(other.filaments[i]);
    return sum;
}

// Same number of filaments and, filament by filament, the same edge count and open or closed
// state; compared in place so a tween frame builds no text.
static bool same_configuration(const Knot& a, const Knot& b) {
    if (a.filaments.size() != b.filaments.size()) return false;
    for (size_t i = 0; i < a.filaments.size(); i++)
        if (a.filaments[i].numEdges() != b.filaments[i].numEdges() || (a.filaments[i].closed != 0) != (b.filaments[i].closed != 0))
            return false;
    return true;
}

// Writes the blend of a and b into this knot, which must already have their layout; on a mismatch
// it prints the three configurations and changes nothing. p is not clamped: a value outside 0 to 1
// is merely printed in Debug.
int Knot::interpolate(const Knot& a, const Knot& b, double p) {
    if (!same_configuration(a, b) || !same_configuration(*this, a)) {
        print_std_string("mismatched configurations: " + a.configurationString() + " " + b.configurationString() + " " +
                         configurationString() + "\n");
        return 0;
    }
    if (params.Debug && (p < 0 || p > 1)) print_format("p = %.3f\n", p);
    size_t nf = std::min({filaments.size(), a.filaments.size(), b.filaments.size()});
    for (size_t i = 0; i < nf; i++) {
        Filament& f = filaments[i];
        const Filament& fa = a.filaments[i];
        const Filament& fb = b.filaments[i];
        size_t ne = std::min({f.edges.size(), fa.edges.size(), fb.edges.size()});
        // Sets the same points that copyToGlobalKnot reads: the start of every edge and, for an
        // open chain, the end of the last one. The ends of the other edges are not written here.
        for (size_t k = 0; k < ne; k++)
            interpolate_vectors(&f.edges[k].a.point, &fa.edges[k].a.point, &fb.edges[k].a.point, p);
        if (!f.closed && ne > 0)
            interpolate_vectors(&f.edges[ne - 1].b.point, &fa.edges[ne - 1].b.point, &fb.edges[ne - 1].b.point, p);
    }
    return 1;
}

// The native file is io's: without its reader and writer installed both calls fail cleanly.
int Knot::readNativeFile(FILE* file, Knot& k) { return read_knot_object_file(file, k); }

int Knot::writeNativeFile(FILE* file, Knot& k, int format) {
    return write_knot_object_file(file, k, format);
}
