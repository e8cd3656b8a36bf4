// Knot surgery on the current knot's components: opening, joining, reversing, shifting, swapping
// and reaping. Owns no knot state; every bead move carries the bead's velocity, force, saved
// position, mass and cluster with it.
#include "model/component_surgery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/auto_colour.h"
#include "model/construction_buffer.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/pots.h"

// Edits the global knot's components in one of two ways. Opening, joining, reversing and shifting
// work directly on the component records and per-bead arrays, whose range algorithms move
// position, velocity, force, saved position, mass and cluster together. Swapping loads the knot
// into a Knot object, reorders its filaments and writes it back; the marks stamped at loading tell
// which old bead each new one came from, so loading, reordering and write-back must run in that
// order. Joining mixes both, because components that are not neighbours are first exchanged
// through the object form. Reaping flags components by a rule and removes them in one call.
static void exchange_components(int i, int j);

// ---- Per-bead state ----

// Applies op (a range algorithm over [first, first + n)) to every per-bead array alike.
template <typename Op>
static void on_every_bead_array(int first, int n, Op op) {
    motion_written();
    // These arrays must all undergo the same permutation; if one were left out, a bead would end
    // up with another bead's velocity, mass or saved position.
    op(knot.bead_positions + first, n);
    op(knot.bead_velocities + first, n);
    op(knot.bead_forces + first, n);
    op(knot.saved_bead_positions + first, n);
    op(knot.bead_masses + first, n);
    // The cluster array is optional, and a null pointer means there is nothing to move.
    if (knot.cluster_ids) op(knot.cluster_ids + first, n);
}

// Reverses the beads in place and leaves the component records alone, so after the call the bead
// that was first sits at last_bead. The lambda is generic because the arrays hold vectors, doubles
// and small integers.
static void reverse_bead_range(int first, int n) {
    on_every_bead_array(first, n, [](auto* p, int m) { std::reverse(p, p + m); });
}

// Old relative bead k goes to relative position (k + shift) mod n.
static void rotate_bead_range(int first, int n, int shift) {
    // Also keeps the modulo below from dividing by zero.
    if (n < 2) return;
    // The % operator keeps the sign of the dividend, so n is added to bring a negative shift into
    // 0..n-1: with n = 5 and shift = -2, s is 3.
    int s = ((shift % n) + n) % n;
    if (s == 0) return;
    // std::rotate makes the element at m - s the first. With m = 5 and s = 3 that is old bead 2,
    // which matches (2 + 3) mod 5 = 0.
    on_every_bead_array(first, n, [s](auto* p, int m) { std::rotate(p, p + (m - s), p + m); });
}

// Must run while the vertex indices still equal the global bead numbers. Later renumbering changes
// index but not mark, so mark keeps naming the old bead.
void stamp_bead_origins(Knot& k) {
    for (Filament& f : k.filaments)
        for (Edge& e : f.edges) {
            e.a.mark = e.a.index;
            e.b.mark = e.b.index;
        }
}

// The bead order copyToGlobalKnot writes: each edge's first vertex, then an open chain's end.
static std::vector<int> bead_origins(const Knot& k) {
    // Entry i is the old number of the bead that will be number i. This order must stay in step
    // with copyToGlobalKnot, or the state would land on the wrong beads.
    std::vector<int> origin;
    for (const Filament& f : k.filaments) {
        if (f.edges.empty()) continue;
        for (const Edge& e : f.edges) origin.push_back(e.a.mark);
        // An open chain has one more bead than edges, and that last bead appears only as the
        // second vertex of the last edge. In a closed chain it is the first vertex again and must
        // not be listed twice.
        if (!f.closed) origin.push_back(f.edges.back().b.mark);
    }
    return origin;
}

