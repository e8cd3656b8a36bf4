// The pairs command: list, nonadj K, dhist [N [SIZE]] (the work is the bead deletion's).
#include "dynamics/pairs_command.h"

#include "core/command.h"
#include "dynamics/bead_deletion.h"

static int pairs_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    pairs_command_body(argc >= 1 ? argv[1] : "", ints[1], argc, doubles[2]);
    return 1;
}

void register_pairs_command() { register_command("pairs", pairs_command, kOpenInClosedWorld); }
