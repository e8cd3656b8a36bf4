// The crossing search shared by the crossing finder of the current knot and the crossing-code
// builder: candidate segment pairs from a uniform grid over the projected segments, the exact
// crossing test, and the crossing records threaded in finding order and along every segment.
// It owns no knot: callers hand it projected points, depths and the list of segments.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/vec.h"

// One crossing of a projection. A segment is named by the bead that starts it.
struct CrossingRecord {
    int id;                // 0, 1, 2, ... in finding order
    int spare;             // always 0 (printed by the crossing information line)
    int under_label;       // passage label of the under strand, stored negated (DT labelling)
    int over_label;        // passage label of the over strand
    CrossingRecord* next;              // finding order
    CrossingRecord* next_along_under;  // next crossing along the under segment
    CrossingRecord* next_along_over;   // next crossing along the over segment
    int under_segment;
    int over_segment;
    double under_parameter;  // 0..1 along the projected under segment
    double over_parameter;   // 0..1 along the projected over segment
    double x, y;             // the crossing point in the projection plane
    double mean_height;      // half the sum of the space z of the two segments' start beads
    int sign;                // +1 or -1 by the right-hand rule
    double marker_angle;     // radians: the over strand's direction angle in degrees, plus 45
    int crossing_number;     // 1, 2, 3, ... in order of first visit (0 until labelled)
};

// The crossing after r along the given segment (r lies on it as over or as under strand).
inline CrossingRecord* next_on_segment(const CrossingRecord* r, int segment) {
    return r->under_segment == segment ? r->next_along_under : r->next_along_over;
}
inline bool is_over_on(const CrossingRecord* r, int segment) { return r->over_segment == segment; }

// The segments of a model in walker order: ascending start bead. Segments that start and end at
// the same bead take part in nothing and must be left out. Per bead, incoming[b] is the bead
// that starts the segment ending at b and outgoing[b] the bead that ends the segment starting at
// b, or -1 (the ends of an open component).
struct CrossingSegments {
    // The start bead of each segment; its end is outgoing[start], and its component is kept as
    // runs of consecutive segments (first segment, component), so a segment costs one int.
    std::vector<int> start, incoming, outgoing;
    std::vector<int> run_first, run_component;
    // Empties the list for a model of the given number of beads.
    void begin(int beads) {
        start.clear();
        run_first.clear();
        run_component.clear();
        incoming.assign(beads > 0 ? static_cast<size_t>(beads) : 0, -1);
        outgoing.assign(beads > 0 ? static_cast<size_t>(beads) : 0, -1);
    }
    void add(int s, int e, int c) {
        if (run_component.empty() || run_component.back() != c) {
            run_first.push_back(size());
            run_component.push_back(c);
        }
        start.push_back(s);
        incoming[static_cast<size_t>(e)] = s;
        outgoing[static_cast<size_t>(s)] = e;
    }
    int size() const { return static_cast<int>(start.size()); }
    int end_of(size_t k) const { return outgoing[static_cast<size_t>(start[k])]; }
    int component_of(size_t k) const {
        size_t lo = 0, hi = run_first.size();  // the last run whose first segment is <= k
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (static_cast<size_t>(run_first[mid]) <= k) lo = mid;
            else hi = mid;
        }
        return run_component[lo];
    }
};

// Where a crossing lies: inside both segments, or exactly at the start bead of one or both.
enum CrossingPlace { kCrossingInside = 0, kCrossingAtStartOfJ = 1, kCrossingAtStartOfI = 2, kCrossingAtBothStarts = 3 };

// One crossing pair found by the search: segment indices i < j into CrossingSegments, the
// parameters along each (0..1), the crossing point on segment i and its place.
struct CrossingHit {
    int i, j;
    double s, t;
    double x, y;
    int place;
};

// Which pairs are tried. All non-adjacent pairs (the default), or only pairs of segments of two
// different components whose space bounding boxes (one pair of corners per component) overlap.
struct CrossingPairRule {
    bool intercomponent_only = false;
    const Vec3* component_lo = nullptr;
    const Vec3* component_hi = nullptr;
};

// One end of a crossing on a segment, while the threads are built.
struct CrossingThreadEntry {
    int bead;
    double parameter;
    int id;
    int other;  // the segment crossed there
};

