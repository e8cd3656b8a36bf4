// Owns the random command and the two command texts it composes itself (a braid line and a tangle
// string); those texts hold only characters made here, never a word of the user's.
#include "construct/random_command.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "construct/random_knots.h"
#include "construct/tangle_calculator_link.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/geometry.h"
#include "core/random.h"
#include "model/bead_operations.h"
#include "model/knot_memory.h"

namespace {

constexpr int kMostLetters = 260;
constexpr int kMostStrings = 26;
// "braid -str NN " and the letters with a blank after every 50th.
char braid_line[32 + kMostLetters + kMostLetters / 50 + 2];
// Six passes of at most five characters, then 'c'.
char tangle_ops[6 * 5 + 2];

char swap_case(char c) { return std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c)); }

// The elementary tangles with the weights 0: 1, i: 1, 3: 1, 2: 2, 1: 3 (of 8).
char elementary_tangle(int k) {
    static const char table[8] = {'0', 'i', '3', '2', '2', '1', '1', '1'};
    return table[k];
}

}  // namespace

// Letter 'a' + j is the generator sigma_{j+1}, its upper case the inverse; S strings have the S - 1
// generators a .. and redrawing a letter that would cancel its predecessor keeps the word reduced.
// (The letter draw is rand_integer(0, S - 1), whose values are 0 .. S - 2.)
static void random_braid_word(int strings, int length, int mode) {
    if (mode == 0) {
        strings = rand_integer(2, 15);
        length = rand_integer(5, 21);
    } else if (mode == 1) {
        length = rand_integer(5, 21);
    }
    if (strings < 2 || length < 1) return;
    if (length > kMostLetters) {
        report_formatted_int("!too many generators (%d)", length);
        return;
    }
    if (strings > kMostStrings) {
        report_formatted_int("!too many strings (%d)", strings);
        return;
    }
    int at = std::snprintf(braid_line, sizeof braid_line, "braid -str %d ", strings);
    char previous = ' ';
    for (int i = 0; i < length; i++) {
        char c;
        do {
            c = static_cast<char>('a' + rand_integer(0, strings - 1));
            if (rand_uniform() < 0.5) c = static_cast<char>(std::toupper(c));
        } while (c == swap_case(previous));
        braid_line[at++] = c;
        previous = c;
        if (i % 50 == 49) braid_line[at++] = ' ';
    }
    braid_line[at] = '\0';
    print_text(braid_line);
    print_text("\n");
    run_command_line(braid_line);
}

// Each pass leaves one tangle more on the calculator's stack: an elementary tangle, or (chance 0.1)
// two combined by '*' (0.75) or '#', then maybe reflected ('r', 0.1) and mirrored ('Z', 0.4); 'c'
// puts the six on the faces of a cube and copies them into the knot.
static void random_tangle_string() {
    int at = 0;
    for (int pass = 0; pass < 6; pass++) {
        const double u = rand_uniform();
        tangle_ops[at++] = elementary_tangle(rand_integer(0, 8));
        if (u < 0.1) {
            tangle_ops[at++] = elementary_tangle(rand_integer(0, 8));
            tangle_ops[at++] = rand_uniform() < 0.75 ? '*' : '#';
        }
        if (rand_uniform() < 0.1) tangle_ops[at++] = 'r';
        if (rand_uniform() < 0.4) tangle_ops[at++] = 'Z';
    }
    tangle_ops[at++] = 'c';
    tangle_ops[at] = '\0';
    if (params.verbose) print_format("constructing `tangle %s'\n", tangle_ops);
    run_tangle_calculator_string(tangle_ops);
    split_cylinders("", 0, 0, 1, 2.0);
}

// random KEYWORD ...: the keywords are abbreviations tried in the order tangle, braid, gaussian,
// test, uniform, euniform, chain (so "t" is tangle, "te" test, "e" euniform).
int random_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    save_undo_state();
    const char* w = argument_word(argv, 1, argc);
    const int k = argc - 1;
    if (match_abbrev(w, "tangle")) {
        random_tangle_string();
    } else if (match_abbrev(w, "braid")) {
        random_braid_word(ints[1], ints[2], k);
    } else if (match_abbrev(w, "gaussian")) {
        random_gaussian_walk(ints[1], ints[4], k, doubles[2], doubles[3]);
    } else if (match_abbrev(w, "test")) {
        if (k >= 1 && (ints[1] < 1 || ints[1] > 100000000)) report_message("!random test takes 1 to 100000000 directions");
        else test_random_directions(ints[1], k);
    } else if (match_abbrev(w, "uniform") || match_abbrev(w, "euniform")) {
        random_uniform_knot(w[0], ints[1], doubles, k);
    } else if (match_abbrev(w, "chain")) {
        random_chain(ints[1], doubles, k);
    } else {
        report_formatted_string("!unknown option `%s', choose from: tangle  braid  gaussian  uniform  chain", w);
    }
    return 1;
}

