// The radius and colour machine: compiles the surface command's postfix words into a program with
// its depth checked at compile time, runs it per ring without checks, and holds the per-bead
// colours. Owns the program, its stack and the colour entries; never draws.
#include "render/tubes/radius_machine.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "construct/torus.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/scene/draw_knot.h"
#include "render/colour/materials.h"
#include "render/tubes/smooth_tubes.h"

int radius_program_active = 0;

namespace {

double radius_stack[kRadiusStackSize];
int radius_stack_top = -1;
double vcn_value = 0;

struct RadiusOp {
    const double* operand;  // a constant's own value or a live variable
    double value;
    void (*operation)(const RadiusOp&);
};
// Contiguous, in word order: the program runs once per ring.
std::vector<RadiusOp> radius_program;
bool underflow = false, overflow = false;
int compile_depth = -1;  // the stack index the program reaches, tracked while compiling

double& top() { return radius_stack[radius_stack_top]; }
double& second() { return radius_stack[radius_stack_top - 1]; }

void op_push(const RadiusOp& o) { radius_stack[++radius_stack_top] = *o.operand; }
void op_cos(const RadiusOp&) { top() = std::cos(top()); }
void op_sin(const RadiusOp&) { top() = std::sin(top()); }
void op_csaw(const RadiusOp&) { top() = triangle_cos(top()); }
void op_ssaw(const RadiusOp&) { top() = triangle_sin(top()); }
void op_csquare(const RadiusOp&) { top() = square_cos(top()); }
void op_ssquare(const RadiusOp&) { top() = square_sin(top()); }
void op_sqrt(const RadiusOp&) {
    if (top() >= 0) top() = std::sqrt(top());
}
void op_clamp(const RadiusOp&) {
    if (top() < 0) top() = 0;
    else if (top() >= 1) top() = 1;
}
void op_add(const RadiusOp&) {
    second() += top();
    radius_stack_top--;
}
void op_sub(const RadiusOp&) {
    second() -= top();
    radius_stack_top--;
}
void op_mul(const RadiusOp&) {
    second() *= top();
    radius_stack_top--;
}
void op_div(const RadiusOp&) {
    if (top() != 0) second() /= top();
    radius_stack_top--;
}
void op_dup(const RadiusOp&) {
    double t = top();
    radius_stack[++radius_stack_top] = t;
}
void op_exch(const RadiusOp&) {
    double t = top();
    top() = second();
    second() = t;
}
void op_min(const RadiusOp&) {
    if (top() < second()) second() = top();
    radius_stack_top--;
}
void op_max(const RadiusOp&) {
    if (top() > second()) second() = top();
    radius_stack_top--;
}

struct WordOp {
    const char* word;
    int needs;  // values the operation takes from the stack
    int change; // depth change
    void (*operation)(const RadiusOp&);
};
const WordOp kOperations[] = {
    {"cos", 1, 0, op_cos},     {"sin", 1, 0, op_sin},         {"csaw", 1, 0, op_csaw},   {"ssaw", 1, 0, op_ssaw},
    {"csquare", 1, 0, op_csquare}, {"ssquare", 1, 0, op_ssquare}, {"sqrt", 1, 0, op_sqrt}, {"clamp", 1, 0, op_clamp},
    {"add", 2, -1, op_add},    {"sub", 2, -1, op_sub},         {"mul", 2, -1, op_mul},    {"div", 2, -1, op_div},
    {"dup", 1, 1, op_dup},     {"exch", 2, 0, op_exch},        {"min", 2, -1, op_min},    {"max", 2, -1, op_max},
};

const double kPi = M_PI, kPiBy4 = M_PI / 4, kPiBy2 = M_PI / 2, kTwoPi = 2 * M_PI;

// The named operands: constants and live variables pushed by address.
const double* named_operand(const char* w) {
    struct Named {
        const char* word;
        const double* address;
    };
    const Named names[] = {{"pi", &kPi},           {"piby4", &kPiBy4},       {"piby2", &kPiBy2},
                           {"twopi", &kTwoPi},     {"arc", &params.HVB},     {"vcA", &params.vcA},
                           {"vcphi", &params.vcphi}, {"vcn", &vcn_value},    {"cyl", &params.sradius},
                           {"T", &frame_time}};
    for (const Named& n : names)
        if (std::strcmp(w, n.word) == 0) return n.address;
    return nullptr;
}

void reset_program() {
    radius_program.clear();
    radius_stack_top = -1;
    compile_depth = -1;
}

// Appends one record after the depth checks; false (flag set, message reported) when refused.
bool append(const char* word, int needs, int change, const RadiusOp& op) {
    if (needs > compile_depth + 1) {
        report_formatted_string("!stack underflow for `%s' command", word);
        underflow = true;
        return false;
    }
    // Only a record that pushes can take the stack past its 16 places.
    if (change > 0 && compile_depth + 1 >= kRadiusStackSize) {
        report_message("!Stack overflow.\n");
        overflow = true;
        return false;
    }
    radius_program.push_back(op);
    compile_depth += change;
    return true;
}

// One word of a program: exact, case-sensitive, in the table's order.
bool set_rfunc(const char* w) {
    for (const WordOp& o : kOperations)
        if (std::strcmp(w, o.word) == 0) return append(w, o.needs, o.change, RadiusOp{nullptr, 0, o.operation});
    if (const double* a = named_operand(w)) return append(w, 0, 1, RadiusOp{a, 0, op_push});
    if (std::strcmp(w, "init") == 0) {
        reset_program();
        return true;
    }
    if (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '+' || w[0] == '-' || w[0] == '.') {
        if (!append(w, 0, 1, RadiusOp{nullptr, std::strtod(w, nullptr), op_push})) return false;
        return true;
    }
    report_formatted_string("!parameter `%s' is not a number", w);
    return false;
}

// Per bead slot; entries beyond the vector (grown capacity) are unset.
bool colours_exist = false;
std::vector<std::array<double, 3>> bead_colours;
int last_bead_seen = -1;

}  // namespace

