// Owns the registry of module state that the unit tests' guard keeps and puts back and the reset
// puts to its start. Made on first use: modules register from their static initialisers.
#include "core/module_state.h"

#include <cstring>
#include <vector>

namespace {

struct ModuleState {
    const char* name;
    void (*keep)();
    void (*put_back)();
    int reset_place;  // RESET_PLACE_COUNT: the reset leaves it alone
    void (*to_start)();
};

std::vector<ModuleState>& registry() {
    static std::vector<ModuleState> states;
    return states;
}

bool add(const ModuleState& state) {
    for (const ModuleState& s : registry())
        if (std::strcmp(s.name, state.name) == 0) return true;
    registry().push_back(state);
    return true;
}

}  // namespace

bool register_module_state(const char* name, void (*keep)(), void (*put_back)()) {
    return add({name, keep, put_back, RESET_PLACE_COUNT, nullptr});
}

bool register_module_state(const char* name, void (*keep)(), void (*put_back)(), ResetPlace place,
                           void (*to_start)()) {
    const bool known = place >= 0 && place < RESET_PLACE_COUNT;
    return add({name, keep, put_back, known ? place : RESET_PLACE_COUNT, to_start ? to_start : put_back});
}

void keep_module_states() {
    for (const ModuleState& s : registry())
        if (s.keep) s.keep();
}

void put_back_module_states() {
    for (const ModuleState& s : registry())
        if (s.put_back) s.put_back();
}

void reset_module_states(ResetPlace place) {
    for (const ModuleState& s : registry())
        if (s.reset_place == place && s.to_start) s.to_start();
}
