// The low-level editing operations on the current knot's components: opening and closing,
// deleting and keeping. Removing a component carries every kept component's record, beads and
// per-bead state with it.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/command.h"
#include "core/index_list.h"
#include "core/interrupt_check.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/component_copies.h"
#include "model/component_surgery.h"
#include "model/auto_colour.h"
#include "model/component_naming.h"
#include "model/bead_operations.h"
#include "model/knot_arrays.h"
#include "model/knot_hooks.h"
#include "model/tangle_holders.h"

// Moves count entries of every per-bead array from `from` down to `to` (to <= from).
static void move_beads(int to, int from, int count) {
    // Nothing moves while no earlier component has been dropped, since `to` then equals `from`.
    // The count test also keeps a negative count from turning into a huge size_t.
    if (to == from || count <= 0) return;
    size_t n = static_cast<size_t>(count);
    motion_written();
    // Source and target may overlap, which memmove allows: ten beads going from 4 to 0 read 4..13
    // and write 0..9.
    std::memmove(&knot.bead_positions[to], &knot.bead_positions[from], n * sizeof(Vec3));
    std::memmove(&knot.bead_velocities[to], &knot.bead_velocities[from], n * sizeof(Vec3));
    std::memmove(&knot.bead_forces[to], &knot.bead_forces[from], n * sizeof(Vec3));
    std::memmove(&knot.saved_bead_positions[to], &knot.saved_bead_positions[from], n * sizeof(Vec3));
    std::memmove(&knot.bead_masses[to], &knot.bead_masses[from], n * sizeof(double));
    // The cluster ids may be unallocated, and they take one byte per bead, so n is already the
    // byte count.
    if (knot.cluster_ids) std::memmove(&knot.cluster_ids[to], &knot.cluster_ids[from], n);
}

// Compacts the bead arrays and the component table in place; drop needs one flag per component.
// With components of 3, 4 and 5 beads and the middle one dropped, beads 0..2 stay and 7..11 move
// to 3..7. It stores no undo snapshot, so callers do that first.
void remove_components(const bool* drop) {
    int beads = 0, kept = 0;
    for (int c = 0; c < knot.component_count; c++) {
        if (drop[c]) continue;
        ComponentRecord r = knot.component_table[c];
        int n = r.last_bead - r.first_bead + 1;
        // This needs the old first_bead, so it comes before the record is renumbered. Moving
        // downwards is sound only while the table lists components in ascending bead order.
        move_beads(beads, r.first_bead, n);
        r.first_bead = beads;
        r.last_bead = beads + n - 1;
        // kept never exceeds c, so this overwrites only records that have already been read.
        knot.component_table[kept++] = r;
        beads += n;
    }
    // The counts change only after the loop, which still runs over the old component_count. The
    // neighbour links hold bead numbers and were not moved along, so they are rebuilt from the new
    // records.
    knot.bead_count = beads;
    knot.component_count = kept;
    rebuild_bead_links();
    params.dirty = 1;
}

static void remove_one_component(int index) {
    // The trailing parentheses set every flag to false, so only the given component goes. The
    // index is not tested here; the caller must have done so.
    std::unique_ptr<bool[]> drop(new bool[knot.component_count]());
    drop[index] = true;
    remove_components(drop.get());
}

static bool is_text_word(const char* word) {
    int i;
    double d;
    // Only the kind of argument matters; the parsed numbers are discarded.
    return parse_argument_value(word, &i, &d) == ARG_TEXT;
}

