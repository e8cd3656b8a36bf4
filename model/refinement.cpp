// Refinement of the current knot: Bezier curves through the segment midpoints written straight
// into the arrays, and edge-length operations on a Knot copy written back only when all succeed.
#include "model/refinement.h"

#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "model/construction_buffer.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/bead_operations.h"
#include "model/knot.h"
#include "model/knot_arrays.h"

// The curve of bead b: from m1, the midpoint of the segment before b, to m2, that of the segment
// after, with controls c1 = w b + (1 - w) m1 and c2 = w b + (1 - w) m2 (w = bezcpp, the pull of
// the bead). Sampled at t = 0, 1/r, ..., (r-1)/r, so consecutive curves meet at the midpoints:
// B(t) = (1-t)^3 m1 + 3t(1-t)^2 c1 + 3t^2(1-t) c2 + t^3 m2.
static int emit_bezier_curve(Vec3* out, int at, int b, int r, double w) {
    const Vec3& p = knot.bead_positions[b];
    Vec3 m1, m2, c1, c2;
    midpoint(&m1, &knot.bead_positions[knot.prev_bead[b]], &p);
    midpoint(&m2, &p, &knot.bead_positions[knot.next_bead[b]]);
    interpolate_vectors(&c1, &m1, &p, w);
    interpolate_vectors(&c2, &m2, &p, w);
    for (int s = 0; s < r; s++) {
        const double t = static_cast<double>(s) / r, u = 1 - t;
        const double k0 = u * u * u, k1 = 3 * t * u * u, k2 = 3 * t * t * u, k3 = t * t * t;
        out[at++] = Vec3{k0 * m1.x + k1 * c1.x + k2 * c2.x + k3 * m2.x, k0 * m1.y + k1 * c1.y + k2 * c2.y + k3 * m2.y,
                         k0 * m1.z + k1 * c1.z + k2 * c2.z + k3 * m2.z};
    }
    return at;
}

// A closed component of n beads becomes n r beads; an open one keeps its end beads and becomes
// (n-2) r + 3: first bead, the curves of the inner beads, the last midpoint, last bead. An open
// component of two beads (no inner bead) becomes first bead, midpoint, last bead.
void bezier_refine(int r, int argc) {
    if (argc == 0) r = 2;
    if (knot.component_count < 1) return;
    if (r < 2) {
        report_message("!refinement must be greater than 1");
        return;
    }
    if (static_cast<long long>(knot.bead_count) * r >= knot.bead_capacity) {
        report_message("!not enough space to make refinement");
        return;
    }
    save_undo_state();
    Vec3* out = knot.saved_bead_positions;
    const double w = params.bezcpp;
    const int old_count = knot.bead_count;
    int at = 0;
    for (int c = 0; c < knot.component_count; c++) {
        ComponentRecord& rec = knot.component_table[c];
        const int first = at;
        if (rec.closed) {
            for (int b = rec.first_bead; b <= rec.last_bead; b++) at = emit_bezier_curve(out, at, b, r, w);
        } else if (rec.last_bead == rec.first_bead) {
            out[at++] = knot.bead_positions[rec.first_bead]; // not a valid open component: kept
        } else {
            out[at++] = knot.bead_positions[rec.first_bead];
            for (int b = rec.first_bead + 1; b < rec.last_bead; b++) at = emit_bezier_curve(out, at, b, r, w);
            midpoint(&out[at++], &knot.bead_positions[rec.last_bead - 1], &knot.bead_positions[rec.last_bead]);
            out[at++] = knot.bead_positions[rec.last_bead];
        }
        rec.first_bead = first;
        rec.last_bead = at - 1;
    }
    knot.bead_count = at;
    std::memcpy(knot.bead_positions, out, static_cast<size_t>(at) * sizeof(Vec3));
    reset_new_bead_state(old_count);
    rebuild_bead_links();
    params.locdirty = 1;
    params.dirty = 1;
}

// Beads the knot will have after resampling every filament to edges of the given length (a
// filament too short for one edge stays as it is).
static long long beads_after_resample(const Knot& k, double length) {
    double total = 0;
    for (const Filament& f : k.filaments) {
        if (f.edges.empty()) continue;
        double ratio = f.length() / length + 0.5;
        // floor, not a cast: a tiny length makes the ratio too large for any integer type.
        double edges = ratio < 1 ? f.numEdges() : std::floor(ratio);
        total += edges + (f.closed ? 0 : 1);
    }
    return total > INT_MAX ? INT_MAX : static_cast<long long>(total);
}

// The result must fit the arrays: they grow first, or the option is refused before anything
// changes.
static bool resample_with_room(Knot& k, double length) {
    if (!reserve_for_construction(static_cast<int>(beads_after_resample(k, length)), 0, 1)) return false;
    k.resample(length);
    return true;
}

