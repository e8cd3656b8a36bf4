// The component commands: delete, keep, duplicate, close and open, allocate, glue, split, refine,
// new, zero and bead. They work through the editing operations of the knot arrays.
#include "model/component_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "model/component_copies.h"
#include "core/command.h"
#include "core/index_list.h"
#include "core/output.h"
#include "core/runtime.h"
#include "model/bead_operations.h"
#include "model/glue_clusters.h"
#include "model/knot_arrays.h"
#include "model/refinement.h"

// Turns the parsed words of a typed command into calls on the editing operations; apart from zero,
// the handlers leave changes of beads and components to those calls. Words count from argv[1],
// while ints, doubles and types count from 0, so argv[1] and types[0] describe the same argument.
// Delete, keep and duplicate also accept a component's name, which find_component_by_name() turns
// into an index unless the word is one of these reserved selection words. Every handler returns 1,
// even after a refused argument; the user learns of a refusal from the report alone.
static const char* const kSelectionKeywords[] = {"all",    "bead",   "us-bead", "minaccel", "downto",
                                                 "down",   "rrob",   "rrobin",  "open",     "random",
                                                 "collapse", "largest", "last", "toggle"};

// Gives 0 for a selection word, which the caller must handle itself, 1 for a match and -1 after
// reporting an unknown name. The reserved words are tested first, so a component named "last"
// cannot be reached by name. Matching is exact, with no abbreviations, and the first of several
// components sharing a name wins.
int find_component_by_name(const char* word, int* out) {
    for (const char* k : kSelectionKeywords)
        if (std::strcmp(word, k) == 0) return 0;
    // Without an output slot only the reserved words are checked: 1 then means "not a selection
    // word", not that such a component exists.
    if (!out) return 1;
    for (int c = 0; c < knot.component_count; c++) {
        const char* name = knot.component_table[c].name;
        if (name[0] && std::strcmp(name, word) == 0) {
            *out = c;
            return 1;
        }
    }
    *out = -1;
    report_formatted_string("!no component with name `%s'", word);
    return -1;
}

// The arguments sit in argv[1] to argv[argc], hence <= rather than <; a missing one reads as an
// empty string.
static const char* word_or_empty(char argv[][kWordSize], int k, int argc) { return k <= argc ? argv[k] : ""; }

static int delete_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* w1 = word_or_empty(argv, 1, argc);
    if (argc >= 1 && is_index_list_spec(w1)) {
        delete_or_keep_index_list(w1, 0);
        return 1;
    }
    if (argc >= 1 && types[0] == ARG_TEXT) {
        int index = -1;
        if (find_component_by_name(w1, &index) != 0) {
            // An unknown name leaves index at -1 and has been reported already, so nothing is
            // deleted. A match goes on as if its number had been typed as the only argument.
            if (index >= 0) delete_beads_or_components(index, 0, "", 1, 0.0);
            return 1;
        }
    }
    // Numbers and selection words arrive here; the "delete all" that montonize() issues takes this
    // path, because "all" is reserved.
    delete_beads_or_components(ints[0], ints[1], w1, argc, doubles[1]);
    return 1;
}

static int close_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // The leading 1 closes and the 0 in open_command opens. The first two arguments go along both
    // as words and as integers, and no component name is looked up here.
    open_or_close_components(1, word_or_empty(argv, 1, argc), word_or_empty(argv, 2, argc), ints[0], ints[1], ints[2], argc);
    return 1;
}

static int open_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    open_or_close_components(0, word_or_empty(argv, 1, argc), word_or_empty(argv, 2, argc), ints[0], ints[1], ints[2], argc);
    return 1;
}

static int allocate_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    allocate_beads_or_components(word_or_empty(argv, 1, argc), ints[0], ints[1], argc);
    return 1;
}

// The component with the most (longest) or fewest beads; the first of equals; -1 when empty.
static int component_by_length(bool longest) {
    int best = -1, best_count = 0;
    for (int c = 0; c < knot.component_count; c++) {
        int n = component_bead_count(c);
        // The first component is taken unconditionally, since no count could be below the initial
        // 0 when seeking the shortest. Strict comparison keeps the earlier of equals: with 9, 4
        // and 4 beads the shortest is component 1.
        if (best < 0 || (longest ? n > best_count : n < best_count)) {
            best = c;
            best_count = n;
        }
    }
    return best;
}

