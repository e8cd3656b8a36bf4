// Owns the bead and component arrays of the current knot: their allocation, the neighbour links
// and the knot-changed update. Nothing here stores undo snapshots except the allocation's ".alloc".
#include "model/knot_flags.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/parallel.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/module_state.h"
#include "model/knot_measures.h"
#include "model/view_matrix.h"

KnotArrays knot;
int masses_enabled = 0;
int rmass_jitter = 0;
unsigned char save_rmasses = 0;
int multi_valued_cylinders = 0;
char* knot_name = nullptr;
KnotLoadState knot_load_state;
KnotEvents knot_events;

// Requests beyond these are refused before asking for memory: their byte counts would not fit
// the 32-bit indexes and sizes the rest of the program uses.
static constexpr int kMaxBeadRequest = 100000000;
static constexpr int kMaxComponentRequest = 10000000;
static constexpr int kSpareBeads = 5;
static constexpr int kSpareRecords = 2;

static bool first_bead_allocation = true;
static bool first_component_allocation = true;

void set_knot_name(const char* name) {
    std::free(knot_name);
    knot_name = nullptr;
    if (!name || !*name) return;
    size_t n = std::strlen(name);
    knot_name = static_cast<char*>(std::malloc(n + 4));
    if (knot_name) std::memcpy(knot_name, name, n + 1);
}

int component_table_size() { return knot.component_table ? knot.component_capacity + kSpareRecords : 0; }

static void set_record_defaults(ComponentRecord* r) {
    std::memset(r, 0, sizeof *r);
    r->cylinder_radius = 0.9;
    r->ncur = 3;
    r->nseg = 12;
}

// All or nothing: new zeroed arrays for n beads (plus the spare slots) take the old contents;
// on any failure the old arrays stay untouched. The two link arrays are one block (next_bead is
// its second half, freed with prev_bead): at start-up's 20 000 beads a half alone would be taken
// from the heap and cleared page by page, where the whole comes zero from the system untouched.
static bool grow_bead_arrays(int n) {
    size_t slots = static_cast<size_t>(n) + kSpareBeads;
    size_t old_slots = knot.bead_positions ? static_cast<size_t>(knot.bead_capacity) + kSpareBeads : 0;
    Vec3* pos = static_cast<Vec3*>(std::calloc(slots, sizeof(Vec3)));
    Vec3* vel = static_cast<Vec3*>(std::calloc(slots, sizeof(Vec3)));
    Vec3* frc = static_cast<Vec3*>(std::calloc(slots, sizeof(Vec3)));
    Vec3* sav = static_cast<Vec3*>(std::calloc(slots, sizeof(Vec3)));
    int32_t* prv = static_cast<int32_t*>(std::calloc(2 * slots, sizeof(int32_t)));
    int32_t* nxt = prv ? prv + slots : nullptr;
    double* mas = static_cast<double*>(std::calloc(slots, sizeof(double)));
    int8_t* clu = knot.cluster_ids ? static_cast<int8_t*>(std::calloc(slots, 1)) : nullptr;
    if (!pos || !vel || !frc || !sav || !prv || !nxt || !mas || (knot.cluster_ids && !clu)) {
        std::free(pos), std::free(vel), std::free(frc), std::free(sav);
        std::free(prv), std::free(mas), std::free(clu);
        return false;
    }
    size_t keep = old_slots < slots ? old_slots : slots;
    auto move_into = [keep](auto* fresh, auto*& old) {
        if (old) {
            std::memcpy(fresh, old, keep * sizeof(*fresh));
            std::free(old);
        }
        old = fresh;
    };
    // Slots past the old ones are zero in the fresh arrays.
    if (static_cast<size_t>(knot.motion_zero_below) >= old_slots) knot.motion_zero_below = static_cast<int32_t>(slots);
    move_into(pos, knot.bead_positions);
    move_into(vel, knot.bead_velocities);
    move_into(frc, knot.bead_forces);
    move_into(sav, knot.saved_bead_positions);
    if (knot.next_bead) std::memcpy(nxt, knot.next_bead, keep * sizeof(*nxt));
    knot.next_bead = nxt;  // before the block that holds the old one goes
    move_into(prv, knot.prev_bead);
    move_into(mas, knot.bead_masses);
    if (clu) move_into(clu, knot.cluster_ids);
    knot.bead_capacity = n;
    return true;
}