// Fills array[i] from old[origin[i]]. The source has to be a separate copy, since the array is
// overwritten in place and a later entry may need a value already replaced.
template <typename T>
static void gather(T* array, const std::vector<T>& old, const std::vector<int>& origin, T blank) {
    for (size_t i = 0; i < origin.size(); i++) {
        int o = origin[i];
        // A mark outside the old bead range has no earlier state, so that bead gets the blank
        // value.
        array[i] = (o >= 0 && static_cast<size_t>(o) < old.size()) ? old[static_cast<size_t>(o)] : blank;
    }
}

// Copies of the state must be taken before the arrays are overwritten, so the caller passes the
// state of the old beads (captured by capture_state) and the origins.
struct BeadState {
    std::vector<Vec3> velocities, forces, saved;
    std::vector<double> masses;
    std::vector<int8_t> clusters;
};

// Sizes the copies by the current bead count, so it has to run before the write-back can change
// that count.
static BeadState capture_state() {
    BeadState s;
    size_t n = static_cast<size_t>(knot.bead_count);
    s.velocities.assign(knot.bead_velocities, knot.bead_velocities + n);
    s.forces.assign(knot.bead_forces, knot.bead_forces + n);
    s.saved.assign(knot.saved_bead_positions, knot.saved_bead_positions + n);
    s.masses.assign(knot.bead_masses, knot.bead_masses + n);
    if (knot.cluster_ids) s.clusters.assign(knot.cluster_ids, knot.cluster_ids + n);
    return s;
}

// Beads without a valid origin start at rest, with zero force and saved position, mass 1 and
// cluster 0.
static void restore_state(const BeadState& s, const std::vector<int>& origin) {
    const Vec3 zero{0, 0, 0};
    motion_written();
    gather(knot.bead_velocities, s.velocities, origin, zero);
    gather(knot.bead_forces, s.forces, origin, zero);
    gather(knot.saved_bead_positions, s.saved, origin, zero);
    gather(knot.bead_masses, s.masses, origin, 1.0);
    if (knot.cluster_ids) {
        // Nothing was captured, for example because the cluster array did not exist then, so the
        // beads all start in cluster 0.
        if (s.clusters.empty()) std::fill(knot.cluster_ids, knot.cluster_ids + origin.size(), int8_t{0});
        else gather(knot.cluster_ids, s.clusters, origin, int8_t{0});
    }
}

// Expects marks from stamp_bead_origins in k. The old state is captured first because
// copyToGlobalKnot replaces the knot it is read from; when the write is refused, the state arrays
// are not touched here.
int write_back_with_bead_state(Knot& k) {
    BeadState s = capture_state();
    std::vector<int> origin = bead_origins(k);
    if (!k.copyToGlobalKnot()) return 0;
    restore_state(s, origin);
    return 1;
}

// Numbering comes before stamping because the stamps are copies of the vertex indices.
static void load_object(Knot& k) {
    k.copyFromGlobalKnot();
    k.numberVertices();
    stamp_bead_origins(k);
}

// ---- Opening at a bead ----