// Rings built by another program (or none) must not be replayed.
void clear_radius_program() {
    reset_program();
    radius_program_active = 0;
    forget_tube_rings();
}

int compile_radius_program(int count, const char* const* words) {
    clear_radius_program();
    underflow = overflow = false;
    int compiled = 0;
    for (int i = 0; i < count; i++) {
        bool ok = set_rfunc(words[i]);
        if (!ok || underflow || overflow) {
            reset_program();
            return 0;
        }
        compiled++;
    }
    // A program that leaves nothing on the stack has no result to give.
    forget_tube_rings();
    radius_program_active = compiled > 0 && compile_depth >= 0 && !radius_program.empty() ? 1 : 0;
    if (!radius_program_active) reset_program();
    // Constants point at their own stored values, fixed now that the records no longer move.
    for (RadiusOp& o : radius_program)
        if (o.operation == op_push && !o.operand) o.operand = &o.value;
    return radius_program_active;
}

double run_radius_program(double fixed_radius) {
    radius_stack_top = -1;
    vcn_value = params.vcn;
    for (const RadiusOp& o : radius_program) o.operation(o);
    double r = radius_stack[0];
    return std::isfinite(r) ? r : fixed_radius;
}

bool bead_colours_present() { return colours_exist; }

bool radius_machine_in_use() { return radius_program_active || colours_exist; }

void bead_colour_tube_start() { last_bead_seen = -1; }

void colour_tube_from_bead(int bead) {
    if (!colours_exist || bead == last_bead_seen) return;
    last_bead_seen = bead;
    if (bead < 0 || static_cast<size_t>(bead) >= bead_colours.size()) return;
    const std::array<double, 3>& c = bead_colours[static_cast<size_t>(bead)];
    if (c[0] > -0.5) set_material_colour("smoothtubes", nullptr, 3, c[0], c[1], c[2]);
}

void free_bead_colours() {
    bead_colours.clear();
    bead_colours.shrink_to_fit();
    colours_exist = false;
}

static void colour_action(char args[][260], const int* ints, int count) {
    size_t capacity = knot.bead_capacity > 0 ? static_cast<size_t>(knot.bead_capacity) : 0;
    if (!colours_exist) {
        bead_colours.assign(capacity, {-1, 0, 0});
        colours_exist = true;
    } else if (bead_colours.size() < capacity) {
        bead_colours.resize(capacity, {-1, 0, 0});
    }
    if (count >= 2 && match_abbrev(args[1], "init")) {
        for (std::array<double, 3>& c : bead_colours) c = {-1, 0, 0};
        return;
    }
    for (int w = 1; w < count; w += 2) {
        int bead = ints[w];
        char spec[260] = "";
        if (w + 1 < count) std::snprintf(spec, sizeof spec, "%s", args[w + 1]);
        if (bead < 0 || static_cast<size_t>(bead) >= bead_colours.size()) continue;
        double rgb[3];
        int quiet = supersilent;
        supersilent = 1;
        int ok = colour_spec_to_rgb_array(spec, rgb);
        supersilent = quiet;
        if (!ok) continue;
        bead_colours[static_cast<size_t>(bead)] = {rgb[0], rgb[1], rgb[2]};
        print_format("colour at bead #%d set to (%.2f, %.2f, %.2f)\n", bead, rgb[0], rgb[1], rgb[2]);
    }
}

void surface_command_body(char args[][260], const int* ints, int count) {
    const char* action = count >= 1 ? args[0] : "";
    if (match_abbrev(action, "radfunction")) {
        std::vector<const char*> words;
        for (int i = 1; i < count; i++) words.push_back(args[i]);
        compile_radius_program(static_cast<int>(words.size()), words.data());
        params.dirty = 1;
        request_view_redisplay();
    } else if (std::strcmp(action, "init") == 0) {
        clear_radius_program();
    } else if (match_abbrev(action, "colour") || match_abbrev(action, "color")) {
        colour_action(args, ints, count);
        params.dirty = 1;
        request_view_redisplay();
    } else {
        report_formatted_string("!unknown option `%s', choose one of: init radfunc colour", action);
    }
}

static uint64_t reset_radius_machine(uint64_t v) {
    clear_radius_program();
    free_bead_colours();
    return v;
}

void register_radius_machine_commands() {
    register_reset_hook(reset_radius_machine, "radius machine");
}
