// The PostScript picture as flat fragments in page coordinates: the projection of the view, the
// fragments of the two drawing passes, the depth and crossing markers, the sort and the
// fragments' scratch lines; psout itself is export/psout.h.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/command.h"
#include "core/vec.h"
#include "model/knot_measures.h"

// Component values of the markers that travel through the sort with the fragments.
enum { kPsDepthMarker = -1, kPsCrossingMarker = -2, kPsSpinPlaneMarker = -3, kPsClusterMarker = -4 };

struct PsFragment {
    double key;         // ascending key = back to front
    double points[8];   // page x, y of corners 0..3; string: previous bead, bead, next bead; markers: data
    double shades[4];   // 0..1 per corner
    float angle;        // position along the component in degrees (psmode 11)
    int patch_index;    // par-Npoly when the patch was drawn
    int kind;
    int component;      // component index, or a marker value
};

// Room of several megabytes in pages of 2 MB where the system gives them: a large store is read
// in key order from all over, and each small page would cost a translation miss, and its first
// touch a fault (the store of a 20 000-bead tube is 43 MB). Smaller room comes from new.
void* ps_large_room(size_t bytes);
void ps_free_large_room(void* room, size_t bytes);

// The fragment store's allocator: a slot that resize() adds is left unset, as the many-thread
// fill of a drawing pass sets every field of its slots (a clearing pass first would be a serial
// sweep over the whole store); push_back and assign copy their fragment as ever.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(ps_large_room(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { ps_free_large_room(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using PsFragmentStore = std::vector<PsFragment, UnsetAllocator<PsFragment>>;

// A fragment as the sort and the data lines take it: its key, its place (in the store, or for a
// bead of the string family the bead's index) and its component (a marker value for a marker,
// whose place is in the store).
struct PsKeyItem {
    double key;
    uint32_t at;
    int32_t tag;
};
using PsKeyItemList = std::vector<PsKeyItem, UnsetAllocator<PsKeyItem>>;

struct TubeRings;
// The visible faces of a tube's rings that psout's pass took whole are items only: the key, the
// face's number among the pass's ring faces, and this tag. The pass keeps each ring point's view
// x, y and shade (every point is a corner of four faces), and a face's fragment is made from its
// corners' for its line: the values the face-by-face pass stores, in a third of the room.
constexpr int32_t kPsRingFaceTag = INT32_MAX;
struct PsRingPoint {
    double x, y, shade;
};
struct PsRingSet {
    int bands, n, seam;   // seam: the offset of the last band
    uint32_t first_face;  // the number of band 0's face 0
    size_t first_point;   // ring 0's point 0 in ring_points
    int first_patch, component;
    float angle;  // psmode 11: the angle before the set's first ring; else every face's
    // psmode 11: a ring of patches numbered a multiple of `period' (the patch number goes on
    // from first_patch) starts the angle (number / period) x 360 / along; 0 where it never does.
    int period = 0;
    double along = 0;
};
// A stretch of the items in drawing order: each block of a ring set's bands writes its items
// from its own place, so the stretches of a pass have room between them.
struct PsItemRun {
    size_t at, count;
};
using PsRingPointList = std::vector<PsRingPoint, UnsetAllocator<PsRingPoint>>;

// The smallest and largest keys of a list's fragments (tag >= 0) and of its markers, and whether
// every key is finite.
struct PsKeySpan {
    double lo = HUGE_VAL, hi = -HUGE_VAL, marker_lo = HUGE_VAL, marker_hi = -HUGE_VAL;
    bool finite = true;
};