void cut_at_bead(int bead, int count) {
    if (count < 1) {
        report_message("!needs an argument (cut)");
        return;
    }
    if (bead < 0 || bead >= knot.bead_count) {
        report_formatted_int("!bad bead number (%d)", bead);
        return;
    }
    // Splitting an open component adds a record, and the loop below writes at index
    // component_count, so room for one more must exist first.
    if (!reserve_for_construction(0, 1, 0)) return;
    save_undo_state();
    int c = component_holding_bead(bead);
    ComponentRecord& r = knot.component_table[c];
    int n = r.last_bead - r.first_bead + 1;
    if (r.closed) {
        // Shift by first - successor: the successor becomes the first bead, so the edge from the
        // bead to its successor is the one that goes.
        int successor = bead == r.last_bead ? r.first_bead : bead + 1;
        // For beads 10..14 cut at 12 the successor is 13 and the shift is -3, which rotates by 2
        // and brings old bead 13 to position 10 and bead 12 to 14. A cut at the last bead gives
        // shift 0, as that edge already joins last to first.
        rotate_bead_range(r.first_bead, n, r.first_bead - successor);
        r.closed = 0;
        // The ends of the range were neighbours while the ring was closed, so the links have to be
        // rebuilt once the flag is cleared.
        rebuild_component_links(c);
    } else {
        // The last bead of an open chain has no edge after it to remove.
        if (bead == r.last_bead) {
            report_message("!component already open at that point");
            return;
        }
        // Records behind c move up by one carrying only their bead range and closed flag.
        for (int k = knot.component_count; k > c + 1; k--) {
            // Running from the top down copies each record before it is overwritten.
            knot.component_table[k].first_bead = knot.component_table[k - 1].first_bead;
            knot.component_table[k].last_bead = knot.component_table[k - 1].last_bead;
            knot.component_table[k].closed = knot.component_table[k - 1].closed;
        }
        ComponentRecord& next = knot.component_table[c + 1];
        next.first_bead = bead + 1;
        // The old end must be read before record c is shortened below. Cutting 0..9 at bead 3
        // gives 0..3 and 4..9.
        next.last_bead = knot.component_table[c].last_bead;
        next.closed = 0;
        knot.component_table[c].last_bead = bead;
        knot.component_count++;
        rebuild_bead_links();
        // A lone integer argument means "fewer beads than this", so 2 removes single-bead
        // components, such as the one left by cutting after a chain's first bead. It looks at the
        // whole knot, not just the two halves.
        reap_components("", 2, 0, ARG_INT, 1);
    }
    params.dirty = 1;
}

// ---- Joining ----

static bool is_end(int bead, const ComponentRecord& r) { return bead == r.first_bead || bead == r.last_bead; }

static void reverse_component_beads(int c) {
    const ComponentRecord& r = knot.component_table[c];
    reverse_bead_range(r.first_bead, r.last_bead - r.first_bead + 1);
}

// Works by reduction. The simple case is lo at the end of one component and hi at the start of the
// next; other layouts are exchanged or reversed into that shape and passed to a recursive call. It
// relies on components lying in the bead array in record order.
bool join_ends(int a, int b) {
    // Sorting the beads makes ca no larger than cb, so the cases below need to handle just one
    // order.
    int lo = std::min(a, b), hi = std::max(a, b);
    if (a == b || lo < 0 || hi >= knot.bead_count) {
        report_format("!one or more bad values for bead numbers (%d and %d)", lo, hi);
        return false;
    }
    int ca = component_holding_bead(lo), cb = component_holding_bead(hi);
    if (params.Debug) print_format("%d:%d %d:%d\n", ca, lo, cb, hi);
    ComponentRecord& ra = knot.component_table[ca];
    ComponentRecord& rb = knot.component_table[cb];
    if (!is_end(lo, ra) || !is_end(hi, rb)) {
        report_message("!inappropriate selection of beads");
        return false;
    }
    if (ra.closed || rb.closed) {
        report_message("!can only join open components");
        return false;
    }
    // Two different ends of one open component are its first and last bead, so the join just
    // closes it, and no bead moves.
    if (ca == cb) {
        ra.closed = 1;
        rebuild_component_links(ca);
        params.dirty = 1;
        return true;
    }
    if (cb != ca + 1) {
        // Where hi lies once cb stands directly behind ca.
        int new_hi = hi == rb.first_bead ? ra.last_bead + 1 : ra.last_bead + 1 + rb.last_bead - rb.first_bead;
        if (params.Debug) print_format("case 3, swapping %d and %d\n", ca + 1, cb);
        exchange_components(ca + 1, cb);
        return join_ends(lo, new_hi);
    }
    if (params.Debug) print_text("case 2 ");
    // Here hi is lo + 1, so the beads are already in chain order and just the records change: 0..4
    // and 5..9 become 0..9.
    if (lo == ra.last_bead && hi == rb.first_bead) {
        ra.last_bead = rb.last_bead;
        // Closes the gap left by record cb, going upwards so that each record is read before it is
        // overwritten.
        for (int k = cb; k + 1 < knot.component_count; k++) {
            knot.component_table[k].first_bead = knot.component_table[k + 1].first_bead;
            knot.component_table[k].last_bead = knot.component_table[k + 1].last_bead;
            knot.component_table[k].closed = knot.component_table[k + 1].closed;
        }
        knot.component_count--;
        // The links of the whole knot are rebuilt because the records behind cb have moved to
        // lower indices.
        rebuild_bead_links();
        params.dirty = 1;
        if (params.Debug) print_text("base\n");
        return true;
    }
    if (lo == ra.last_bead) {  // hi is last(cb)
        if (params.Debug) print_format("reverse b %d\n", cb);
        reverse_component_beads(cb);
        // Reversal swaps the contents of the range but not its bounds, so the chosen bead is now
        // at rb.first_bead.
        return join_ends(lo, rb.first_bead);
    }
    if (hi == rb.first_bead) {  // lo is first(ca)
        if (params.Debug) print_format("reverse a %d\n", ca);
        reverse_component_beads(ca);
        return join_ends(ra.last_bead, hi);
    }
    if (params.Debug) print_text("reverse both\n");
    // For 0..4 and 5..9 joined at 0 and 9, the two reversals bring those beads to 4 and 5, which
    // is the simple case.
    reverse_component_beads(ca);
    reverse_component_beads(cb);
    return join_ends(ra.last_bead, rb.first_bead);
}

