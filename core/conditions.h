// The control-flow commands of scripts: `if` (a named condition, a file test or a comparison of two
// values) and `until` (repeat a command line until a property of the knot holds, under limits).
#pragma once
#include <string>

// Runs the then or the else command by a named condition; 1 for an unknown condition, else 0.
int test_condition(const char* word, const char* then_command, const char* else_command);

// The until settings as a reset leaves them (the time limit depends on graphics being on).
void reset_until_settings();
struct UntilSettings {
    double time_limit;
    int trials_limit;
    int complaints_limit;
    bool once;
    bool verbose;
    std::string success_command, timeout_command, trialsout_command; // empty: none
};
const UntilSettings& until_settings();

void register_condition_commands();