// ---- Resampling straight from the arrays: what a Knot copy's resample and write-back give, bead
// for bead, without the copy's two vertices an edge (some 470 bytes a bead made).

// Component c's edge k runs from its bead k to bead k + 1 in index order (back to the first when
// closed), as in its Filament.
struct ComponentEdges {
    const Vec3* points;
    int beads;
    bool closed;
    int count() const { return closed ? beads : beads - 1; }
    const Vec3& from(int k) const { return points[k]; }
    const Vec3& to(int k) const { return points[k + 1 == beads ? 0 : k + 1]; }
    double length(int k) const { return vector_distance(&from(k), &to(k)); }
    double total() const {
        double sum = 0;
        for (int k = 0; k < count(); k++) sum += length(k);
        return sum;
    }
};

// The edges Filament::resample makes of these, or 0 when it would refuse (and report) instead.
static int resampled_edges(const ComponentEdges& c, double length) {
    double wanted = c.total() / length + 0.5;
    if (wanted > kMostResampledEdges || wanted < 1) return 0;
    return static_cast<int>(wanted);
}

// Filament::resample's n + 1 points (the last dropped for a closed chain, as the write-back
// drops it), appended to out.
static void append_resampled(const ComponentEdges& c, int n, std::vector<Vec3>& out) {
    const double step = c.total() / n;
    int k = 0;
    double before = 0;  // the chain's length before edge k
    double edge = c.length(0);
    for (int i = 0; i < n; i++) {
        const double s = i * step;
        while (k + 1 < c.count() && s >= before + edge) {
            before += edge;
            edge = c.length(++k);
        }
        Vec3 p;
        point_toward(&p, &c.from(k), &c.to(k), s - before < edge ? s - before : edge);
        out.push_back(p);
    }
    if (!c.closed) out.push_back(c.to(c.count() - 1));
}

// `refine nbeads N` or `refine equilateral [L]` alone (wanted 0 for the edge length L): true when
// done; false when the knot has a chain the resampling would refuse, skip or report on, which the
// Knot copy then handles with its messages.
static bool resample_in_arrays(double length, int wanted) {
    if (params.verbose >= 2 || knot.component_count < 1) return false;
    std::vector<ComponentEdges> chains;
    chains.reserve(knot.component_count);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        ComponentEdges e{knot.bead_positions + r.first_bead, r.last_bead - r.first_bead + 1, r.closed != 0};
        if (e.count() < 1) return false;
        chains.push_back(e);
    }
    if (wanted > 0) {
        double total = 0;
        for (const ComponentEdges& e : chains) total += e.total();
        length = total / wanted;
        if (!(length > 0)) return false;
    }
    std::vector<int> edges(chains.size());
    long long beads = 0;
    for (size_t c = 0; c < chains.size(); c++) {
        edges[c] = resampled_edges(chains[c], length);
        if (edges[c] < 1) return false;
        beads += edges[c] + (chains[c].closed ? 0 : 1);
    }
    if (beads > INT_MAX) return false;
    std::vector<Vec3> points;
    try {
        points.reserve(static_cast<size_t>(beads));
    } catch (const std::bad_alloc&) {
        report_format("!can't get memory for %lld beads", beads);
        return true;
    }
    for (size_t c = 0; c < chains.size(); c++) append_resampled(chains[c], edges[c], points);
    save_undo_state();
    const int old_count = knot.bead_count;
    // Room first: the arrays may move, and the points no longer need them.
    if (!reserve_for_construction(static_cast<int>(beads), 0, 1)) return true;
    int at = 0;
    for (int c = 0; c < knot.component_count; c++) {
        ComponentRecord& r = knot.component_table[c];
        const int made = edges[c] + (chains[c].closed ? 0 : 1);
        std::memcpy(knot.bead_positions + at, points.data() + at, sizeof(Vec3) * static_cast<size_t>(made));
        r.first_bead = at;
        r.last_bead = at + made - 1;
        at += made;
    }
    knot.bead_count = at;
    for (int c = 0; c < knot.component_count; c++) rebuild_component_links(c);
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
    reset_new_bead_state(old_count);
    params.dirty = 1;
    return true;
}

struct RefineWords {
    char (*argv)[kWordSize];
    int* ints;
    double* doubles;
    unsigned char* types;
    int argc;
    bool is_number(int w) const { return w <= argc && (types[w - 1] == ARG_INT || types[w - 1] == ARG_REAL); }
    bool is_text(int w) const { return w <= argc && types[w - 1] == ARG_TEXT; }
};

