// The construction command table: each word reaches its worker with the fixed word positions the
// worker expects (word k's integer, real and type are entry k - 1 of the value arrays).
#include "construct/lissajous.h"
#include "construct/simple_constructors.h"
#include "construct/torus.h"
#include "core/command.h"
#include "core/meta.h"

static int torus_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_torus_knot(argv[1], ints[0], ints[1], ints[2], argc, doubles[3], doubles[4], doubles[5], doubles[6]);
    return 1;
}

static int tsp_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    tsp_reorder_beads();
    return 1;
}

static int hopf_handler(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    construct_hopf(argc, doubles[0], doubles[1], doubles[2]);
    return 1;
}

static int lissa2_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_2mode_lissajous(ints[0], ints[1], ints[2], ints[3], ints[7], argc, doubles[4], doubles[5], doubles[6]);
    return 1;
}

static int lissa_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_lissajous(ints[0], ints[1], ints[2], ints[5], argc, doubles[3], doubles[4]);
    return 1;
}

// The meta data is cleared whatever the worker did, also after a refusal.
static int unknot_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    unknot_worker(ints[0], argv[3], ints[3], ints[4], argv[6], argc, doubles + 1);
    meta_clear();
    return 1;
}

void register_construction_commands() {
    register_command("line", line_command);
    register_command("tsp", tsp_handler);
    register_command("torus,toru", torus_handler);
    register_command("hopf", hopf_handler);
    register_command("2lissa,2lissajous", lissa2_handler);
    register_command("lissa,lissajous", lissa_handler);
    register_command("unknot", unknot_handler);
}