// Ends are sorted along x so that the search for a partner within jthresh stops early; with
// the default threshold the first neighbour qualifies.
static std::vector<int> join_end_flags() {
    // Indexed by bead number. Beads of closed components keep 0, which is why the searches for the
    // first and last flagged end need no test for closed.
    std::vector<int> flags(static_cast<size_t>(knot.bead_count), 0);
    std::vector<int> ends;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.closed) continue;
        ends.push_back(r.first_bead);
        // A single-bead component is entered once; otherwise it would find itself at distance 0
        // and count as its own partner.
        if (r.last_bead != r.first_bead) ends.push_back(r.last_bead);
    }
    const Vec3* p = knot.bead_positions;
    std::sort(ends.begin(), ends.end(), [p](int i, int j) { return p[i].x < p[j].x; });
    const double limit = params.jthresh;
    const double limit2 = limit * limit;
    for (size_t i = 0; i < ends.size(); i++) {
        const Vec3& q = p[ends[i]];
        bool near = false;
        // Once the x difference alone reaches the threshold, neither this end nor one further
        // along the sorted list can be near enough. The other end of the same component also
        // counts as a partner, which lets a chain close on itself.
        for (size_t j = i + 1; j < ends.size() && !near && p[ends[j]].x - q.x < limit; j++) {
            Vec3 d;
            subtract_vectors(&d, &p[ends[j]], &q);
            near = dot_product(&d, &d) < limit2;
        }
        // The index is unsigned, so it is tested and then decremented in the condition: the body
        // starts at i - 1 and the loop ends after index 0 without wrapping.
        for (size_t j = i; j-- > 0 && !near && q.x - p[ends[j]].x < limit;) {
            Vec3 d;
            subtract_vectors(&d, &p[ends[j]], &q);
            near = dot_product(&d, &d) < limit2;
        }
        flags[static_cast<size_t>(ends[i])] = near ? 1 : 0;
    }
    return flags;
}

// Within a component the first bead takes precedence over the last; -1 means no end is flagged.
static int first_flagged_end(const std::vector<int>& flags) {
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (flags[r.first_bead]) return r.first_bead;
        if (flags[r.last_bead]) return r.last_bead;
    }
    return -1;
}

// Mirrors first_flagged_end, searching from the last component down and preferring its last bead.
static int last_flagged_end(const std::vector<int>& flags) {
    for (int c = knot.component_count - 1; c >= 0; c--) {
        const ComponentRecord& r = knot.component_table[c];
        if (flags[r.last_bead]) return r.last_bead;
        if (flags[r.first_bead]) return r.first_bead;
    }
    return -1;
}