static bool grow_component_table(int n) {
    size_t slots = static_cast<size_t>(n) + 2 + kSpareRecords;
    auto* table = static_cast<ComponentRecord*>(std::calloc(slots, sizeof(ComponentRecord)));
    if (!table) return false;
    size_t old = static_cast<size_t>(component_table_size());
    for (size_t i = 0; i < slots; i++) {
        if (i < old) table[i] = knot.component_table[i];
        else set_record_defaults(&table[i]);
    }
    std::free(knot.component_table);
    knot.component_table = table;
    knot.component_capacity = n + 2;
    return true;
}

void format_memory_size(char* text, double bytes) {
    if (bytes <= 999999) std::sprintf(text, "%.0f kilobytes", bytes / 1000);
    else if (bytes <= 9999999) std::sprintf(text, "%.2f megabytes", bytes / 1000000);
    else if (bytes <= 99999999) std::sprintf(text, "%.1f megabytes", bytes / 1000000);
    else std::sprintf(text, "%.0f megabytes", bytes / 1000000);
}

bool allocate_beads(int n, int argc1) {
    if (n == 0 || argc1 != 1) {
        print_format("current maximum number of beads is %d\n", knot.bead_capacity);
        return true;
    }
    if (n <= knot.bead_capacity) return true;
    if (n > kMaxBeadRequest) {
        report_format("!can't get memory for %d beads", n);
        return false;
    }
    if (!closed_world_reserve("allocate", (static_cast<double>(n) - knot.bead_capacity) * kClosedWorldBytesPerBead)) return false;
    // The knot is parked as ".alloc" as before; the arrays below keep it in place, so it needs
    // no reload and its component records, masses and velocities survive the growth.
    if (knot.component_count > 0) save_knot_to_memory(".alloc");
    if (knot.bead_positions) print_text("freeing bead memory\n");
    if (!grow_bead_arrays(n)) {
        report_format("!can't get memory for %d beads", n);
        return false;
    }
    params.dirty = 1;
    if (params.HVA) knot_events.beads_allocated.announce(n);
    if (!first_bead_allocation) {
        char size[64];
        double bytes = static_cast<double>(n) * 112;
        format_memory_size(size, bytes);
        print_format("\ngot memory for %d beads: %s (%.0f bytes)\n", n, size, bytes);
    }
    first_bead_allocation = false;
    return true;
}

bool allocate_components(int n, int argc1) {
    if (n == 0 || argc1 != 1) {
        print_format("Current maximum number of components is %d.\n", knot.component_capacity - 2);
        return true;
    }
    if (n + 2LL <= knot.component_capacity) return true;
    if (n > kMaxComponentRequest) {
        report_format("!can't get memory for %d components", n);
        return false;
    }
    if (!closed_world_reserve("allocate", (static_cast<double>(n) + 2 - knot.component_capacity) * 128)) return false;
    if (knot.component_count > 0) save_knot_to_memory(".alloc");
    if (!grow_component_table(n)) {
        report_format("!can't get memory for %d components", n);
        return false;
    }
    // The panel's component rows point into the table, which has moved.
    knot_events.components_moved.announce();
    if (!first_component_allocation) {
        char size[64];
        double bytes = (static_cast<double>(n) + 2) * 128;
        format_memory_size(size, bytes);
        print_format("got memory for %d components: %s (%.0f bytes)\n", n + 2, size, bytes);
    }
    first_component_allocation = false;
    return true;
}

