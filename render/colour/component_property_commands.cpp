// Component display commands: hide and unhide, and the per-component tube settings cyl-rad,
// twist, ncur and nseg. They change component records only, never beads.
#include "render/colour/component_property_commands.h"

#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/index_list.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_flags.h"
#include "model/component_commands.h"
#include "model/knot_arrays.h"
#include "render/colour/component_style.h"
#include "mesh/tube_settings.h"

// Reads the words of hide, unhide and the four tube commands and writes the outcome into component
// records. hide_command tries its forms in a fixed order: leading dot, index list, listing, single
// word, nbeads. set_hidden and is_hidden touch only the kComponentHidden bit, so other attributes
// survive. The tube commands pass a TubeField to tube_setting, which picks components and values
// and leaves the writing to set_tube_field. Throughout, ints[k] and doubles[k] belong to argv[k +
// 1].
static void set_hidden(int c, bool hidden) {
    uint32_t& a = knot.component_table[c].attributes;
    a = hidden ? (a | kComponentHidden) : (a & ~kComponentHidden);
}

static bool is_hidden(int c) { return (knot.component_table[c].attributes & kComponentHidden) != 0; }

// Counts in a pass of its own because the total is printed ahead of the list.
static void list_hidden_components() {
    int count = 0;
    for (int c = 0; c < knot.component_count; c++) count += is_hidden(c);
    print_format("%d hidden component%s\n", count, count == 1 ? "" : "s");
    if (count == 0) return;
    bool first = true;
    for (int c = 0; c < knot.component_count; c++) {
        if (!is_hidden(c)) continue;
        if (!first) print_text(", ");
        first = false;
        print_format("%d", c);
        const char* name = knot.component_table[c].name;
        if (name[0]) print_format(" (%s)", name);
    }
    print_text("\n");
}

// hide/unhide [.] (INDEX_LIST | COMPONENT | NAME | all | toggle | nbeads LO [HI]); no words
// lists the hidden components. A leading dot first gives every component the opposite state.
static int hide_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    const bool hide = std::strcmp(argv[0], "unhide") != 0;
    if (knot.component_count == 0) {
        print_text(hide ? "nothing to hide (or unhide)\n" : "nothing to unhide (or hide)\n");
        return 1;
    }
    int w = 1;
    if (argc >= 1 && std::strcmp(argv[1], ".") == 0) {
        // With five components, hide . 2 first shows all five and then hides 2, while unhide . 2
        // leaves only 2 visible. w moves past the dot so the forms below read the next word.
        for (int c = 0; c < knot.component_count; c++) set_hidden(c, !hide);
        params.dirty = 1;
        w = 2;
    }
    const char* word = w <= argc ? argv[w] : "";
    // Tested before the single-word form, so a word accepted as an index list never reaches the
    // number and name handling.
    if (w <= argc && is_index_list_spec(word)) {
        const uint32_t value = hide ? kComponentHidden : 0u;
        if (apply_index_list_to_attributes(word, value)) {
            std::printf("%s %u\n", word, value);
            std::fflush(stdout);
        }
        return 1;
    }
    if (argc == 0) {
        list_hidden_components();
        return 1;
    }
    if (w == argc) {
        int index = ints[w - 1];
        if (types[w - 1] == ARG_TEXT) {
            int found = -1;
            if (find_component_by_name(word, &found) != 0) {
                // A nonzero result with found still -1 names no single component, so the command
                // ends without using an index.
                if (found < 0) return 1;
                index = found;
            }
        }
        // The keywords are compared after the name lookup and win over it, even if a component of
        // that name was found.
        if (std::strcmp(word, "all") == 0) {
            for (int c = 0; c < knot.component_count; c++) set_hidden(c, hide);
        } else if (std::strcmp(word, "toggle") == 0) {
            // Flips each state without looking at hide, so hide toggle and unhide toggle do the
            // same.
            for (int c = 0; c < knot.component_count; c++) set_hidden(c, !is_hidden(c));
        } else if (index >= 0 && index < knot.component_count) {
            set_hidden(index, hide);
        } else {
            report_formatted_int("!bad value (%d) for component number", index);
            return 1;
        }
        params.dirty = 1;
        return 1;
    }
    if (std::strcmp(word, "nbeads") == 0 && (argc - w == 1 || argc - w == 2)) {
        // w is the position of nbeads itself, so ints[w] is the word after it. The bounds may come
        // in either order and both are included: 8 3 selects 3 to 8 beads. Components outside keep
        // their state unless a dot came first.
        int a = ints[w], b = argc - w == 2 ? ints[w + 1] : a;
        int lo = a < b ? a : b, hi = a < b ? b : a;
        if (!hide) print_text("un");
        if (lo == hi) print_format("hiding components with %d beads\n", lo);
        else print_format("hiding components with %d <= nbeads <= %d\n", lo, hi);
        for (int c = 0; c < knot.component_count; c++) {
            int n = component_bead_count(c);
            if (lo <= n && n <= hi) set_hidden(c, hide);
        }
        params.dirty = 1;
        return 1;
    }
    report_message("!incorrect usage of command");
    return 1;
}