// The flagged open end nearest to bead b (b itself excluded); the first found wins ties.
static int closest_flagged_end(const std::vector<int>& flags, int b) {
    if (b < 0 || b >= knot.bead_count) return -1;
    int best = -1;
    double best2 = 0;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.closed) continue;
        for (int e : {r.first_bead, r.last_bead}) {
            if (e == b || !flags[e]) continue;
            Vec3 d;
            subtract_vectors(&d, &knot.bead_positions[e], &knot.bead_positions[b]);
            double d2 = dot_product(&d, &d);
            // The strict comparison keeps the earlier end on equal distances, and best < 0 accepts
            // the first candidate whatever its distance.
            if (best < 0 || d2 < best2) {
                best = e;
                best2 = d2;
            }
        }
    }
    return best;
}

// Null until installed; colour_after_join tests it before calling.
static void (*hue_colour_hook)(int force) = nullptr;
void set_surgery_hue_colour_hook(void (*hook)(int force)) { hue_colour_hook = hook; }

void colour_after_join() {
    if (params.auto_colour) auto_colour_components();
    else if (hue_colour_hook) hue_colour_hook(0);
}

// One join of selection words; false when a selection found nothing or the join failed.
static bool join_once(const char* w1, const char* w2, int a, int b) {
    std::vector<int> flags = join_end_flags();
    std::string word1 = w1, word2 = w2;
    // "first" and "last" are settled before "closest" because "closest" measures from the other
    // bead. For the pair closest/last, b is found first and a is then sought near it.
    if (word1 == "first") { a = first_flagged_end(flags); if (a < 0) return false; word1.clear(); }
    if (word2 == "first") { b = first_flagged_end(flags); if (b < 0) return false; word2.clear(); }
    if (word1 == "last") { a = last_flagged_end(flags); if (a < 0) return false; word1.clear(); }
    if (word2 == "last") { b = last_flagged_end(flags); if (b < 0) return false; word2.clear(); }
    if (word1 == "closest") { a = closest_flagged_end(flags, b); if (a < 0) return false; word1.clear(); }
    if (word2 == "closest") { b = closest_flagged_end(flags, a); if (b < 0) return false; word2.clear(); }
    if (!parse_component_bead_spec(&a, word1.c_str())) return false;
    if (!parse_component_bead_spec(&b, word2.c_str())) return false;
    return join_ends(a, b);
}


void join_command(const char* w1, const char* w2, int a, int b, int count) {
    (void)count;
    // One snapshot covers the whole command, including the repeating words, because join_ends
    // stores none itself.
    save_undo_state();
    if (params.verbose >= 5) {
        print_format(">%s<  >%s<   %d  %d\n", w1, w2, a, b);
        std::printf(">%s<  >%s<   %d  %d\n", w1, w2, a, b);
    }
    struct Repeat { const char* word; const char* first; const char* second; };
    static const Repeat repeats[] = {{"all", "first", "closest"},  {"fcall", "first", "closest"},
                                     {"lcall", "last", "closest"}, {"clall", "closest", "last"},
                                     {"cfall", "closest", "first"}};
    for (const Repeat& r : repeats) {
        // The loop ends because each successful join lowers the number of open components by one,
        // either by merging two or by closing one.
        if (std::strcmp(w1, r.word) != 0) continue;
        // Each round recomputes the flags; a selection that finds no flagged end ends the loop.
        while (knot.component_count > 0 && join_once(r.first, r.second, 0, 0)) {
        }
        colour_after_join();
        return;
    }
    if (!std::strcmp(w1, "grid") || !std::strcmp(w1, "test")) {
        Knot k;
        k.copyFromGlobalKnot();
        if (!std::strcmp(w1, "grid")) join_filaments_by_pots(k);
        else join_filaments_in_order(k);
        colour_after_join();
        return;
    }
    join_once(w1, w2, a, b);
    colour_after_join();
}

// ---- Reversing and shifting ----

