// The control-flow commands of scripts: `if` (a named condition, a file test or a comparison of two
// values) and `until` (repeat a command line until a property of the knot holds, under limits).
#pragma once
#include <string>

// Runs the then or the else command by a named condition; 1 for an unknown condition, else 0.
int test_condition(const char* word, const char* then_command, const char* else_command);
// The value of a keyword (QXbuild, T, Tmax, measures, counts, xmax ...) or of a parameter; 1 on
// success, 0 after a message for an unknown word.
int keyword_value(const char* word, double* value);
// Runs a copy of the text (nothing for null).
void run_conditional_command(const char* text);
void run_if_file_exists(const char* path, const char* then_command, const char* else_command);
// The `if` command's body: words 1 to 7, their count, the types and real readings of words 1 and 3.
void evaluate_if(const char* const words[8], int count, unsigned char type1, unsigned char type3, double real1,
                 double real3);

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
bool until_loop_running();

void register_condition_commands();
