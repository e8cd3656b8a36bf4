// Prints the named entries of the rational knot table, one "p q crossings index star" line each,
// for the Regina check of the names against the knot table files.
#include <cstdio>

#include "invariants/rational_knots.h"

int main() {
    for (const RationalKnotName& e : rational_knot_names()) {
        if (e.name_p == 0) break;
        if (e.name_index == 0) continue;
        std::printf("%d %d %d %d %d\n", e.name_p, e.name_q, e.name_crossings & 0x7f, e.name_index,
                    (e.name_crossings & 0x80) ? 1 : 0);
    }
    return 0;
}
