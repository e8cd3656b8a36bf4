// The named-parameter table: every program-wide value that can be set by name. This file owns
// the values; other modules read them as params.NAME and change them only through set_parameter()
// unless they own the state the parameter mirrors (counts, redraw flags).
#pragma once
#include <cstddef>

struct Parameters {
#include "core/parameter_fields.inc"
};

extern Parameters params;

enum class ParamKind { Integer, Flag, Real, Colour };

struct ParamDescriptor {
    const char* name;
    ParamKind kind;
    std::size_t offset;
    double default_value;
};

// Number of parameters the par command lists; the three after them (HVA, HVB, HVC) can only be set.
constexpr int kListedParameters = 265;

void set_default_parameters();
// Resolves the name (exact, else the first in table order that the word abbreviates) and stores.
void set_parameter(const char* name, int ivalue, double dvalue);
// Reads the parameter that the name resolves to (the same one set_parameter would set).
// Returns > 0 when the name is known.
int get_param_value(const char* name, int mode, double* value);
// The name of the parameter an assignment to `name' would set, when a closed-world line may set
// it (a plain number of the view, the tubes, the colours or the scripts' free values); else null.
// Closed by default, like commands: a parameter is open only by its row in the list.
const char* parameter_settable_in_closed_world(const char* name, const char** resolved);

void register_parameter_commands();