enum class TubeField { CylinderRadius, Twist, Ncur, Nseg };

// Each case also turns on the program-wide switch for its setting, so giving one component a value
// puts the records of all components in force. Ncur and Nseg take the integer, the other two the
// double.
static void set_tube_field(ComponentRecord& r, TubeField f, int ivalue, double dvalue) {
    switch (f) {
    case TubeField::CylinderRadius:
        r.cylinder_radius = dvalue;
        multi_valued_cylinders = 1;
        break;
    case TubeField::Twist:
        r.twist = dvalue;
        params.itw = 1;
        break;
    case TubeField::Ncur:
        r.ncur = ivalue;
        per_component_tube_resolution = 1;
        break;
    case TubeField::Nseg:
        r.nseg = ivalue;
        per_component_tube_resolution = 1;
        break;
    }
}

static int clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// NAME VALUE sets one component; otherwise component i takes the value of argument i mod argc
// (one value sets all, two alternate).
static void tube_setting(TubeField f, char argv[][kWordSize], int* ints, double* doubles, unsigned char* types,
                         int argc) {
    // Also protects c % argc below from a division by zero.
    if (argc == 0) {
        report_message("!needs at least one parameter");
        return;
    }
    // Only a name addresses one component. A leading number is a value: twist 3 0.5 gives even
    // components 3 and odd ones 0.5.
    if (types[0] == ARG_TEXT && find_component_by_name(argv[1], nullptr) != 0) {
        int index = -1;
        find_component_by_name(argv[1], &index);
        if (argc == 1) {
            report_message("!missing parameter");
            return;
        }
        // Tested before the write, so a refused radius leaves both the record and the switch
        // unchanged.
        if (f == TubeField::CylinderRadius && index >= 0 && !cylinder_radius_taken(doubles[1])) return;
        if (index >= 0) set_tube_field(knot.component_table[index], f, ints[1], doubles[1]);
    } else {
        // One radius refused keeps every component's.
        if (f == TubeField::CylinderRadius)
            for (int k = 0; k < argc; k++)
                if (!cylinder_radius_taken(doubles[k])) return;
        // With five components, cyl-rad .1 .2 gives .1, .2, .1, .2, .1; values beyond the number
        // of components are unused.
        for (int c = 0; c < knot.component_count; c++)
            set_tube_field(knot.component_table[c], f, ints[c % argc], doubles[c % argc]);
    }
    if (f == TubeField::Ncur || f == TubeField::Nseg) {
        // Limits are applied after storing, to both fields of every component, whichever command
        // ran. nseg 1 is stored and then raised to 2, and an ncur of 0 becomes 1 in the same pass.
        for (int c = 0; c < knot.component_count; c++) {
            ComponentRecord& r = knot.component_table[c];
            r.ncur = clamp_int(r.ncur, 1, tube_limits.along);
            r.nseg = clamp_int(r.nseg, 2, tube_limits.around);
        }
    }
    params.dirty = 1;
}

static int cylinder_radius_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    tube_setting(TubeField::CylinderRadius, argv, ints, doubles, types, argc);
    return 1;
}

static int twist_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    tube_setting(TubeField::Twist, argv, ints, doubles, types, argc);
    return 1;
}

static int ncur_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    tube_setting(TubeField::Ncur, argv, ints, doubles, types, argc);
    return 1;
}

static int nseg_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    tube_setting(TubeField::Nseg, argv, ints, doubles, types, argc);
    return 1;
}

// hide and unhide share one handler, which tells them apart by argv[0]; a further alias would act
// as hide.
void register_component_property_commands() {
    register_command("hide,unhide", hide_command, kOpenInClosedWorld);
    register_command("cyl-rad", cylinder_radius_command, kOpenInClosedWorld);
    register_command("twist", twist_command, kOpenInClosedWorld);
    register_command("ncur", ncur_command, kOpenInClosedWorld);
    register_command("nseg", nseg_command, kOpenInClosedWorld);
}
