// Owns the constructors' link to the tangle calculator above them.
#include "construct/tangle_calculator_link.h"

#include "core/output.h"

TangleCalculatorLink tangle_calculator_link;

void run_tangle_calculator_string(const char* ops) {
    if (tangle_calculator_link.run_string)
        tangle_calculator_link.run_string(ops);
    else
        report_message("!the tangle calculator is not available");
}