// "x" and an integer V: the multiple of V nearest to n, halves going up.
static bool read_multiple_form(const char* word, int* v) {
    if (word[0] != 'x' || word[1] == '\0') return false;
    char* end = nullptr;
    long value = std::strtol(word + 1, &end, 10);
    if (*end != '\0' || value > INT_MAX || value < INT_MIN) return false;
    *v = static_cast<int>(value);
    return true;
}

static bool bad_bead_count(int n) {
    report_formatted_int("!bad value of %d for number of beads", n);
    return false;
}

// The bead count the nbeads option asks for, from the words at w (w moves past them).
static bool read_wanted_bead_count(const RefineWords& a, int& w, int& wanted) {
    if (w > a.argc) {
        report_message("!incorrect usage of command");
        return false;
    }
    const char* word = a.argv[w];
    if (a.is_text(w) && a.is_number(w + 1)) {
        if (!match_abbrev(word, "mult")) return bad_bead_count(0);
        wanted = round_to_int(a.doubles[w] * knot.bead_count);
        w += 2;
        return true;
    }
    if (a.types[w - 1] == ARG_INT) {
        wanted = a.ints[w - 1];
        w++;
        return true;
    }
    if (a.types[w - 1] == ARG_REAL) {
        wanted = round_to_int(a.doubles[w - 1] * knot.bead_count);
        w++;
        return true;
    }
    if (std::strlen(word) == 1) {
        report_message("!Usage: refine nbeads xVALUE\n            where VALUE is a positive integer");
        return false;
    }
    int v = 0;
    if (!read_multiple_form(word, &v)) return bad_bead_count(0);
    if (v < 1) return false;
    long long n = knot.bead_count;
    wanted = static_cast<int>((2 * n + v) / (2LL * v) * v);
    if (params.verbose >= 2) print_format("refining to %d beads\n", wanted);
    w++;
    return true;
}

// The edge-length options, read in order; the first error ends the command with nothing written.
static void refine_knot_copy(const RefineWords& a) {
    // One resampling option alone needs no Knot copy.
    if (a.argc <= 2 && (a.argc == 1 || a.is_number(2)) && match_abbrev(a.argv[1], "equilateral")) {
        double length = a.argc == 2 ? a.doubles[1] : 1.0;
        if (length > 0 && resample_in_arrays(length, 0)) return;
    } else if (a.argc == 2 && a.is_number(2) && match_abbrev(a.argv[1], "nbeads")) {
        // A count or a multiple of the bead count: the forms read without a message.
        int w = 2, wanted = 0;
        read_wanted_bead_count(a, w, wanted);
        if (wanted > 2 && wanted <= knot.bead_capacity && resample_in_arrays(0, wanted)) return;
    }
    save_undo_state();
    Knot k;
    k.copyFromGlobalKnot();
    k.name.clear();
    k.numberVertices();
    int w = 1;
    while (w <= a.argc) {
        const char* option = a.argv[w++];
        if (match_abbrev(option, "equilateral")) {
            double length = 1.0;
            if (a.is_number(w)) length = a.doubles[w++ - 1];
            if (length <= 0) {
                report_formatted_double("!surprising value of %f for requested length of edges", length);
                return;
            }
            if (!resample_with_room(k, length)) return;
        } else if (match_abbrev(option, "nbeads")) {
            int wanted = 0;
            if (!read_wanted_bead_count(a, w, wanted)) return;
            if (wanted <= 2 || wanted > knot.bead_capacity) {
                bad_bead_count(wanted);
                return;
            }
            double length = k.length() / wanted;
            if (!(length > 0)) {
                report_formatted_double("!surprising value of %f for requested length of edges", length);
                return;
            }
            if (!resample_with_room(k, length)) return;
        } else if (match_abbrev(option, "merge")) {
            double degrees = 1.0;
            if (a.is_number(w)) degrees = a.doubles[w++ - 1];
            k.mergeEdgesByAngle(degrees);
        } else if (match_abbrev(option, "combine")) {
            double shortest = 0.001;
            if (a.is_number(w)) shortest = a.doubles[w++ - 1];
            k.removeShortEdges(shortest);
        } else if (match_abbrev(option, "bends")) {
            // accepted; nothing to do
        } else {
            report_formatted_string("!unknown option `%s'", option);
            return;
        }
        params.dirty = 1;
    }
    if (k.numFilaments() >= 1) {
        const int old_count = knot.bead_count;
        if (k.copyToGlobalKnot()) reset_new_bead_state(old_count);
    }
    params.dirty = 1;
}

void refine_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc == 0) {
        bezier_refine(2, 0);
    } else if (argc == 1 && types[0] == ARG_INT) {
        bezier_refine(ints[0], argc);
    } else {
        refine_knot_copy(RefineWords{argv, ints, doubles, types, argc});
    }
}