// A point where a bead lies exactly on another strand, with the two strands there.
struct CrossingEvent {
    double x, y;
    int first, second;
};

// Scratch of the search (one band of the grid, the events); it keeps its room between
// searches. points is what the last search decided on: the caller's points, or the nudged copy
// when several strands met in one point.
struct CrossingSearch {
    std::vector<int> cell_start, cell_entries;  // dense grid: per cell of the band
    std::vector<uint64_t> row_entries;          // sparse grid: column << 32 | segment, per row
    std::vector<int> band_start, band_segments;  // the segments of each band of rows
    std::vector<CrossingHit> hits;
    std::vector<CrossingEvent> events;
    bool undecided = false;
    std::vector<CrossingThreadEntry> ends;
    std::vector<Vec3> nudged;
    const Vec3* points = nullptr;
    // Set by a caller on the command's thread, the search answers the interrupt and the closed
    // world's budget (long_loop_may_go_on(stop_what)) every few thousand pairs tried: a projection
    // whose segments crowd into a few cells tries the square of their number. `stopped' then says
    // the search ended part-way (after the stop's message): its hits and count are partial.
    const char* stop_what = nullptr;
    bool stopped = false;
    // Set by a caller that refuses a projection of more crossings than this (-1: none), the search
    // ends once more than that many crossings are certain: found inside both segments with no
    // bead on the other strand, so that no nudge or turned view (each moving the points far less
    // than any spacing of the knot) takes them away. `past_limit' then says so; its hits and count
    // are partial, and more than the limit.
    int crossing_limit = -1;
    int certain = 0;
    bool past_limit = false;
    bool ended() const { return stopped || past_limit; }
    void release();
};

// Every crossing pair of the segments (points indexed by bead number, x and y used), into
// search.hits in walker order: by i, then by j. Returns the number of pairs (partial when
// search.stopped).
int find_crossing_pairs(CrossingSearch& search, const Vec3* projected, const CrossingSegments& segments,
                        const CrossingPairRule& rule);
// The same count without keeping the pairs.
int count_crossing_pairs(CrossingSearch& search, const Vec3* projected, const CrossingSegments& segments);
// The pair searches made so far (both forms): how the tests see that a command searched once.
long crossing_pair_searches_made();

// The crossing list of one search: records in id order, the finding-order thread, and for every
// bead the head of the thread along its segment (an index into records, -1 for none).
struct CrossingSet {
    std::vector<CrossingRecord> records;
    CrossingRecord* head = nullptr;
    CrossingRecord* tail = nullptr;
    unsigned count = 0;
    int writhe = 0;
    std::vector<int> segment_head;  // per bead
    std::vector<CrossingThreadEntry> thread_entries;
    // Empties the list; the per-bead threads are emptied for the first `beads` beads.
    void clear(int beads);
    void release();
    CrossingRecord* segment_list(int bead) const {
        const int k = segment_head[static_cast<size_t>(bead)];
        return k < 0 ? nullptr : const_cast<CrossingRecord*>(&records[static_cast<size_t>(k)]);
    }
};

// Makes the records of search.hits (in their order, so ids follow finding order): the larger
// interpolated depth is over (equal depths: segment j; depth(b) is the depth of bead b), the sign by the right-hand rule in the
// projection plane, the marker angle, the mean height from the space z of `heights`; then
// threads each segment's records by ascending parameter (a tie puts the later record first).
// The per-bead arrays are sized for `beads` beads.
// The signs and angles come from the points the search decided on (search.points).
void build_crossing_records(CrossingSet& set, const CrossingSearch& search, const std::function<double(int)>& depth,
                            const Vec3* heights, const CrossingSegments& segments, int beads);

// Passage labels and crossing numbers: walk the components (first..last bead each) and every
// bead's segment thread; passage p counts from 1 over the whole walk and the crossing number
// from 1 in order of first visit; the over visit sets the over label to p, the under visit the
// under label to -p.
void label_crossing_passages(CrossingSet& set, const int* first_bead, const int* last_bead, int components);

// The extended Gauss code: per component ("|" between components) and passage, "a" over or "b"
// under, the crossing number, and "+" or "-" for the sign.
void append_gauss_code(std::string& out, const CrossingSet& set, const int* first_bead, const int* last_bead,
                       int components);
