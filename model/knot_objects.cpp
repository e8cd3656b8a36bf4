// The object-knot workbench: owns test_knot and the copy, iquery and ijoin commands, which run
// the Knot and Filament operations on it one letter at a time.
#include "model/knot_objects.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/command.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"

// Runs one workbench operation for each copy command: the first letter of its word selects an
// action on test_knot, on medial_axis or on both. Data comes in from the current knot with '+' or
// 'f', is reshaped in place, and reaches the current knot again only through 't' or 'T'. State
// lasts between commands, so the order of letters matters. After a recognised letter the filaments
// and the axis are checked and params.dirty is set.
Knot test_knot;

static void print_edge_pair(Edge e1, Edge e2) {
    // The numbers are the indices of each edge's first vertex, not positions in the edge list.
    std::snprintf(text_buffer, sizeof text_buffer, "edges %d and %d\n", e1.a.index, e2.a.index);
    print_text(text_buffer);
}

static void report_insane_filament(Filament& filament) {
    // Zero means sound; other codes are only printed, and the filament stays as it is.
    int code = filament.sanityCheck();
    if (code != 0)
        print_std_string("*** filament " + filament.name + " is insane with error code " + int_to_string(code) + "!\n");
}

static void report_insane_filaments() {
    for (Filament& f : test_knot.filaments) report_insane_filament(f);
    report_insane_filament(medial_axis);
}

// The current knot becomes test_knot (or the traced axis): an undo step first, then the
// knot-changed update, since the beads are replaced.
static void write_test_knot_back() {
    save_undo_state();
    // A zero result skips knot_changed, though the undo step has been saved by then.
    if (test_knot.copyToGlobalKnot()) knot_changed();
}

static void shift_first_filament() {
    int k = truncate_to_int(params.par1);
    std::printf("par1 is %d\n", k);
    std::fflush(stdout);
    if (test_knot.filaments.empty()) {
        print_std_string("nothing to shift\n");
        return;
    }
    test_knot.filaments.front().rotate(k);
}

void run_knot_copy_operations(const char* word) {
    axis_text();
    // The boundary the tracer works in: the first filament, taken now, before the operation.
    Filament boundary = test_knot.filaments.empty() ? Filament() : test_knot.filaments.front();
    // Only the first character counts, and case matters: "tx" acts as 't', while 'T' is another
    // operation. A null word falls to the default branch like an empty one.
    char letter = word ? word[0] : '\0';
    switch (letter) {
    case '+': test_knot.copyFromGlobalKnot(); break;
    case 'f':
        test_knot = Knot();
        test_knot.copyFromGlobalKnot();
        reset_medial_axis();
        break;
    case 't': write_test_knot_back(); break;
    // The axis replaces all filaments of test_knot, so a later ',' '/' 'X' or 'C' takes this axis
    // as its boundary until another knot is loaded.
    case 'T':
        test_knot.filaments.clear();
        test_knot.filaments.push_back(medial_axis);
        write_test_knot_back();
        break;
    case 'N': test_knot.name = "Test Name"; break;
    case 'R': test_knot.reverseFilamentOrder(); break;
    case 'r': test_knot.reverseAllFilaments(); break;
    case 'S': test_knot.sortFilaments(0); break;
    case 'Z': test_knot.sortFilaments(1); break;
    case 'M': test_knot.sortFilaments(3); break;
    case 'd': test_knot.removeFilament(2); break;
    case 's': test_knot.swapFilaments(2, 4); break;
    case 'c':
        for (Filament& f : test_knot.filaments) f.close();
        params.dirty = 1;
        break;
    case 'o':
        for (Filament& f : test_knot.filaments) f.open();
        params.dirty = 1;
        break;
    case 'v': test_knot.resample(1.0); break;
    case 'i':
        test_knot.numberVertices();
        print_std_string(test_knot.describe());
        break;
    case 'n': {
        long pairs = test_knot.forEachEdgePair(print_edge_pair);
        print_formatted_long("kount is %ld\n", pairs);
        break;
    }
    case 'I': test_knot.obstaclesFromSingleFilament(); break;
    case 'z': shift_first_filament(); break;
    case 'j': break;
    case '.': reset_medial_axis(); break;
    // Single steps, here at the path's start and with '/' at its end, skip the turning limit that
    // 'C' applies.
    case ',': grow_medial_axis(boundary, false, false); break;
    case '/': grow_medial_axis(boundary, true, false); break;
    case 'B': medial_axis.removeEndEdge(1); break;
    case 'F': medial_axis.removeEndEdge(0); break;
    // Seeding does not reset the axis: if it already has edges, the four steps extend its end, so
    // '.' must come first for a fresh seed.
    case 'X': seed_medial_axis(boundary); break;
    case 'C': grow_medial_axis_fully(boundary); break;
    case '?': print_axis_distances(); break;
    // Leaves the traced axes in place of test_knot's filaments and medial_axis empty; with no
    // filaments it only prints a message.
    case 'A': trace_medial_axes(); break;
    default:
        // The character itself is part of the message; an empty word has none to show.
        if (letter == '\0') print_text("unknown option `'\n");
        else print_formatted_int("unknown option `%c'\n", letter);
        // Returning here skips the sanity report and leaves params.dirty untouched.
        return;
    }
    report_insane_filaments();
    params.dirty = 1;
}

static int copy_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // argc counts the words after the command name, so a bare "copy" passes an empty word and gets
    // the unknown-option message.
    run_knot_copy_operations(argc >= 1 ? argv[1] : "");
    return 1;
}

static int ijoin_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

static int iquery_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    for (size_t i = 0; i < test_knot.filaments.size(); i++) {
        // Positions count from 0: a first filament with id 7 prints "0: 7".
        std::snprintf(text_buffer, sizeof text_buffer, "%d: %u\n", static_cast<int>(i), test_knot.filaments[i].id);
        print_text(text_buffer);
    }
    return 1;
}

void register_knot_object_commands() {
    register_command("copy", copy_command, kOpenInClosedWorld);
    register_command("ijoin,ij", ijoin_command, kOpenInClosedWorld);
    register_command("iquery,iq", iquery_command, kOpenInClosedWorld);
}