int allocate_beads_or_components(const char* word, int first, int second, int argc) {
    if (match_abbrev(word, "components") || match_abbrev(word, "comps"))
        return allocate_components(second, argc - 1);
    if (match_abbrev(word, "beads")) return allocate_beads(second, argc - 1);
    return allocate_beads(first, argc);
}

bool allocate_cluster_array() {
    size_t slots = static_cast<size_t>(knot.bead_capacity) + kSpareBeads;
    int8_t* ids = static_cast<int8_t*>(std::calloc(slots, 1));
    if (!ids) {
        report_message("!Can't get memory for cluster array.");
        return false;
    }
    std::free(knot.cluster_ids);
    knot.cluster_ids = ids;
    return true;
}

void free_knot_arrays() {
    std::free(knot.bead_positions), std::free(knot.bead_velocities), std::free(knot.bead_forces);
    std::free(knot.saved_bead_positions), std::free(knot.prev_bead);  // next_bead is in its block
    std::free(knot.bead_masses), std::free(knot.cluster_ids), std::free(knot.component_table);
    knot = KnotArrays();
}

bool ensure_knot_capacity(int beads, int components) {
    if (beads > knot.bead_capacity) {
        if (beads > kMaxBeadRequest || !grow_bead_arrays(beads)) {
            report_format("!can't get memory for %d beads", beads);
            return false;
        }
    }
    if (components + 2LL > knot.component_capacity) {
        if (components > kMaxComponentRequest || !grow_component_table(components)) {
            report_format("!can't get memory for %d components", components);
            return false;
        }
    }
    return true;
}

// The per-bead link loops run in fixed runs of this many beads and then a short tail: GCC at -O2
// vectorises only loops whose trip count it knows, and the scalar loops cost as much as the
// reader's decode.
constexpr int kLinkRun = 64;

void rebuild_component_links(int c) {
    const ComponentRecord& r = knot.component_table[c];
    int32_t* prev = knot.prev_bead;
    int32_t* next = knot.next_bead;
    int b = r.first_bead;
    for (; b + kLinkRun <= r.last_bead + 1; b += kLinkRun) {
        // Two loops: one storing to both arrays, which might overlap, is not vectorised.
        for (int k = 0; k < kLinkRun; k++) prev[b + k] = b + k - 1;
        for (int k = 0; k < kLinkRun; k++) next[b + k] = b + k + 1;
    }
    for (; b <= r.last_bead; b++) {
        prev[b] = b - 1;
        next[b] = b + 1;
    }
    knot.prev_bead[r.first_bead] = r.last_bead;
    knot.next_bead[r.last_bead] = r.first_bead;
}

void rebuild_bead_links() {
    for (int c = 0; c < knot.component_count; c++) rebuild_component_links(c);
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
}