void reverse_components(const char* word, int component, int count) {
    // A count of 1 or more with a word other than "random" selects a single component, so its
    // number is checked before use.
    if (count >= 1 && !match_abbrev(word, "random")) {
        if (component < 0 || component >= knot.component_count) {
            report_message("!no component with that number");
            return;
        }
        reverse_component_beads(component);
    } else {
        // One draw per component considered; without random the threshold makes it certain.
        const double threshold = count >= 1 ? 0.5 : 1.02;
        // With count below 1 the first test short-circuits, so each component is reversed without
        // drawing a random number.
        for (int c = 0; c < knot.component_count; c++)
            if (count < 1 || rand_uniform() <= threshold) reverse_component_beads(c);
    }
    params.dirty = 1;
}

static const char* const extreme_words[] = {"minx", "miny", "minz", "maxx", "maxy", "maxz"};

static double axis_value(const Vec3& p, char axis) { return axis == 'x' ? p.x : axis == 'y' ? p.y : p.z; }

// Turns its various requests into a rotation for each closed component. Open components are
// skipped because their first and last beads are real ends. A count of 2 restricts the shift to
// the given component.
void shift_beads(int n, int type, int component, const char* word, int count, double fraction) {
    if (word && match_abbrev(word, "random")) {
        for (int c = 0; c < knot.component_count; c++) {
            const ComponentRecord& r = knot.component_table[c];
            int beads = r.last_bead - r.first_bead + 1;
            // The number is drawn before the closed test, so open components use up a draw too.
            int by = static_cast<int>(beads * rand_uniform());
            if (r.closed) rotate_bead_range(r.first_bead, beads, by);
        }
        params.dirty = 1;
        return;
    }
    if (count == 2 && (component < 0 || component >= knot.component_count)) {
        if (params.verbose) report_message("!no component with that number");
        return;
    }
    const char* extreme = nullptr;
    for (const char* w : extreme_words)
        if (word && match_abbrev(word, w)) extreme = w;
    if (extreme) {
        // The loop above keeps the last word that matches, so the full four letters are demanded
        // rather than acting on a shortened word.
        if (std::strlen(word) != 4) {
            report_formatted_string("!bad parameter (%s) with wrong length", word);
            return;
        }
        if (knot.bead_count < 1) return;
        // The second letter tells max from min, and the fourth is the axis.
        bool largest = extreme[1] == 'a';
        char axis = extreme[3];
        int first = count == 2 ? knot.component_table[component].first_bead : 0;
        int last = count == 2 ? knot.component_table[component].last_bead : knot.bead_count - 1;
        int best = first;
        // The strict comparison lets the first bead win a tie against later ones; among those
        // later beads the highest number wins.
        for (int i = last; i > first; i--) {
            double v = axis_value(knot.bead_positions[i], axis), w = axis_value(knot.bead_positions[best], axis);
            if (largest ? v > w : v < w) best = i;
        }
        // For a chosen component with beads 10..14 and its extreme at 12, n is -2, which brings
        // relative bead 2 to position 0.
        n = -(best - (count == 2 ? first : 0));
    }
    bool per_fraction = type == ARG_REAL && !extreme;
    // A zero shift returns before the knot is marked dirty.
    if (!per_fraction && n == 0) return;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (!r.closed || (count >= 2 && c != component)) continue;
        int beads = r.last_bead - r.first_bead + 1;
        // A fraction is scaled by each component's own length, so 0.25 moves a 40-bead ring by 10
        // places and a 20-bead ring by 5.
        int by = per_fraction ? round_to_int(fraction * beads) : n;
        if (by != 0) rotate_bead_range(r.first_bead, beads, by);
    }
    params.dirty = 1;
}

void shift_component_beads(int n, int component, const char* word, int count) {
    // ARG_INT makes shift_beads read n as a number of beads, so the fraction is ignored.
    shift_beads(n, ARG_INT, component, word, count, 0.0);
}

// ---- Reordering ----

