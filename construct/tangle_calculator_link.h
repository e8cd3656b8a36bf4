// What the constructors ask of the tangle calculator, which lives in a layer above them: running a
// string of calculator characters (the random command's tangle). Filled at start-up.
#pragma once

struct TangleCalculatorLink {
    bool (*run_string)(const char* ops) = nullptr;
};
extern TangleCalculatorLink tangle_calculator_link;

// Runs the string as the tangle command does; without the calculator it reports that instead.
void run_tangle_calculator_string(const char* ops);
