// The zangle command: loads the knot of a Conway fraction written "(P/Q)".
#include "core/command.h"
#include "tangles/tangle_services.h"

// zangle (P/Q): the knot with that Conway fraction.
static int zangle_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    load_knot_by_fraction(argument_word(argv, 1, argc));
    return 1;
}

void register_zangle_command() { register_command("zangle", zangle_command); }
