// The current knot: program-wide bead and component arrays. This module owns their layout and
// allocation; everything that changes beads or components ends in knot_changed().
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/subscribers.h"
#include "core/vec.h"

// One component. The layout is fixed (128 bytes) because the allocation messages count it and
// the native knot file and the controls address its fields.
struct ComponentRecord {
    int32_t first_bead;
    int32_t last_bead;
    int32_t closed;          // non-zero: a loop
    uint32_t attributes;     // bit 0 selected, bit 1 hidden
    char drawing_letters[8]; // drawing styles of this component
    int32_t int_word;        // cleared with the attributes when the whole knot is deleted
    double u_repeat;         // texture repeats around the tube
    double v_repeat;         // texture repeats along the tube
    double twist;
    double cylinder_radius;  // default 0.9
    double red, green, blue; // 0..1
    int32_t ncur;            // tube sections along each bead, default 3
    int32_t nseg;            // sections around the tube, default 12
    char cross_section[9];
    char name[23];           // empty when unnamed
};
static_assert(sizeof(ComponentRecord) == 128, "component records are 128 bytes");

// Whether a component may take r as its cylinder radius: at most the largest single-precision
// number in size, as the knot file keeps it (a larger one would be saved as infinite and the file
// refused, and the tube writers' sums of squares overflow into NaN from about 1e154). A negative
// radius turns the tube inside out and is taken. False after a message.
bool cylinder_radius_taken(double r);

constexpr uint32_t kComponentSelected = 1u;
constexpr uint32_t kComponentHidden = 2u;

// Invariants: the beads of component c are first..last, contiguous, the components cover
// 0..bead_count-1 in order; prev/next are cyclic in every component (open ones too:
// prev[first] = last, next[last] = first). Segment b joins b to next[b]; a closed component has
// segments first..last, an open one first..prev[last].
struct KnotArrays {
    ComponentRecord* component_table = nullptr; // component_capacity + 2 records
    int32_t bead_count = 0;
    int32_t component_count = 0;
    int32_t bead_capacity = 0;      // the per-bead arrays hold 5 entries more
    int32_t component_capacity = 0; // requested components + 2
    Vec3* bead_positions = nullptr;
    Vec3* bead_velocities = nullptr;
    Vec3* bead_forces = nullptr;
    Vec3* saved_bead_positions = nullptr; // also scratch for bead operations
    int32_t* prev_bead = nullptr;
    int32_t* next_bead = nullptr; // the second half of prev_bead's block (never freed alone)
    double* bead_masses = nullptr;  // reciprocal masses
    int8_t* cluster_ids = nullptr;  // allocated on first use (allocate_cluster_array)
    int32_t cluster_count = 0;
    // Velocities and forces are +0.0 in every slot below this (fresh zeroed arrays, and the
    // knot-changed reset, which then need not read them again); see motion_written().
    int32_t motion_zero_below = 0;
};

extern KnotArrays knot;

// Every writer of velocities or forces calls this before it stores anything but +0.0 (a force
// term, a step, a turn of the velocities, a move of entries between slots, an exchange of the
// arrays): the next knot-changed reset then reads them again. A writer that forgets leaves the
// old motion on the next knot loaded.
inline void motion_written() { knot.motion_zero_below = 0; }

// The name of the current knot (heap text, null when unnamed).
extern char* knot_name;
void set_knot_name(const char* name); // frees the old text; null or "" leaves it unnamed

// State that the knot file reader leaves for the next knot_changed(): the iteration count of the
// file (moved into the parameter `iteration`, then cleared), and whether the masses are the
// defaults (a MASS section clears it; knot_changed resets the masses only while it is set, then
// sets it again). masses_one_below: beads [0, n) a load saw holding mass 1 before its read and
// knows nothing wrote since, which the reset then passes over; knot_changed clears it.
struct KnotLoadState {
    int pending_iteration = 0;
    int masses_are_default = 1;
    int masses_one_below = 0;
};
extern KnotLoadState knot_load_state;

// What the knot announces to the modules above that joined at start-up, in the order of
// knot_changed(): first the state derived from the old knot is dropped (before the motion is
// zeroed), then, with graphics on, the shown shape has changed (edits announce that too), then the
// knot's counts and masses are in place, and last its component records may have moved.
struct KnotEvents {
    Subscribers<> changed_first;
    Subscribers<> shape_shown;
    Subscribers<> changed;
    Subscribers<> components_moved;  // also on allocation and on renaming
    // Not a knot_changed step: allocate_beads while the knot is a graph (HVA), with the new capacity, so that
    // the graph structure of the current representation exists.
    Subscribers<int> beads_allocated;
};
extern KnotEvents knot_events;