static int keep_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (argc == 0) {
        print_text("Usage:\n");
        print_text("       keep COMPONENT_NUMBER\n");
        print_text("       keep COMPONENT_NAME\n");
        print_text("       keep last\n");
        print_text("       keep longest\n");
        print_text("       keep shortest\n");
        print_text("       keep ARRAY_SPEC\n");
        return 1;
    }
    const char* w1 = argv[1];
    if (is_index_list_spec(w1)) {
        delete_or_keep_index_list(w1, 1);
        return 1;
    }
    if (types[0] == ARG_TEXT) {
        // These words must be tested before the name lookup: "longest" and "shortest" are not
        // reserved and would be sought as names, while "last" is reserved and would keep nothing.
        if (std::strcmp(w1, "longest") == 0) {
            keep_only_component(component_by_length(true), 1);
        } else if (std::strcmp(w1, "shortest") == 0) {
            keep_only_component(component_by_length(false), 1);
        } else if (std::strcmp(w1, "last") == 0) {
            // The usage offers "keep last": the last component.
            keep_only_component(knot.component_count - 1, 1);
        } else {
            int index = -1;
            if (find_component_by_name(w1, &index) != 0) keep_only_component(index, 1);
        }
        return 1;
    }
    if (types[0] == ARG_INT) keep_only_component(ints[0], argc);
    return 1;
}

static int duplicate_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    const char* w1 = word_or_empty(argv, 1, argc);
    if (argc >= 1 && types[0] == ARG_TEXT) {
        int index = -1;
        if (find_component_by_name(w1, &index) != 0) {
            if (index >= 0) duplicate_components("", index, 1);
            return 1;
        }
    }
    duplicate_components(w1, ints[0], argc);
    return 1;
}

static int glue_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    glue_command(argv, ints, argc);
    return 1;
}

static int split_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    // The integers start at ints[1] because a keyword fills the first argument: "split cyl 5 3"
    // passes index 5 and count 3. A lone length such as "split 0.5" is read from doubles[0]
    // instead.
    split_cylinders(word_or_empty(argv, 1, argc), ints[1], ints[2], argc, doubles[0]);
    return 1;
}

static int rsplit_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

static int refine_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    refine_command(argv, ints, doubles, types, argc);
    return 1;
}

static int new_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    knot_changed();
    return 1;
}

static int zero_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    // Positions and masses stay. Writing zeros cannot break the rule that slots below
    // motion_zero_below hold zero motion, which reset_new_bead_state() relies on.
    for (int i = 0; i < knot.bead_count; i++) {
        zero_vector(&knot.bead_velocities[i]);
        zero_vector(&knot.bead_forces[i]);
    }
    return 1;
}

static int bead_command(char[][kWordSize], int* ints, double*, unsigned char*, int) {
    int n = ints[0];
    // The index is 0-based and runs over the whole knot, not within one component; slots from
    // bead_count up hold no current bead.
    if (n < 0 || n >= knot.bead_count) {
        report_formatted_int("!no bead with index %d", n);
        return 1;
    }
    const Vec3& p = knot.bead_positions[n];
    print_format("%f %f %f\n", p.x, p.y, p.z);
    return 1;
}

void register_component_commands() {
    register_command("delete,del,dele", delete_command, kOpenInClosedWorld);
    register_command("close", close_command, kOpenInClosedWorld);
    register_command("open", open_command, kOpenInClosedWorld);
    register_command("allocate,alloc,all,allo", allocate_command, kOpenInClosedWorld);
    register_command("keep", keep_command, kOpenInClosedWorld);
    register_command("duplicate,dupl,dup", duplicate_command, kOpenInClosedWorld);
    register_command("glue", glue_handler, kOpenInClosedWorld);
    register_command("split", split_command, kOpenInClosedWorld);
    register_command("rsplit", rsplit_command, kOpenInClosedWorld);
    register_command("refine", guarded_handler<refine_handler>, kOpenInClosedWorld);
    register_command("new", new_command, kOpenInClosedWorld);
    register_command("zero", zero_command, kOpenInClosedWorld);
    register_command("bead,beadInfo", bead_command, kOpenInClosedWorld);
}