struct PsProjection {
    Vec3 X{1, 0, 0}, Y{0, 1, 0}, D{0, 0, 1};  // screen right, up, towards the viewer
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, xr = 0, yr = 0, range_max = 0;
    double s = 1, xs = 0, ys = 0, xt = 0, yt = 0;  // page = s (view - source centre) + target centre
    PsFragmentStore store;
    // The fragments as items in drawing order, and, once sorted, in key order: the data lines
    // take them in that order. The string family's beads are items only (the bead and its
    // component: its points are the beads', made again for its line); the store then holds the
    // markers alone.
    PsKeyItemList items, sorted;
    bool bead_items = false;
    // The pass takes tube rings whole (ps_take_tube_rings): the items, in drawing order, are the
    // stretches of item_runs (the markers and the store's other fragments, then each ring set's
    // faces, ...), run_items in all; the keys of those that are not markers lie in run_lo ..
    // run_hi (run_finite: all of them finite).
    bool ring_faces = false;
    std::vector<PsRingSet> ring_sets;
    PsRingPointList ring_points;
    std::vector<PsItemRun> item_runs;
    size_t store_itemized = 0, run_items = 0;
    double run_lo = 0, run_hi = 0;
    bool run_finite = true;
    double face_value = 1, face_exponent = 0;  // `value` and psshade of the pass
    // The sort left the groups of the sorted list as they were placed: group g is sorted[
    // group_starts[g] .. group_starts[g + 1]), its keys at most the next group's, and only a group
    // of more than kPsSortedGroup items is in order; the lines' pieces, cut at group starts (or
    // anywhere in such a group), put their own in order.
    bool groups_unsorted = false;
    std::vector<uint32_t> group_starts;
    // The knot's extents for the document's summary, found by the string psmodes' pass beside
    // its runs of beads (the summary's own scan of the beads came after the sort).
    KnotExtents summary_extents;
    bool summary_extents_known = false;
    // Its radius about the mean is left for the head to find (beside the sort).
    bool summary_radius_left = false;
    // The sort leaves the beads in their key groups (their starts in sorted_groups) for the string
    // lines' makers, each piece putting its own groups in order as it is made.
    bool groups_wanted = false;
    std::vector<uint32_t> sorted_groups;
    // The keys' span of the items, found by the string pass as it made them.
    PsKeySpan item_span;
    bool item_span_known = false;
    // Work of the command's thread that the string pass does not read, done in the first block
    // of the pass's job that this thread takes (after the job when it took none): the job's other
    // threads make the beads' items meanwhile.
    void (*pass_beside)(void*) = nullptr;
    void* pass_beside_context = nullptr;
    // Asked of the string pass: the bead positions' finite check made by its runs as they read
    // the beads (and by the pass itself for the beads no run reads); beads_checked once it was,
    // the answer in beads_finite.
    bool pass_checks_beads = false;
    bool beads_checked = false;
    bool beads_finite = true;
    size_t capacity = 0;
    size_t count = 0;
    bool collecting = false;
    bool storing = false;  // pass 2 writes into the store
    // One drawing pass both widens the extent and fills the store, whose fragments then hold view
    // units (X.P, Y.P) in place of page points: the data lines take them to the page with the
    // scale and centres found by the same pass (the same arithmetic as ps_page_point, so the same
    // bytes as a second pass at the page's scale).
    bool view_units = false;
    // The markers in the store when its pass kept count of them (-1: to be counted).
    long marker_count = -1;
    // The interrupt (or the closed world's budget) stopped psout's pass, sort or lines: the
    // output is given up, the old file kept.
    bool stopped = false;
    long patch_counter = 0;
    long comparisons = 0;
    float current_angle = 0;
    int string_kind = 0;     // 1 four-point curves, 2 three-point curves
    double llx = 0, lly = 0, urx = 0, ury = 0;
    int quiet = 0;           // the PDF route asks for no final message
    FILE* scratch = nullptr; // the older method: collected fragments become lines of this file
    bool string_family = false;
};
extern PsProjection ps_projection;

// Page x and y of a point: s (X.P - xs) + xt, s (Y.P - ys) + yt.
void ps_page_point(const Vec3& p, double* x, double* y);
// A point of the knot in view units (X.P, Y.P), as toPS takes it.
void ps_view_point(const Vec3& p, double* x, double* y);


// End-of-patch hooks of the drawing methods "postscript" and "broken-postscript".
void ps_emit_patch_fragment();
void broken_ps_emit_patch_fragment();
// While set, psout's pass takes a smooth tube's rings whole (tube_rings_writer) and makes the
// items of their visible faces and their points' page values on the worker threads, the same
// fragments in the same order as face by face (psmode 11's angle too, as its faces one by one
// would set it).
void ps_take_tube_rings(bool on);
// A ring face's corners in ring_points and what its fragment takes from its ring set, found
// once: the lines find it some items ahead, asking for the corners' cache lines, and read it
// when they come to the face.
struct PsRingFace {
    const PsRingPoint* corner[4];
    const PsRingSet* set = nullptr;
    int patch;
    float angle;
    uint32_t face;
};
// Finds the face and asks for its corners.
void ps_find_ring_face(uint32_t face, PsRingFace* r);
// The fragment of a ring face's item (tag kPsRingFaceTag), as the face-by-face pass stores it;
// from the face found for it.
void ps_ring_face_fragment(const PsKeyItem& item, PsFragment* f);
void ps_ring_face_fragment(const PsKeyItem& item, const PsRingFace& r, PsFragment* f);
// The fragments of the pass, markers included.
size_t ps_fragment_count();

// The string family: one fragment per visited bead; without storing only widens the extent.
// Returns the number of beads visited.
int collect_string_fragments();
// 21 depth markers (key 400 + 400 j, j = -10..10); returns 21.
int add_depth_markers(bool store);
// Crossings of the projection onto X, Y; with store, one marker each. Returns the number found.
int add_crossing_markers(bool store);

