// The braid command: reads its options, joins its words into one braid word and builds the
// braid's strands. Owns the braid options that persist between commands (quality, closing).
#include "construct/braid_command.h"

#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "invariants/braid_words.h"
#include "io/knot_file_services.h"
#include "model/auto_colour.h"
#include "model/component_surgery.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"
#include "model/warps.h"
#include "model/knot_memory.h"

namespace {

struct BraidOptions {
    char quality = 'l';
    int closed = 0;
};
BraidOptions braid_options;

// The strands run up the y axis side by side in x. Turned a quarter about z they lie along x, and
// wrapping x around the y axis (gap 5) brings each strand's ends together, so joining every open
// end to its closest partner closes the braid: one component per cycle of the braid's permutation.
// The turn goes through the rotation worker itself so that a changed angle unit does not alter it.
void close_braid() {
    for (int c = 0; c < knot.component_count; c++) rotate_component(c, 'z', 90);
    params.dirty = 1;
    wrap_knot_around_y_axis("y", 2, 5);
    join_command("all", "", 0, 0, 1);
}

const char kUnknownOption[] = "!unknown option `%s', choose from: -luxo, -cheapo, -lattice, -TeX texfile, -strings Nstrings";

int braid_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    save_undo_state();
    int strings = -1;
    int tex_index = 0;
    int k = 1;
    for (; k <= argc && argv[k][0] == '-'; k++) {
        const char* w = argv[k];
        if (params.Debug) print_format("option %s\n", w);
        if (match_abbrev(w, "-luxo")) {
            braid_options.quality = 'l';
        } else if (match_abbrev(w, "-cheapo")) {
            braid_options.quality = 'c';
        } else if (match_abbrev(w, "-super")) {
            braid_options.quality = 's';
        } else if (match_abbrev(w, "-lattice")) {
            braid_options.quality = 'r';
        } else if (match_abbrev(w, "-closed")) {
            braid_options.closed = 1;
        } else if (match_abbrev(w, "-open")) {
            braid_options.closed = 0;
        } else if (match_abbrev(w, "-strings")) {
            k++;
            if (k > argc || !(types[k - 1] & ARG_INT)) {
                report_message("!expecting an integer for the number of strings");
                return 1;
            }
            strings = ints[k - 1];
            if (strings < 2 || strings > 26) {
                report_formatted_int("!bad value of %d for number of strings", strings);
                return 1;
            }
        } else if (match_abbrev(w, "-TeX") || match_abbrev(w, "-tex")) {
            tex_index = k + 1;
            k += 2;
        } else {
            report_formatted_string(kUnknownOption, w);
            return 1;
        }
    }
    if (k > argc) {
        print_text("Example usages:\n");
        print_text("  braid dBac\n");
        print_text("  braid c^3aB(cd)^3\n");
        print_text("  braid -strings 7 (cb^2)^3DcA\n");
        print_text("  braid Abba rocks\n");
        return 1;
    }
    std::string word = argv[k];
    for (k++; k <= argc; k++) word += std::string("*") + argv[k];
    if (params.Debug) print_std_string("braid word " + word + "\n");
    const char* tex_file = tex_index ? argument_word(argv, tex_index, argc) : "";
    const char* tex_macro = tex_index ? argument_word(argv, tex_index + 1, argc) : "";
    if (!build_braid_knot(braid_options.quality, strings, tex_index, tex_file, tex_macro, &word[0])) return 1;
    if (braid_options.closed) close_braid();
    if (params.auto_colour)
        auto_colour_components();
    else
        set_loaded_component_hue_colours(0);
    params.dirty = 1;
    return 1;
}

}  // namespace

int braid_word_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    return braid_command(argv, ints, doubles, types, argc);
}

// The braid word itself is registered by the construction command table.
void reset_braid_options() { braid_options = BraidOptions(); }

void register_braid_commands() { join_reset_place(RESET_STEP_9, reset_braid_options); }
