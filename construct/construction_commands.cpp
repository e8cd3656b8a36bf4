// The construction command table: its 25 words in their registration order, each reaching its
// worker with the fixed word positions the worker expects (word k's integer, real and type are
// entry k - 1 of the value arrays), and the pot command's dispatch to the pot joining.
#include <cmath>
#include <cstring>
#include <string>

#include "construct/chains.h"
#include "construct/coordinate_transforms.h"
#include "construct/hedgehog_arc.h"
#include "construct/helix_spool.h"
#include "construct/knot_cut.h"
#include "construct/lissajous.h"
#include "construct/lorenz.h"
#include "construct/random_command.h"
#include "construct/reshaping.h"
#include "construct/simple_constructors.h"
#include "construct/torus.h"
#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/meta.h"
#include "core/output.h"
#include "model/component_surgery.h"
#include "model/knot_arrays.h"
#include "model/knot.h"
#include "model/pots.h"

int braid_word_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);

namespace {

int swap_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    return swap_command(argv, ints, doubles, types, argc);
}

int cut_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    return cut_command(argv, ints, doubles, types, argc);
}

int tsp_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    tsp_reorder_beads();
    return 1;
}

int torus_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_torus_knot(argv[1], ints[0], ints[1], ints[2], argc, doubles[3], doubles[4], doubles[5], doubles[6]);
    return 1;
}

// The word holding the radius or factor of a trform form (in trform's own matching order), 0 for
// the forms that take none.
int trform_factor_word(const char* w) {
    if (match_abbrev(w, "radcyl")) return 0;
    if (match_abbrev(w, "toroidal") || match_abbrev(w, "legendre")) return 2;
    if (match_abbrev(w, "icosahedron")) return 3;
    if (match_abbrev(w, "thetastretch") || match_abbrev(w, "conformal")) return 2;
    return 0;
}

int trform_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const int k = trform_factor_word(argument_word(argv, 1, argc));
    if (k > 0 && argc >= k && !usable_factor(argv[k], types[k - 1], doubles[k - 1])) return 1;
    // The face of icosahedron is an index: a word that is no finite number would read as face 0.
    if (k == 3 && argc >= 2 &&
        (!(types[1] == ARG_INT || types[1] == ARG_REAL) || !std::isfinite(doubles[1]))) {
        report_formatted_string("!bad value `%s' for parameter", argv[2]);
        return 1;
    }
    trform_command(argument_word(argv, 1, argc), ints[1], doubles, types, argc, doubles[1], doubles[2], doubles[3]);
    return 1;
}

int hopf_handler(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    construct_hopf(argc, doubles[0], doubles[1], doubles[2]);
    return 1;
}

int hedgehog_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc >= 2 && !usable_factor(argv[2], types[1], doubles[1])) return 1;  // the step length
    construct_hedgehog(ints[0], argc, doubles[1]);
    return 1;
}

int nbeads_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    nbeads_command(argument_word(argv, 1, argc), ints[0], doubles[1]);
    return 1;
}

int nlorenz_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_lorenz_command(argument_word(argv, 1, argc), ints[0], ints[1], ints[2], argc, doubles[1], doubles[2],
                             doubles[3]);
    return 1;
}

int join_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    join_command(argument_word(argv, 1, argc), argument_word(argv, 2, argc), ints[0], ints[1], argc);
    return 1;
}

int lissa2_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_2mode_lissajous(ints[0], ints[1], ints[2], ints[3], ints[7], argc, doubles[4], doubles[5], doubles[6]);
    return 1;
}

int lissa_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_lissajous(ints[0], ints[1], ints[2], ints[5], argc, doubles[3], doubles[4]);
    return 1;
}

// The meta data is cleared whatever the worker did, also after a refusal.
int unknot_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc >= 2 && !usable_factor(argv[2], types[1], doubles[1])) {  // the radius
        meta_clear();
        return 1;
    }
    if (argc >= 2 && doubles[1] < 0) {
        report_message("!radius must be positive");
        meta_clear();
        return 1;
    }
    unknot_worker(ints[0], argv[3], ints[3], ints[4], argv[6], argc, doubles + 1);
    meta_clear();
    return 1;
}