// The n items into out in ascending key order, equal keys in their order (the order a stable sort
// by key gives), in time near-linear in n for keys spread over a range; comparisons, when given,
// grows by the work done. With stoppable the interrupt is asked between its passes: false when it
// stopped them (out is then of no meaning).
// With groups_left the items are left in their key groups, each group's own order not yet made:
// the groups' starts (and n at the end) are handed back, and sort_key_groups puts any stretch of
// whole groups in order. An empty list of starts: out is in order already.
// span, when given, is the list's (see PsKeySpan), found already.
bool order_key_items(const PsKeyItem* items, size_t n, PsKeyItem* out, bool stoppable, long* comparisons,
                     std::vector<uint32_t>* groups_left = nullptr, const PsKeySpan* span = nullptr);
// The groups first .. end - 1 of a list left in its groups (their starts as handed back), put in
// order in a copy of their items at a (the item at group_start[first] first); the work done.
long sort_key_groups(PsKeyItem* a, const uint32_t* group_start, size_t first, size_t end);
// True when order_key_items sorts n items on the calling thread alone (no job of the pool's).
bool key_sort_runs_alone(size_t n);

// The sort's order: a strict less-than on the keys (equal keys keep their drawing order).
bool fragment_key_less(const PsFragment& a, const PsFragment& b);
// The store in the ascending order of its keys, equal keys in their order (the order a stable sort
// by fragment_key_less gives), in time linear in its size.
void sort_fragments_by_key(PsFragment* store, size_t n);
inline void sort_fragments_by_key(std::vector<PsFragment>& store) { sort_fragments_by_key(store.data(), store.size()); }
inline void sort_fragments_by_key(PsFragmentStore& store) { sort_fragments_by_key(store.data(), store.size()); }
// The items of ps_projection (made from its store when the pass made none) in key order, as its
// sorted list; the fragments stay in place. An interrupt between its passes sets the projection's
// stopped flag and leaves the list empty.
void order_fragments_by_key();
// The items the data lines take, in their order: the sorted list, else the items in drawing order
// (made from the store when there are none).
const PsKeyItemList& ps_line_items();
// The sort leaves groups of kPsGroupItems items on average; one of more than kPsSortedGroup (the
// keys crowd there) it puts in order itself, and the lines' pieces may end inside it.
constexpr uint32_t kPsGroupItems = 2048, kPsSortedGroup = 8192;
// The cuts of the line items into pieces of about `per_piece` (cuts[k] .. cuts[k + 1] is piece
// k): anywhere when the list is in order, else at group starts, or inside a group in order.
std::vector<long> ps_line_piece_cuts(long count, long per_piece);
// Items of a piece of the sorted list into order (where the groups were left as placed, a few
// thousand items each): a stable sort by key; the comparisons it took.
long order_piece_groups(PsKeyItem* a, size_t m);
// Whether the sorted list of count items is left in its groups, their starts at hand: the lines'
// pieces then cut at group starts and put their own in order.
bool ps_line_groups_left(long count);
// The sorted list's groups, where they were left as placed, put in order in place.
void ps_order_groups_left();
// Empties the store at the end of an output. Its room is kept for the next one up to 64 MB (the
// store of a tube of some 30 000 beads in a shaded psmode; a fresh page cost psout a fault each,
// and the faults of many threads wait for each other), and given back past that.
void release_fragment_store();



// The tangle holders' discs drawn on the page: radius and centre in knot coordinates. The tangle
// tool fills the hook; while it is empty there are no holders.
struct PsHolderDisc {
    double radius, x, y;
};
extern std::vector<PsHolderDisc> (*ps_holder_discs_hook)();
std::vector<PsHolderDisc> ps_holder_discs();

// One fragment as a scratch line: the patch form (key, four corners, four shades, component; the
// angle for psmode 11, the patch index for psmode 30) and the string form (key, previous bead,
// bead, next bead, two zeros, component).
void write_scratch_patch_line(FILE* stream, const PsFragment& f);
void write_scratch_string_line(FILE* stream, const PsFragment& f);

// Lines ordered as "sort -n" orders them in the C locale: ascending leading number (a line
// without one counts as 0), equal numbers by the whole line byte by byte (sort's last resort; for
// numbers written alike that is the rest of the line); with sort false they keep their order.
void order_scratch_lines(std::vector<std::string>& lines, bool sort);
// A scratch line back as a fragment: the patch form when patch is true, else the string form;
// mode is the psmode the line was written with (the angle of 11, the patch index of 30). False
// for a line of neither form.
bool parse_scratch_line(const std::string& line, bool patch, int mode, PsFragment* f);