// Blocks of 512 doubles compared with memcmp against a block of the wanted value: the library
// compare runs at memory speed, where a loop over bit patterns does not vectorise.
namespace {
constexpr size_t kBlock = 512;
struct FilledBlock {
    double v[kBlock];
    explicit FilledBlock(double x) {
        for (double& e : v) e = x;
    }
};
const FilledBlock zero_block(0.0), one_block(1.0);

// Sets every double of d[0..n) to the block's value (bit for bit: -0.0 is not 0), writing only the
// blocks that differ, so a block already right is read and never dirtied (untouched zero pages of
// fresh arrays stay unmapped).
void fill_blocks_where_different(double* d, size_t n, const FilledBlock& value) {
    for (size_t at = 0; at < n; at += kBlock) {
        size_t m = n - at < kBlock ? n - at : kBlock;
        if (std::memcmp(d + at, value.v, m * sizeof(double)) != 0) std::memcpy(d + at, value.v, m * sizeof(double));
    }
}

// A large array is shared among the pool's threads in slices: one core cannot read memory as fast
// as several, and the fill is a pure read where the array is right already. Below kSharedFrom the
// threads' wake-up costs more than it saves (measured: 10^5 beads slower shared, 10^6 faster).
constexpr size_t kSlice = 1 << 16;       // doubles (512 KB) per thread's share
constexpr size_t kSharedFrom = 8 * kSlice; // doubles

void fill_where_different(double* d, size_t n, const FilledBlock& value) {
    if (n < kSharedFrom) {
        fill_blocks_where_different(d, n, value);
        return;
    }
    auto slice = [&](int k) {
        size_t at = static_cast<size_t>(k) * kSlice;
        fill_blocks_where_different(d + at, std::min(kSlice, n - at), value);
    };
    parallel_blocks(static_cast<int>((n + kSlice - 1) / kSlice), slice);
}

bool all_equal(const double* d, size_t n, const FilledBlock& value) {
    for (size_t at = 0; at < n; at += kBlock) {
        size_t m = n - at < kBlock ? n - at : kBlock;
        if (std::memcmp(d + at, value.v, m * sizeof(double)) != 0) return false;
    }
    return true;
}
}  // namespace

PositionBlock::~PositionBlock() { std::free(block); }

std::shared_ptr<const PositionBlock> copy_bead_positions(int n) {
    auto b = std::make_shared<PositionBlock>();
    size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    b->block = static_cast<Vec3*>(std::malloc((count ? count : 1) * sizeof(Vec3)));
    if (!b->block) return nullptr;
    const size_t slice = kSlice / 3;  // beads
    if (3 * count >= kSharedFrom) {
        auto part = [&](int k) {
            size_t at = static_cast<size_t>(k) * slice;
            std::memcpy(b->block + at, knot.bead_positions + at, std::min(slice, count - at) * sizeof(Vec3));
        };
        parallel_blocks(static_cast<int>((count + slice - 1) / slice), part);
    } else if (count) {
        std::memcpy(b->block, knot.bead_positions, count * sizeof(Vec3));
    }
    b->count = count;
    return b;
}

std::shared_ptr<const PositionBlock> give_away_bead_positions() {
    if (!knot.bead_positions) return nullptr;
    size_t slots = static_cast<size_t>(knot.bead_capacity) + kSpareBeads;
    // Not cleared: the load that asks writes every bead it keeps, and the slots past the count
    // hold no meaning (a copying load leaves the replaced knot's beads there too). Clearing would
    // cost what the hand-over saves.
    Vec3* fresh = static_cast<Vec3*>(std::malloc(slots * sizeof(Vec3)));
    if (!fresh) return nullptr;
    auto b = std::make_shared<PositionBlock>();
    size_t count = knot.bead_count > 0 ? static_cast<size_t>(knot.bead_count) : 0;
    std::memset(fresh + count, 0, (slots - count) * sizeof(Vec3));
    // A long unused tail goes back, shrunk in place without a copy of the beads. A short one is
    // kept: a block of the arrays' own size is what the allocator hands the next load's fresh
    // array once the snapshot is dropped, where a block a little smaller is not reused (measured
    // at 10^5 beads: every fresh array then came as new pages, a load 2.9 ms against 1.3 ms).
    Vec3* kept = nullptr;
    if (slots - count > count / 8)
        kept = static_cast<Vec3*>(std::realloc(knot.bead_positions, (count ? count : 1) * sizeof(Vec3)));
    b->block = kept ? kept : knot.bead_positions;
    b->count = count;
    knot.bead_positions = fresh;
    return b;
}

bool bead_masses_all_one() { return all_equal(knot.bead_masses, static_cast<size_t>(knot.bead_count), one_block); }