int chain_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_chain(ints[0], ints[1], argc, doubles[2], doubles[3]);
    return 1;
}

int deform_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    deform_command(argument_word(argv, 1, argc), argument_word(argv, 2, argc), ints[1], ints[2], argc, doubles[2]);
    return 1;
}

// shift [N | F | random | minx..maxz] [component]
int shift_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    shift_beads(ints[0], types[0], ints[1], argument_word(argv, 1, argc), argc, doubles[0]);
    return 1;
}

int reap_handler(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    reap_components(argument_word(argv, 1, argc), ints[0], ints[1], types[0], argc);
    return 1;
}

int revbeads_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    reverse_components(argument_word(argv, 1, argc), ints[0], argc);
    return 1;
}

// Word 1 is compared whole (these sub-words are not abbreviations); any other word does nothing.
int pot_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    const char* w = argument_word(argv, 1, argc);
    if (!std::strcmp(w, "init")) {
        potInit();
    } else if (!std::strcmp(w, "add")) {
        Knot object;
        object.copyFromGlobalKnot();
        potAdd(object, std::string(argument_word(argv, 2, argc)), std::string(argument_word(argv, 3, argc)));
    } else if (!std::strcmp(w, "copy")) {
        pot_check();
    } else if (!std::strcmp(w, "finish")) {
        potFinish();
    }
    return 1;
}

}  // namespace

void register_construction_commands() {
    // The guarded ones build or reshape the whole knot from factors that can collapse it: a result
    // with NaN or an edge of length zero is not kept. (Square-wave curves repeat points by design.)
    // The finite-guarded ones keep any finite result: a helix or arc may be asked onto one point.
    register_command("arc", finite_guarded_handler<arc_command>, kOpenInClosedWorld);
    register_command("random,rand", guarded_handler<random_command>, kOpenInClosedWorld);
    register_command("spool", spool_command, kOpenInClosedWorld);
    register_command("swap", swap_handler, kOpenInClosedWorld);
    register_command("line", line_command, kOpenInClosedWorld);
    register_command("cut", cut_handler, kOpenInClosedWorld);
    register_command("tsp", tsp_handler, kOpenInClosedWorld);
    register_command("torus,toru", torus_handler, kOpenInClosedWorld);
    register_command("braid", braid_word_command, kOpenInClosedWorld);
    register_command("trform", guarded_handler<trform_handler>, kOpenInClosedWorld);
    register_command("hopf", hopf_handler, kOpenInClosedWorld);
    register_command("hedgehog", guarded_handler<hedgehog_handler>, kOpenInClosedWorld);
    register_command("helix", finite_guarded_handler<helix_command>, kOpenInClosedWorld);
    register_question_form("helix");  // helix ? prints its own usage
    register_command("nbeads,nbead", guarded_handler<nbeads_handler>, kOpenInClosedWorld);
    register_command("nlorenz,nlor", nlorenz_handler, kOpenInClosedWorld);
    register_command("join", guarded_handler<join_handler>, kOpenInClosedWorld);
    register_command("2lissa,2lissajous", lissa2_handler, kOpenInClosedWorld);
    register_command("lissa,lissajous", lissa_handler, kOpenInClosedWorld);
    register_command("unknot", guarded_handler<unknot_handler>, kOpenInClosedWorld);
    register_command("chain", guarded_handler<chain_handler>, kOpenInClosedWorld);
    register_command("deform", guarded_handler<deform_handler>, kOpenInClosedWorld);
    register_command("shift", shift_handler, kOpenInClosedWorld);
    register_command("reap", reap_handler, kOpenInClosedWorld);
    register_command("revbeads,revb", revbeads_handler, kOpenInClosedWorld);
    register_command("pot", pot_handler);
}