// ---- Allocation ----
// Unless n is non-zero and argc1 is 1 these print the current maximum. Growing keeps the knot
// (beads, links, masses, records) in place; a request that cannot be met reports and leaves the
// knot and the arrays as they were. The arrays hold 5 more beads / 2 more records than asked.
bool allocate_beads(int n, int argc1);
bool allocate_components(int n, int argc1);
// The allocate command: "components"/"comps" (a lone c too) N, "beads" N, or a lone N for beads.
int allocate_beads_or_components(const char* word, int first, int second, int argc);
// Replaces the cluster array by bead_capacity + 5 zeroed bytes.
bool allocate_cluster_array();
// Bead positions held outside the knot arrays (by the knot memory and a load's backup): size
// entries in a malloc block, freed with it.
struct PositionBlock {
    Vec3* block = nullptr;
    size_t count = 0;
    PositionBlock() = default;
    PositionBlock(const PositionBlock&) = delete;
    PositionBlock& operator=(const PositionBlock&) = delete;
    ~PositionBlock();
    const Vec3* data() const { return block; }
    size_t size() const { return count; }
    const Vec3* begin() const { return block; }
    const Vec3* end() const { return block + count; }
    const Vec3& operator[](size_t i) const { return block[i]; }
};
// A copy of the first n positions of the knot (null when memory is short).
std::shared_ptr<const PositionBlock> copy_bead_positions(int n);
// The knot's own position array handed over whole (no copy; shrunk to its bead_count entries
// when the unused tail is long), the knot given fresh positions of the same capacity in its
// place, zero past bead_count: for a reader about to overwrite every position. Null, the knot
// unchanged, when memory is short.
std::shared_ptr<const PositionBlock> give_away_bead_positions();
// Every mass is 1.0, bit for bit.
bool bead_masses_all_one();
// The components cover the beads in order and each is linked as the ring rebuild_component_links
// makes (first to last and round).
bool bead_links_are_component_rings();
// Grows the arrays quietly so that they take the given totals (nothing when they already do).
bool ensure_knot_capacity(int beads, int components);
// "%.0f kilobytes" up to 999999 bytes, then megabytes with 2, 1 or 0 decimals.
void format_memory_size(char* text, double bytes);
// Frees every bead array, the cluster array and the component table: capacities and counts 0, so
// the next allocation starts afresh (benchmarks and tests that need small arrays).
void free_knot_arrays();
// Number of records the table really holds (component_capacity + 2).
int component_table_size();

// ---- Finite values ----
// Overflowing arithmetic leaves inf or NaN, which every later measure, test and writer would
// carry on silently; these tell whether the knot (positions, tube radii, twists) and the view
// (rotation, scale, pan) hold only finite numbers.
bool knot_values_finite();
bool view_values_finite();
// Whether beads [first, end) have finite positions (one pass, no early exit).
bool bead_positions_finite(const Vec3* positions, int count);
// knot_values_finite() for a knot whose beads [checked_begin, checked_end) a reader has already
// checked as it wrote them: the other beads, the radii, twists and tube sizes.
bool knot_values_finite_outside(int checked_begin, int checked_end);
// Two neighbours along a component on the same point: an edge of length zero (in the knot's own
// positions, or in another array of bead positions laid out like them).
bool knot_has_zero_length_edge(const Vec3* positions = nullptr);
// Writers call this before opening their file: written numbers must read back, so a knot
// holding inf or NaN is reported and nothing is written (true).
bool refuse_out_of_range_knot();
// The same for a knot whose bead positions a reader has already checked (beads_finite its answer).
bool refuse_out_of_range_knot(bool beads_finite);
// The measures call this before reading the beads: a bead that is not finite would give a NaN
// answer, or in the crossing searches' grids an index past any cell, so such a knot is reported
// and not measured (true).
bool refuse_unmeasurable_knot();
// The measures multiply several coordinate differences (the exact Gauss integrals, the crossing
// tests) and start some searches from fixed bounds (thickness): past coordinates of 1e15 their
// answers are wrong, so neither scaling nor a construction takes the knot there. The bound is
// absolute, not relative, because it comes from the range of doubles, not from the knot.
constexpr double kLargestCoordinate = 1e15;
// The smooth-tube writers call this before opening their file: refuse_out_of_range_knot(), and
// also true after a message when a bead coordinate, a tube radius (with its vcA swell when vcn
// waves are on) or bezcpp passes kLargestCoordinate in size (the tube's frames would overflow
// into NaN).
bool refuse_out_of_range_tube();
// The largest bead coordinate in size of the points (inf for one that is not finite), and a
// command's refusal of new points past kLargestCoordinate: true after its message when the
// largest coordinate the command would leave passes the bound and also what the knot (or the
// bead) had before, so a knot loaded with coordinates past the bound can still be worked on.
double largest_coordinate(const Vec3* points, int count);
bool refuse_coordinates_past_bound(double largest_after, double largest_before = 0);

