// The function keys F1 to F12 in four banks (plain, Shift, Control, Control and Shift), each
// binding one command text, and the function command that binds, lists, freezes and runs them.
#pragma once
#include <optional>
#include <string>

struct FunctionKey {
    int key;                             // 1..12 within its bank
    std::optional<std::string> command;  // the bound text, braces already turned into quotes
    int defined;                         // 1 once a text was bound (cleared by init)
    unsigned char frozen;                // 1: the binding may not be changed or cleared
};

// Bank offsets into the 48 records; key k of bank b is record b + k - 1.
enum FunctionKeyBank { FKEY_PLAIN = 0, FKEY_SHIFT = 12, FKEY_CONTROL = 24, FKEY_CONTROL_SHIFT = 36 };
constexpr int kFunctionKeyRecords = 48;

extern int fkey_silent;  // 1: a key's command runs without echo and prompt (cleared by reset)

// index 0..11 for F1..F12; runs the bound text of the bank the modifiers choose.
void process_function_key(int shift, int control, int index);
// Runs a bound text: ':' separates its commands as ';' does on a command line.
void process_function_key_definition(const char* text);

void register_function_key_commands();
