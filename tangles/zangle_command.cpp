// The zangle command: loads the knot of a Conway fraction written "(P/Q)".
#include <cstring>

#include "core/command.h"
#include "tangles/tangle_services.h"

// zangle (P/Q): the knot with that Conway fraction.
static int zangle_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    int p = 0, q = 0;
    const char* s = argv[1];
    if (*s == '(' && read_leading_int(s + 1, &p)) {
        s += 1 + std::strspn(s + 1, " \t+-");
        s += std::strspn(s, "0123456789");
        if (*s == '/') read_leading_int(s + 1, &q);
    }
    load_knot_by_fraction(p, q);
    return 1;
}

void register_zangle_command() { register_command("zangle", zangle_command); }
