// The wiring of the Velmora zoos: the zoo grid's tangle-tool cells and kinds, the grid behind the
// zoos' show hook, and the fraction look-up behind the tangle layer's zangle.
#include "app/wiring.h"
#include "tangles/tangle_services.h"
#include "ui/pages/velmora_panels.h"
#include "ui/pages/zoo_grid.h"
#include "velmora/conway_fractions.h"
#include "velmora/velmora_state.h"

void wire_velmora_zoo_hooks() {
    VelmoraZooHooks zoos;
    zoos.show_zoo = show_tangle_tool_zoo;
    zoos.distance_buttons_exist = velmora_distance_buttons_exist;
    zoos.show_distance_buttons = show_velmora_distance_buttons;
    install_velmora_zoo_hooks(zoos);

    zoo_grid_tangle_hooks.build_cell = [](int index, int flag, std::string* label) {
        build_knot_from_conway_fraction(index, flag);
        if (label) {
            *label = zoo_cell_label();
            while (!label->empty() && label->back() == '\n') label->pop_back();
        }
        return true;
    };
    zoo_grid_tangle_hooks.zoo_kind = [] { return velmora_state.zoo_mode; };
    install_load_knot_by_fraction(load_knot_by_fraction_text);
}
