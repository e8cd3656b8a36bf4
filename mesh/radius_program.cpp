// The radius program of smooth tubes: compiles the surface command's postfix words into a program
// with its depth checked at compile time and runs it per ring without checks. Owns the program,
// its stack and the draw time the program reads as T; never draws and keeps no ring.
#include "mesh/radius_program.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "construct/torus.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"

double frame_time = 0;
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

}  // namespace

void radius_program_clear() {
    reset_program();
    radius_program_active = 0;
}

int radius_program_compile(int count, const char* const* words) {
    radius_program_clear();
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
    // Past kLargestCoordinate the ring's frames overflow into NaN as surely as with inf.
    return std::isfinite(r) && std::fabs(r) <= kLargestCoordinate ? r : fixed_radius;
}

