// QX-cons-Velmora: the outside constructor form of the tangle-equation solver, for the tool's
// legacy mode. Started as BASE ITER CALLER A B Z V f1 g1 f2 g2 N i j flags; prints "% Quixoran"
// and the same tsolver script as the in-process solver.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "invariants/knot_distance.h"
#include "tangles/tangle_fractions.h"
#include "velmora/solution_records.h"
#include "velmora/tangle_solver.h"
#include "velmora/velmora_state.h"

namespace {

bool parse_int(const std::string& text, int* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *value = int(v);
    return true;
}

// The error reaches the console as an echo line; a double quote would end its word early.
void print_error(const std::string& text) {
    std::string clean;
    for (char c : text)
        if (c != '"' && c != '\n') clean += c;
    std::printf("echo \" *** %s\"\n", clean.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("%% Quixoran\n");
    int caller = 0;
    if (argc < 4 || !parse_int(unescape_hex_argument(argv[3]), &caller) || caller != kVelmoraCallerId) {
        print_error("QX-cons-Velmora: bad caller argument");
        return 0;
    }
    std::vector<int> values;
    for (int i = 4; i < argc && i < 16; ++i) {
        int v = 0;
        if (!parse_int(unescape_hex_argument(argv[i]), &v)) {
            print_error("QX-cons-Velmora: bad argument `" + std::string(argv[i]) + "'");
            return 0;
        }
        values.push_back(v);
    }
    bool ok = solve_tangle_equations(values);
    if (!ok) print_error(solver_error_text);
    for (const std::string& line : solver_context.solver_output_lines) std::printf("%s\n", line.c_str());
    // The caller put its construct line in the history before running this; a solve that ends on
    // the error screen takes it out again.
    if (!solver_context.script_ok) std::printf("history delete last\n");
    return 0;
}