// What a command may change of the undo store (model/knot_memory.h): the snapshots counted, the
// run of quick undos and the armed flag.
struct UndoMark {
    unsigned int counter;
    int look_back;
    double last_undo_time;
    unsigned char armed;
};

// Copies what a transforming command may change (beads, links, records, masses, velocities,
// cluster marks, view, radii, the knot's name and the undo store's count); keep_if_finite() puts the copy back,
// drops the undo snapshot the command stored, and reports when the command left a value that is not
// finite, or a bead coordinate past kLargestCoordinate further out than the knot had before
// (refuse_coordinates_past_bound), so such a command leaves the knot as it was.
class FiniteResultGuard {
public:
    FiniteResultGuard();
    bool keep_if_finite();
    // keep_if_finite(), and also puts the copy back (with its own message) when the command left
    // an edge of length zero that the knot did not have: a factor of 0 or a collapsed construction.
    bool keep_if_sound();

private:
    void restore();
    int bead_count_, component_count_;
    std::vector<Vec3> positions_;
    std::vector<int32_t> prev_, next_;
    std::vector<double> masses_;
    std::vector<Vec3> velocities_;
    std::vector<int8_t> clusters_;
    std::vector<ComponentRecord> records_;
    Matrix4 view_;
    double vscale_, trx_, try_, trz_, cyl_rad_, bradius_;
    double largest_before_;
    bool named_;
    std::string name_;
    bool had_zero_edge_;
    UndoMark undo_;
};

// A command handler run under a FiniteResultGuard that keeps only a sound result (keep_if_sound):
// registered as guarded_handler<handler>, for the commands that build or reshape the whole knot.
// finite_guarded_handler<handler> keeps any finite result (keep_if_finite): for the constructions
// whose beads on one point are a form they are asked for (a helix of radius and rise 0).
template <CommandHandler handler, bool (FiniteResultGuard::*keep)() = &FiniteResultGuard::keep_if_sound>
int guarded_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    FiniteResultGuard guard;
    const int result = handler(argv, ints, doubles, types, argc);
    (guard.*keep)();
    return result;
}
template <CommandHandler handler>
constexpr CommandHandler finite_guarded_handler = guarded_handler<handler, &FiniteResultGuard::keep_if_finite>;

// ---- Update and links ----
void knot_changed();
void rebuild_bead_links();          // all components, then the parameters nbeads and ncomps
void rebuild_component_links(int component);
bool all_components_closed();       // also true for an empty knot
bool is_open_end_bead(int bead);    // first or last bead of an open component
int component_index_from_word(const char* word, int default_index); // "last", "ntlast"
// F<n>, L<n>, M<n> (either case): first, last or middle bead of component n into *out.
// Any other word leaves *out and returns true; a bad n reports and returns false.
bool parse_component_bead_spec(int* out, const char* word);
int component_bead_count(int component);
// The index of the first component whose last bead is not below the bead; 0 when none.
int component_holding_bead(int bead);

// The iterators over beads, segments and segment pairs are model/segment_iterators.h.

// The pair callback of pairs list.
void print_segment_pair(int i, int ci, int j, int cj);

// ---- Editing operations (model/knot_edit.cpp) ----
// close (value 1) / open (value 0): index list, all, info, toggle, A to B, no arguments (list),
// one or two numbers.
int open_or_close_components(int value, const char* word1, const char* word2, int a, int b, int c, int argc);
void delete_component(int index, const char* word, int argc);
void delete_selected_components(int others);
void keep_only_component(int index, int argc);
void delete_beads_or_components(int which, int which2, const char* word, int argc, double value);
// Index lists (0,2,5-7, odd, even ...) over the components: each parse prints the indexes; false
// when the list does not parse (after its own complaint), and then nothing changes.
bool apply_index_list_to_closed_flags(const char* list, int value);
bool apply_index_list_to_attributes(const char* list, uint32_t value);
// Deletes the listed components (keep 0) or all others (keep 1), with undo and recolouring.
bool delete_or_keep_index_list(const char* list, int keep);
// Removes every component for which drop[c] is true, carrying each kept component's record.
// Stores no undo snapshot and does not call knot_changed.
void remove_components(const bool* drop);
