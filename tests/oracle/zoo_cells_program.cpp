// The program with one more command for the Regina check of the zoos' drawn cells: zoocell TABLE N
// draws cell N of table zoo TABLE (0 knots, 1 links) as the zoo grid would, into the current knot.
#include <cstdio>

#include "app/startup.h"
#include "app/wiring.h"
#include "core/command.h"
#include "velmora/conway_fractions.h"
#include "velmora/velmora_state.h"

namespace {

int zoocell_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc < 2) return 1;
    velmora_state.zoo_kind = ints[0] == 1 ? 2 : 1;
    set_zoo_kind();
    velmora_state.zoo_mode = 0;
    if (read_conway_fraction_table() == 0) return 1;
    build_knot_from_conway_fraction(ints[1], 0);
    std::printf("cell %s", zoo_cell_label().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    wire_all_hooks();
    register_command("zoocell", zoocell_command);
    return start_program(argc, argv);
}