bool bead_links_are_component_rings() {
    int expected_first = 0;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.first_bead != expected_first || r.last_bead < r.first_bead || r.last_bead >= knot.bead_count) return false;
        if (knot.prev_bead[r.first_bead] != r.last_bead || knot.next_bead[r.last_bead] != r.first_bead) return false;
        // Without early exits, so the compiler can vectorise the scan.
        const int32_t* prev = knot.prev_bead;
        const int32_t* next = knot.next_bead;
        int wrong = 0;
        int b = r.first_bead + 1;
        for (; b + kLinkRun <= r.last_bead + 1; b += kLinkRun)
            for (int k = 0; k < kLinkRun; k++) wrong |= (prev[b + k] != b + k - 1) | (next[b + k - 1] != b + k);
        for (; b <= r.last_bead; b++) wrong |= (prev[b] != b - 1) | (next[b - 1] != b);
        if (wrong) return false;
        expected_first = r.last_bead + 1;
    }
    return expected_first == knot.bead_count;
}

// The sanitizer builds test the slots a reset passes over as known zero, so that a writer of
// velocities or forces that does not call motion_written() fails the tests there.
#if defined(__SANITIZE_ADDRESS__) || defined(QX_CHECK_MOTION_CLAIM)
static void check_motion_claim() {
    if (!knot.bead_velocities || knot.motion_zero_below <= 0 || knot.bead_count <= 0) return;
    const size_t claimed = static_cast<size_t>(std::min(knot.motion_zero_below, knot.bead_count));
    if (all_equal(&knot.bead_velocities[0].x, 3 * claimed, zero_block) &&
        all_equal(&knot.bead_forces[0].x, 3 * claimed, zero_block))
        return;
    std::fprintf(stderr, "velocities or forces written without motion_written()\n");
    std::abort();
}
#else
static void check_motion_claim() {}
#endif

void knot_changed() {
    check_motion_claim();
    knot_events.changed_first.announce();
    if (params.zvareset && knot.bead_count > knot.motion_zero_below) {
        // Only the slots not known zero are read; most often they are zero already, in pages
        // never written since they were allocated.
        const size_t known = static_cast<size_t>(std::max(0, knot.motion_zero_below));
        const size_t count = 3 * (static_cast<size_t>(knot.bead_count) - known);
        fill_where_different(&knot.bead_velocities[known].x, count, zero_block);
        fill_where_different(&knot.bead_forces[known].x, count, zero_block);
        knot.motion_zero_below = knot.bead_count;
    }
    params.locdirty = 1;
    params.dirty = 1;
    if (graphics_enabled) knot_events.shape_shown.announce();
    params.iteration = knot_load_state.pending_iteration;
    knot_load_state.pending_iteration = 0;
    params.ncomps = knot.component_count;
    params.nbeads = knot.bead_count;
    knot_events.changed.announce();
    // Reciprocal masses back to 1 (silently, as the mass setter would), written only where they
    // differ so that a large load does not rewrite them all.
    if (knot_load_state.masses_are_default && knot.bead_count >= 2) {
        const int known = std::max(0, std::min(knot_load_state.masses_one_below, knot.bead_count));
        fill_where_different(knot.bead_masses + known, static_cast<size_t>(knot.bead_count - known), one_block);
    }
    knot_load_state.masses_are_default = 1;
    knot_load_state.masses_one_below = 0;
    knot_events.components_moved.announce();
}

bool all_components_closed() {
    for (int c = 0; c < knot.component_count; c++)
        if (!knot.component_table[c].closed) return false;
    return true;
}

