// Owns the registry of module state that the unit tests' guard keeps and puts back. Made on first
// use: modules register from their static initialisers.
#include "core/module_state.h"

#include <cstring>
#include <vector>

namespace {

struct ModuleState {
    const char* name;
    void (*keep)();
    void (*put_back)();
};

std::vector<ModuleState>& registry() {
    static std::vector<ModuleState> states;
    return states;
}

}  // namespace

bool register_module_state(const char* name, void (*keep)(), void (*put_back)()) {
    for (const ModuleState& s : registry())
        if (std::strcmp(s.name, name) == 0) return true;
    registry().push_back({name, keep, put_back});
    return true;
}

void keep_module_states() {
    for (const ModuleState& s : registry())
        if (s.keep) s.keep();
}

void put_back_module_states() {
    for (const ModuleState& s : registry())
        if (s.put_back) s.put_back();
}