static int finish_reordering(Knot& k) {
    // Renumbering changes the vertex indices but not the marks, which still name the old beads for
    // the write-back.
    k.numberVertices();
    // Taken before the write-back so that the snapshot holds the old order.
    save_undo_state();
    if (!write_back_with_bead_state(k)) return 0;
    auto_colour_components();
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

// Exchanges components i and j through the object form (as swap N M does).
static void exchange_components(int i, int j) {
    // Takes no snapshot and does not recolour; join_ends uses it as an intermediate step.
    Knot k;
    load_object(k);
    k.swapFilaments(i, j);
    k.numberVertices();
    write_back_with_bead_state(k);
}

static const char swap_usage[] =
    "Usage:\n  swap random\n    randomizes ordering of components\n  swap up|down\n    cycles component "
    "ordering up or down\n  swap reverse\n    reverses component ordering\n  swap size|nedges|nbeads\n    "
    "orders components according to number of beads/edges\n  swap length\n    orders components according to "
    "geometric length\n  swap N [M]\n    swaps components numbered N and M\n    if M is omitted a random value "
    "is chosen\n  swap dir +x|-x|+y|-y|+z|-z\n    swap dir X Y Z \n    orders components in the specified "
    "direction\n  swap angle\n    orders components according to the angle (atan2 (y_cofm, x_cofm))\n";

// The console refuses long texts, so a long usage text goes out one line at a time.
static void print_line_by_line(const char* text) {
    std::string all = text;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // A last line without a newline is printed up to the end of the text: for "ab\ncd" the
        // second round takes end = 4, prints "cd" and stops at start = 5.
        if (end == std::string::npos) end = all.size() - 1;
        print_text(all.substr(start, end - start + 1).c_str());
        start = end + 1;
    }
}

static void sort_by_bead_count(Knot& k) {
    std::stable_sort(k.filaments.begin(), k.filaments.end(),
                     [](const Filament& p, const Filament& q) {
                         // An open chain has one bead more than edges, so an open chain of 5 edges
                         // counts 6 and goes behind a ring of 5. The stable sort keeps equal sizes
                         // in their present order.
                         return p.numEdges() + (p.closed ? 0 : 1) < q.numEdges() + (q.closed ? 0 : 1);
                     });
}