int component_holding_bead(int bead) {
    int lo = 0, hi = knot.component_count - 1, found = -1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (knot.component_table[mid].last_bead >= bead) {
            found = mid;
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return found < 0 ? 0 : found;
}

bool is_open_end_bead(int bead) {
    if (knot.component_count < 1) return false;
    const ComponentRecord& r = knot.component_table[component_holding_bead(bead)];
    return !r.closed && (bead == r.first_bead || bead == r.last_bead);
}

int component_bead_count(int c) {
    if (c < 0 || c >= knot.component_count) return 0;
    return knot.component_table[c].last_bead - knot.component_table[c].first_bead + 1;
}

int component_index_from_word(const char* word, int default_index) {
    if (match_abbrev(word, "last")) return knot.component_count - 1;
    if (match_abbrev(word, "ntlast")) return knot.component_count - 2;
    return default_index;
}

bool parse_component_bead_spec(int* out, const char* word) {
    char letter = word[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if ((letter != 'F' && letter != 'L' && letter != 'M') || word[1] < '0' || word[1] > '9') return true;
    int n = 0;
    read_leading_int(word + 1, &n);
    if (n < 0 || n >= knot.component_count) {
        report_format("!bad value (%d) for component number", n);
        return false;
    }
    const ComponentRecord& r = knot.component_table[n];
    *out = letter == 'F' ? r.first_bead : letter == 'L' ? r.last_bead : (r.first_bead + r.last_bead) / 2;
    return true;
}

void compute_component_boxes(ComponentBoxes& boxes) {
    boxes.lo.assign(knot.component_count, Vec3{0, 0, 0});
    boxes.hi.assign(knot.component_count, Vec3{0, 0, 0});
    for (int c = 0; c < knot.component_count; c++) component_bounding_box(&boxes.hi[c], &boxes.lo[c], c);
}

bool ComponentBoxes::overlap(int a, int b) const { return boxes_overlap(&lo[a], &hi[a], &lo[b], &hi[b]); }

void print_segment_pair(int i, int ci, int j, int cj) { print_format("%d (%d)  %d (%d)\n", i, ci, j, cj); }

// ---- Finite values ----

// A double is finite unless all its exponent bits are set; or-ing that test over the whole array
// without an early exit lets the compiler vectorise the scan (a load checks every bead). A large
// knot is scanned in stretches on the worker threads (a writer's check of 500 000 beads took a
// millisecond on one core, before any of its work).
static bool bead_stretch_finite(const Vec3* p, int n);

bool bead_positions_finite(const Vec3* p, int n) {
    constexpr int kStretch = 1 << 16;
    if (n < 4 * kStretch || inside_parallel_job()) return bead_stretch_finite(p, n);
    const int stretches = (n + kStretch - 1) / kStretch;
    std::atomic<bool> finite{true};
    auto scan = [&](int s) {
        const int from = s * kStretch;
        if (!bead_stretch_finite(p + from, std::min(kStretch, n - from)))
            finite.store(false, std::memory_order_relaxed);
    };
    parallel_blocks(stretches, scan);
    return finite.load();
}

static bool bead_stretch_finite(const Vec3* p, int n) {
    if (n <= 0) return true;
    constexpr uint64_t kExponent = 0x7ff0000000000000ull;
    const double* d = &p[0].x;
    const size_t count = 3 * static_cast<size_t>(n);
    auto bad = [&](size_t k) {
        uint64_t bits;
        std::memcpy(&bits, d + k, sizeof bits);
        return static_cast<uint64_t>((bits & kExponent) == kExponent);
    };
    // Four independent chains: the scan runs near the speed of the loads.
    uint64_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    size_t k = 0;
    for (; k + 4 <= count; k += 4) b0 |= bad(k), b1 |= bad(k + 1), b2 |= bad(k + 2), b3 |= bad(k + 3);
    for (; k < count; k++) b0 |= bad(k);
    return (b0 | b1 | b2 | b3) == 0;
}

bool knot_values_finite() { return knot_values_finite_outside(0, 0); }

bool cylinder_radius_taken(double r) {
    if (std::fabs(r) <= FLT_MAX) return true;
    report_format("!a cylinder radius cannot be beyond %g in size (%g)", static_cast<double>(FLT_MAX), r);
    return false;
}

bool knot_values_finite_outside(int checked_begin, int checked_end) {
    const int n = knot.bead_count;
    checked_begin = std::max(0, std::min(checked_begin, n));
    checked_end = std::max(checked_begin, std::min(checked_end, n));
    if (!bead_positions_finite(knot.bead_positions, checked_begin) ||
        !bead_positions_finite(knot.bead_positions + checked_end, n - checked_end))
        return false;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (!std::isfinite(r.cylinder_radius) || !std::isfinite(r.twist)) return false;
    }
    return std::isfinite(params.cyl_rad) && std::isfinite(params.bradius);
}

bool view_values_finite() {
    for (double v : view_matrix.m)
        if (!std::isfinite(v)) return false;
    return std::isfinite(params.vscale) && std::isfinite(params.trx) && std::isfinite(params.try_) &&
           std::isfinite(params.trz);
}

// The one message for a result that would not be finite.
static void report_values_out_of_range() { report_message("!numbers out of range: the knot is left as it was"); }

bool refuse_out_of_range_knot() { return refuse_out_of_range_knot(bead_positions_finite(knot.bead_positions, knot.bead_count)); }

bool refuse_out_of_range_knot(bool beads_finite) {
    if (beads_finite && knot_values_finite_outside(0, knot.bead_count) && view_values_finite()) return false;
    report_message("!the knot holds numbers out of range (nan or inf): nothing written");
    return true;
}

bool refuse_unmeasurable_knot() {
    if (bead_positions_finite(knot.bead_positions, knot.bead_count)) return false;
    report_message("!the knot holds numbers out of range (nan or inf): nothing measured");
    return true;
}

bool refuse_out_of_range_tube() {
    if (refuse_out_of_range_knot()) return true;
    // The Bezier points reach bezcpp times the bead coordinates, the rings a radius further (some
    // tubes take their component's radius in place of sradius, and vcn waves swell every radius
    // up to 1 + |vcA| times): each kept within the bound, the frames' sums of squares stay far
    // from overflowing.
    auto within = [](double v) { return std::fabs(v) <= kLargestCoordinate; };
    const double swell = params.vcn != 0 ? 1 + std::fabs(params.vcA) : 1;
    bool in_range = within(params.bezcpp) && within(params.sradius * swell);
    for (int c = 0; c < knot.component_count; c++) in_range &= within(knot.component_table[c].cylinder_radius * swell);
    for (int i = 0; i < knot.bead_count; i++) {
        const Vec3& p = knot.bead_positions[i];
        in_range &= within(p.x) & within(p.y) & within(p.z);
    }
    if (in_range) return false;
    report_message("!the tube's beads, radii or bezcpp pass 1e15 in size: nothing written");
    return true;
}

double largest_coordinate(const Vec3* points, int count) {
    double largest = 0;
    for (int i = 0; i < count; i++) {
        const Vec3& p = points[i];
        for (double v : {p.x, p.y, p.z}) {
            if (!std::isfinite(v)) return HUGE_VAL;
            largest = std::max(largest, std::fabs(v));
        }
    }
    return largest;
}

bool refuse_coordinates_past_bound(double largest_after, double largest_before) {
    if (largest_after <= kLargestCoordinate || largest_after <= largest_before) return false;
    report_message("!beads would pass 1e15 in size: the knot is left as it was");
    return true;
}

FiniteResultGuard::FiniteResultGuard()
    : bead_count_(knot.bead_count), component_count_(knot.component_count),
      positions_(knot.bead_positions, knot.bead_positions + knot.bead_count),
      prev_(knot.prev_bead, knot.prev_bead + knot.bead_count), next_(knot.next_bead, knot.next_bead + knot.bead_count),
      masses_(knot.bead_masses, knot.bead_masses + knot.bead_count),
      velocities_(knot.bead_velocities, knot.bead_velocities + knot.bead_count),
      clusters_(knot.cluster_ids, knot.cluster_ids ? knot.cluster_ids + knot.bead_count : knot.cluster_ids),
      records_(knot.component_table, knot.component_table + knot.component_count), view_(view_matrix),
      vscale_(params.vscale), trx_(params.trx), try_(params.try_), trz_(params.trz), cyl_rad_(params.cyl_rad),
      bradius_(params.bradius), largest_before_(largest_coordinate(knot.bead_positions, knot.bead_count)),
      named_(knot_name != nullptr), name_(knot_name ? knot_name : ""), had_zero_edge_(knot_has_zero_length_edge()),
      undo_(undo_mark()) {}

bool knot_has_zero_length_edge(const Vec3* positions) {
    const Vec3* p = positions ? positions : knot.bead_positions;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        const int end = r.closed ? r.last_bead : r.last_bead - 1;
        for (int b = r.first_bead; b <= end; b++) {
            const int n = knot.next_bead[b];
            if (n != b && equal_vectors(&p[b], &p[n])) return true;
        }
    }
    return false;
}

