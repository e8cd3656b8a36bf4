// The named-parameter table: defaults, setting and reading by name, and the par and init commands.
// One descriptor list drives all of them, so order, kinds and defaults live in one place.
#include "core/parameters.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/module_state.h"
#include "core/output.h"
#include "core/vec.h"

Parameters params;

static const ParamDescriptor kTable[] = {
#include "core/parameter_table.inc"
};
constexpr int kTableSize = static_cast<int>(sizeof kTable / sizeof kTable[0]);
static_assert(kTableSize == 268, "the parameter table has 268 entries");

static char* field(const ParamDescriptor& d) { return reinterpret_cast<char*>(&params) + d.offset; }

static int& int_field(const ParamDescriptor& d) { return *reinterpret_cast<int*>(field(d)); }
static double& real_field(const ParamDescriptor& d) { return *reinterpret_cast<double*>(field(d)); }
static unsigned& colour_field(const ParamDescriptor& d) { return *reinterpret_cast<unsigned*>(field(d)); }

static double value_of(const ParamDescriptor& d) {
    switch (d.kind) {
        case ParamKind::Real: return real_field(d);
        case ParamKind::Colour: return colour_field(d);
        default: return int_field(d);
    }
}

void set_default_parameters() {
    for (const ParamDescriptor& d : kTable) {
        switch (d.kind) {
            case ParamKind::Real: real_field(d) = d.default_value; break;
            case ParamKind::Colour: colour_field(d) = static_cast<unsigned>(d.default_value); break;
            default: int_field(d) = static_cast<int>(d.default_value); break;
        }
    }
}

// A word names the first parameter in table order whose name it begins. The set-only entries
// at the end are known to the setter but not to readers.
static const ParamDescriptor* resolve(const char* name, int limit) {
    if (!name || !*name || name[0] < '4' || name[0] > 'z') return nullptr;
    for (int i = 0; i < limit; i++)
        if (match_abbrev(name, kTable[i].name)) return &kTable[i];
    return nullptr;
}

static const ParamDescriptor* find_parameter(const char* name) { return resolve(name, kListedParameters); }

static void store(const ParamDescriptor& d, int iv, double dv) {
    switch (d.kind) {
        case ParamKind::Real: real_field(d) = dv; break;
        case ParamKind::Colour: colour_field(d) = static_cast<unsigned>(iv); break;
        default: int_field(d) = iv; break;
    }
}

// Changing one of these changes only how the knot looks or a number a script reads.
static const char* const kOpenInClosedWorldParameters[] = {
    "i", "j", "k", "par0", "par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8", "par9", "bgtrans",
    "cthin", "cfat", "cyl-rad", "cradius", "sradius", "bead-radius", "bradius", "cluster-radius", "hbeads",
    "scale", "vscale", "trx", "try", "trz", "hstart", "hincr", "saturation", "value", "auto-colour",
    "background", "alpha", "fov", "v-dist", "twist"};

const char* parameter_settable_in_closed_world(const char* name, const char** resolved) {
    const ParamDescriptor* d = resolve(name, kTableSize);
    if (resolved) *resolved = d ? d->name : name;
    if (!d) return nullptr;
    for (const char* open : kOpenInClosedWorldParameters)
        if (!std::strcmp(open, d->name)) return d->name;
    return nullptr;
}

void set_parameter(const char* name, int ivalue, double dvalue) {
    const ParamDescriptor* d = resolve(name, kTableSize);
    if (!d) {
        report_formatted_string("!Unknown parameter: %s", name);
        return;
    }
    store(*d, ivalue, dvalue);
    const char* n = d->name;
    if (!std::strcmp(n, "bead-radius") || !std::strcmp(n, "bradius")) {
        params.bead_radius = dvalue;
        params.bradius = dvalue;
    } else if (!std::strcmp(n, "cyl-rad")) {
        params.cradius = dvalue;
        params.sradius = dvalue;
    } else if (!std::strcmp(n, "scale") || !std::strcmp(n, "vscale")) {
        params.scale = dvalue;
        params.vscale = dvalue;
    } else if (!std::strcmp(n, "label-mode")) {
        params.dirty = 1;
    }
    if (match_abbrev(name, "twist")) params.itw = 0;
}

static void print_one(const ParamDescriptor& d) {
    switch (d.kind) {
        case ParamKind::Integer: print_std_string(format_to_string("%s = %d\n", d.name, int_field(d))); break;
        case ParamKind::Real: print_std_string(format_to_string("%s = %f\n", d.name, real_field(d))); break;
        case ParamKind::Colour: print_std_string(format_to_string("%s = 0x%x\n", d.name, colour_field(d))); break;
        case ParamKind::Flag:
            print_std_string(std::string(d.name) + " = ");
            print_text(int_field(d) ? "true\n" : "false\n");
            break;
    }
}

// mode 0: list all; mode -1: silent query of the parameters the name prefixes; else print matches.
// An option beginning "togg" toggles. Returns the count (a flag counts 2); *value gets the last value.
static int print_parameter(const char* name, const char* option, int mode, double* value) {
    if (option && std::strncmp(option, "togg", 4) == 0) {
        // Test the parameter the assignment will set (the first the word names), not the last match.
        double current = 0;
        get_param_value(name, -1, &current);
        std::string line = std::string(name ? name : "") + (round_to_int(current) ? " = f" : " = t");
        execute_command_line(line.c_str());
        return 0;
    }
    // A silent query (mode -1) prints nothing at all, so it leaves no lines in an open record file
    // either; `silent` is never touched, and reads as the caller's setting.
    double out = 0;
    int count = 0;
    for (int i = 0; i < kListedParameters; i++) {
        const ParamDescriptor& d = kTable[i];
        if (mode != 0 && !match_abbrev(name, d.name)) continue;
        if (mode != -1) print_one(d);
        out = value_of(d);
        count += d.kind == ParamKind::Flag ? 2 : 1;
    }
    if (value) *value = out;
    return count;
}

int get_param_value(const char* name, int mode, double* value) {
    // Reading resolves the same parameter that setting would, so "i += 1" and "\pi" mean i.
    const ParamDescriptor* d = find_parameter(name);
    if (!d) {
        if (value) *value = 0;
        return 0;
    }
    if (value) *value = value_of(*d);
    return d->kind == ParamKind::Flag ? 2 : 1;
}

static int par_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    double scratch = 0;
    std::string name = argv[1], option = argv[2];
    if (argc == 0) set_console_column_mode(1);
    print_parameter(name.c_str(), option.c_str(), argc, &scratch);
    set_console_column_mode(0);
    return 1;
}

static int init_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    set_default_parameters();
    return 1;
}

void register_parameter_commands() {
    register_command("param,parameters,par", par_command, kOpenInClosedWorld);
    register_command("init,initialize", init_command);
}

namespace {
Parameters kept_params;
const bool params_registered = register_module_state(
    "parameters", [] { kept_params = params; }, [] { params = kept_params; }, RESET_STEP_19, set_default_parameters);
}  // namespace
