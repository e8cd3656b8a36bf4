// The conway command in its first form: converts a Conway notation into the tangle calculator's
// string and shows it; running the string waits for the calculator.
#include "core/command.h"
#include "core/output.h"
#include "invariants/conway_notation.h"

namespace {

int conway_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc < 1) {
        report_message("needs the Conway notation");
        return 1;
    }
    std::optional<std::string> calculator_string = conway_to_tangle_string(argv[1]);
    if (!calculator_string) return 1;
    print_std_string("tangle " + *calculator_string + "\n");
    report_message("!the tangle calculator is not available yet");
    return 1;
}

}  // namespace

void register_conway_commands() { register_command("conway", conway_command); }