bool FiniteResultGuard::keep_if_sound() {
    if (!keep_if_finite()) return false;
    if (had_zero_edge_ || !knot_has_zero_length_edge()) return true;
    restore();
    report_message("!the result would have edges of length zero: the knot is left as it was");
    return false;
}

bool FiniteResultGuard::keep_if_finite() {
    if (!knot_values_finite() || !view_values_finite()) {
        restore();
        report_values_out_of_range();
        return false;
    }
    if (refuse_coordinates_past_bound(largest_coordinate(knot.bead_positions, knot.bead_count), largest_before_)) {
        restore();
        return false;
    }
    return true;
}

void FiniteResultGuard::restore() {
    // The command may have shrunk the arrays (a new knot built in its place); grow them back.
    ensure_knot_capacity(bead_count_, component_count_);
    knot.bead_count = bead_count_;
    knot.component_count = component_count_;
    std::copy(positions_.begin(), positions_.end(), knot.bead_positions);
    std::copy(prev_.begin(), prev_.end(), knot.prev_bead);
    std::copy(next_.begin(), next_.end(), knot.next_bead);
    std::copy(masses_.begin(), masses_.end(), knot.bead_masses);
    if (knot.cluster_ids && !clusters_.empty()) std::copy(clusters_.begin(), clusters_.end(), knot.cluster_ids);
    std::copy(records_.begin(), records_.end(), knot.component_table);
    view_matrix = view_;
    params.vscale = vscale_;
    params.trx = trx_;
    params.try_ = try_;
    params.trz = trz_;
    params.cyl_rad = cyl_rad_;
    params.bradius = bradius_;
    set_knot_name(named_ ? name_.c_str() : nullptr);
    view_matrix_changed();
    knot_changed();
    // After the change's reset (zvareset clears the motion of a changed knot): the knot is the
    // one it was, moving as it was.
    motion_written();
    std::copy(velocities_.begin(), velocities_.end(), knot.bead_velocities);
    drop_undo_states_since(undo_);
}

namespace {
// The knot-wide flags of masses and tube values.
struct KnotFlags {
    int masses_enabled, rmass_jitter, multi_valued_cylinders;
    unsigned char save_rmasses;
};
KnotFlags kept_flags;
const bool flags_registered = register_module_state(
    "knot flags",
    [] { kept_flags = {masses_enabled, rmass_jitter, multi_valued_cylinders, save_rmasses}; },
    [] {
        masses_enabled = kept_flags.masses_enabled;
        rmass_jitter = kept_flags.rmass_jitter;
        multi_valued_cylinders = kept_flags.multi_valued_cylinders;
        save_rmasses = kept_flags.save_rmasses;
    },
    // The reset clears the mass flags; the materials' reset clears multi_valued_cylinders.
    RESET_STEP_13, [] {
        masses_enabled = 0;
        rmass_jitter = 0;
        save_rmasses = 0;
    });
}  // namespace