// Stores value in the closed flag of the chosen components. Returns 1 when the request was
// understood, even if it only printed or matched no component, and 0 for an unknown option or a
// failed index list.
int open_or_close_components(int value, const char* word1, const char* word2, int a, int b, int c, int argc) {
    int lo, hi;
    if (argc >= 1 && is_index_list_spec(word1)) return apply_index_list_to_closed_flags(word1, value) ? 1 : 0;
    if (match_abbrev(word1, "all")) {
        lo = 0;
        hi = knot.component_count - 1;
    } else if (match_abbrev(word1, "info")) {
        for (int k = 0; k < knot.component_count; k++)
            print_format("%s %d\n", knot.component_table[k].closed ? "close" : "open", k);
        return 1;
    } else if (match_abbrev(word1, "toggle")) {
        for (int k = 0; k < knot.component_count; k++)
            knot.component_table[k].closed = knot.component_table[k].closed == 0 ? 1 : 0;
        params.locdirty = 1;
        params.dirty = 1;
        return 1;
    } else if (argc == 3 && match_abbrev(word2, "to")) {
        // The ends may come in either order: "5 to 2" gives 2..5. The middle number b is skipped
        // because the word "to" stands in its place.
        lo = a < c ? a : c;
        hi = a < c ? c : a;
    } else if (argc == 0) {
        for (int k = 0; k < knot.component_count; k++) {
            print_format("Component #%d is %s", k, knot.component_table[k].closed ? "closed.  " : "opened.  ");
            if (k % 3 == 2) print_text("\n");
        }
        print_text("\n");
        return 1;
    } else if ((argc == 1 || argc == 2) && !is_text_word(word1) && (argc == 1 || !is_text_word(word2))) {
        // One number selects a single component; two select the range between them, so 7 and 3
        // give 3..7.
        lo = argc == 2 && b < a ? b : a;
        hi = argc == 2 && b > a ? b : a;
    } else {
        report_formatted_string("!unknown option `%s'", word1);
        return 0;
    }
    // With four components, 2..99 is cut to 2..3, while 8..9 becomes 8..3 and the loop below does
    // nothing.
    if (lo < 0) lo = 0;
    if (hi > knot.component_count - 1) hi = knot.component_count - 1;
    for (int k = lo; k <= hi; k++) knot.component_table[k].closed = value;
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

void delete_component(int index, const char* word, int argc) {
    if (argc < 1) {
        report_message("needs an argument");
        return;
    }
    if (match_abbrev(word, "all")) {
        save_undo_state();
        // Runs over the whole table, not just component_count, so records beyond the present
        // components are cleared too.
        for (int k = 0; k < component_table_size(); k++) {
            ComponentRecord& r = knot.component_table[k];
            r.attributes = 0;
            r.int_word = 0;
            r.name[0] = '\0';
        }
        knot.bead_count = 0;
        knot.component_count = 0;
        tangle_holder_count = 0;
        knot.cluster_count = 0;
        name_knot_or_component("reset", "", 1);
        knot_changed();
        return;
    }
    // In an empty knot "last" gives -1, which the next test turns away before a snapshot is
    // stored.
    if (match_abbrev(word, "last")) index = knot.component_count - 1;
    if (index < 0 || index >= knot.component_count) return;
    // The snapshot has to precede the removal, which overwrites beads and records in place.
    save_undo_state();
    remove_one_component(index);
    auto_colour_components();
    params.dirty = 1;
    knot_changed();
}

void delete_selected_components(int others) {
    save_undo_state();
    std::unique_ptr<bool[]> drop(new bool[knot.component_count]());
    bool any = false;
    // The masked attribute is compared with exactly 0 or 1, so this relies on kComponentSelected
    // being the lowest bit. A non-zero others deletes the unselected components instead.
    unsigned wanted = others ? 0u : 1u;
    for (int c = knot.component_count - 1; c >= 0; c--) {
        if ((knot.component_table[c].attributes & kComponentSelected) == wanted) {
            drop[c] = true;
            any = true;
        }
    }
    if (!any) return;
    remove_components(drop.get());
    auto_colour_components();
    params.dirty = 1;
    knot_changed();
}

// The kept component ends up as component 0 with its beads starting at 0, so its old index is no
// longer valid afterwards.
void keep_only_component(int index, int argc) {
    if (argc == 0) {
        report_message("!needs an argument");
        return;
    }
    if (index < 0 || index >= knot.component_count) {
        report_formatted_int("!invalid parameter `%d'", index);
        return;
    }
    save_undo_state();
    // No zero fill is needed, as the loop writes every flag.
    std::unique_ptr<bool[]> drop(new bool[knot.component_count]);
    for (int c = 0; c < knot.component_count; c++) drop[c] = c != index;
    remove_components(drop.get());
}

// The bead whose force vector is shortest (the first of equals); bead 0 with fewer than two.
static int bead_of_least_force() {
    int best = 0;
    // A squared length is never negative, so -1 marks that no bead has been looked at yet.
    double least = -1;
    for (int b = 0; knot.bead_count >= 2 && b < knot.bead_count; b++) {
        double f = vector_length_squared(&knot.bead_forces[b]);
        if (least < 0 || f < least) {
            least = f;
            best = b;
        }
    }
    return best;
}

// Random beads until the knot is down to the target; every refused deletion counts, and dbfail
// of them end the loop (which does not run at all for dbfail < 1).
static void delete_beads_down_to(int which2) {
    if (params.dbfail < 1) return;
    int target = which2;
    // A negative number says how many beads to take away, but never below five: with 20 beads, -8
    // gives 12 and -18 gives 5. A target given directly has no such floor.
    if (which2 < 0) target = knot.bead_count + which2 > 5 ? knot.bead_count + which2 : 5;
    int failures = 0;
    // An interrupt taken in one bead's slide ends the loop too, not only that bead's deletion.
    const unsigned interrupts = interrupt_count();
    while (knot.bead_count > target && failures < params.dbfail && interrupt_count() == interrupts)
        if (!delete_bead_keeping_type(rand_integer(0, knot.bead_count))) failures++;
}

// One pass round the knot from a random start, each bead offered for deletion once.
static void delete_beads_round_robin() {
    int start = rand_integer(0, knot.bead_count);
    const unsigned interrupts = interrupt_count();
    // The count is read afresh on each turn because deletions shrink it; the modulus then keeps
    // the bead number within the present knot.
    for (int k = 0; k < knot.bead_count && interrupt_count() == interrupts; k++)
        delete_bead_keeping_type((start + k) % knot.bead_count);
}

void delete_beads_or_components(int which, int which2, const char* word, int argc, double value) {
    if (params.Debug) std::fprintf(stderr, "which = %d, which2 = %d, what = %s\n", which, which2, word);
    if (match_abbrev(word, "bead") || std::strcmp(word, "us-bead") == 0) {
        // The bead number is the second argument, which2. The "us-bead" form passes 1 as the
        // unchecked flag.
        if (argc == 2) delete_bead_keeping_type_checked(which2, std::strcmp(word, "us-bead") == 0);
        else report_message("!missing bead number");
    } else if (match_abbrev(word, "minaccel")) {
        delete_bead_keeping_type(bead_of_least_force());
    } else if (match_abbrev(word, "downto")) {
        delete_beads_down_to(which2);
    } else if (match_abbrev(word, "rrobin")) {
        delete_beads_round_robin();
    } else if (match_abbrev(word, "open")) {
        reap_open_components();
    } else if (match_abbrev(word, "random")) {
        if (knot.component_count > 0) delete_component(rand_integer(0, knot.component_count), "", 1);
    } else if (match_abbrev(word, "collapse")) {
        collapse_edges(argc, value);
    } else {
        delete_component(which, word, argc);
    }
    // Refreshed after every branch, including those that deleted nothing.
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
}