// The argument arrays are offset by one: argv[1] is the first argument, but its type and value are
// types[0] and ints[0]. The reordering is done on a local object, so a return on a bad option
// leaves the knot unchanged.
int swap_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count) {
    if (count < 1) {
        print_line_by_line(swap_usage);
        print_text("\n");
        print_text("abbreviations are allowed\n");
        return 1;
    }
    if (knot.component_count == 1) {
        print_text("nothing to swap\n");
        return 1;
    }
    const char* word = argv[1];
    Knot k;
    bool integers = (types[0] & ARG_INT) && (count == 1 || (count == 2 && (types[1] & ARG_INT)));
    if (integers) {
        int n = ints[0], m = ints[1];
        // The value m is checked just for count 2, as with one argument it is drawn below.
        bool bad = n < 0 || n >= knot.component_count || (count == 2 && (m < 0 || m >= knot.component_count));
        if (bad) {
            report_message("!no component with that number");
            return 0;
        }
        if (count == 1) {
            // Two or more components here, so a different M is always drawn.
            do m = static_cast<int>(knot.component_count * rand_uniform());
            while (m == n);
        }
        if (params.verbose >= 2) print_format("%d and %d\n", n, m);
        load_object(k);
        k.swapFilaments(n, m);
        return finish_reordering(k);
    }
    load_object(k);
    // The order of these tests decides what an abbreviation shared by several words means;
    // "randomize", for instance, is tried before "reverse". The words compared with strcmp must be
    // spelt in full.
    if (match_abbrev(word, "up") || match_abbrev(word, "down")) {
        int by = count == 2 ? ints[1] : 1;
        k.rotateFilamentOrder(match_abbrev(word, "up") ? by : -by);
    } else if (match_abbrev(word, "randomize")) {
        k.sortFilaments(3);
    } else if (match_abbrev(word, "size")) {
        k.sortFilaments(0);
    } else if (match_abbrev(word, "nbeads")) {
        sort_by_bead_count(k);
    } else if (match_abbrev(word, "nedges")) {
        k.sortFilaments(0);
    } else if (match_abbrev(word, "length")) {
        k.sortFilaments(6);
    } else if (!std::strcmp(word, "zold")) {
        k.sortFilaments(2);
    } else if (!std::strcmp(word, "znew")) {
        k.sortFilaments(1);
    } else if (match_abbrev(word, "reverse")) {
        k.sortFilaments(5);
    } else if (match_abbrev(word, "angle")) {
        k.sortFilaments(7);
    } else if (!std::strcmp(word, "dir")) {
        Vec3 d{0, 0, 0};
        if (count == 4 && (types[1] & (ARG_INT | ARG_REAL)) && (types[2] & (ARG_INT | ARG_REAL)) &&
            (types[3] & (ARG_INT | ARG_REAL))) {
            // The word "dir" is argument 0, so X, Y and Z are doubles 1 to 3.
            set_vector(&d, doubles[1], doubles[2], doubles[3]);
        } else if (count == 2 && std::strlen(argv[2]) == 2 && (argv[2][0] == '+' || argv[2][0] == '-')) {
            double sign = argv[2][0] == '-' ? -1.0 : 1.0;
            char axis = argv[2][1];
            if (axis == 'x') d.x = sign;
            else if (axis == 'y') d.y = sign;
            else if (axis == 'z') d.z = sign;
            else {
                report_format("!unknown direction `%c'", axis);
                return 0;
            }
        } else {
            report_message("!incorrect usage of command");
            return 0;
        }
        k.sortAlongDirection(d);
    } else {
        report_formatted_string("!unknown option `%s'", word);
        return 0;
    }
    return finish_reordering(k);
}

// ---- Reaping ----

void reap_components(const char* word, int first, int second, int type, int count) {
    // Picks one rule from the word and count, flags the components that meet it and removes them
    // together. A lone integer N acts like "short N".
    if (knot.component_count < 1) {
        print_text("nothing to reap\n");
        return;
    }
    save_undo_state();
    if (count == 1 && !std::strcmp(word, "all")) {
        execute_command_line("delete all");
        return;
    }
    enum { OPEN, CLOSED, LONGER, SHORTER } rule;
    int limit = 0;
    if (count == 1 && !std::strcmp(word, "open")) rule = OPEN;
    else if (count == 1 && !std::strcmp(word, "closed")) rule = CLOSED;
    else if (count == 2 && (!std::strcmp(word, "large") || !std::strcmp(word, "long"))) rule = LONGER, limit = second;
    else if (count == 2 && (!std::strcmp(word, "small") || !std::strcmp(word, "short"))) rule = SHORTER, limit = second;
    else if (count == 1 && (type & ARG_INT)) rule = SHORTER, limit = first;
    else {
        report_message("!incorrect usage");
        return;
    }
    std::unique_ptr<bool[]> drop(new bool[knot.component_count]);
    bool any = false;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        int beads = r.last_bead - r.first_bead + 1;
        // Both length rules are strict, so a component with exactly the limit stays: "short 10"
        // drops 9 beads and keeps 10.
        bool d = rule == OPEN ? !r.closed : rule == CLOSED ? r.closed != 0 : rule == LONGER ? beads > limit : beads < limit;
        drop[c] = d;
        any = any || d;
    }
    // With nothing to remove, the colours and the dirty flag stay as they are.
    if (!any) return;
    // The flags refer to the numbering before the removal, so they are gathered in full before a
    // component goes.
    remove_components(drop.get());
    auto_colour_components();
    params.dirty = 1;
}

// The word "open" with count 1 selects the rule before the numbers or the type are looked at.
void reap_open_components() { reap_components("open", 0, 0, ARG_TEXT, 1); }
