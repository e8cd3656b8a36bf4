// Owns the function-key table (48 bindings in four banks) and the function command. A binding is
// only ever changed here; the special-key handler reaches it through process_function_key.
#include "ui/events/function_keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "render/overlays/info_overlay.h"

int fkey_silent = 0;

static FunctionKey fkey_table[kFunctionKeyRecords];
static bool fkey_table_made = false;

// First call: fills the 48 records; later calls clear every record that is not frozen.
static void init_function_keys() {
    if (!fkey_table_made) {
        for (int i = 0; i < kFunctionKeyRecords; i++) fkey_table[i] = {i % 12 + 1, std::nullopt, 0, 0};
        fkey_table_made = true;
        return;
    }
    for (FunctionKey& f : fkey_table) {
        if (f.frozen) continue;
        f.command.reset();
        f.defined = 0;
    }
}

void process_function_key_definition(const char* text) {
    if (!text) return;
    std::string line = text;
    for (char& c : line)
        if (c == ':') c = ';';
    frames_since_input = 0;
    if (!fkey_silent) print_std_string("\n" + line + "\n");
    execute_command_line(line.c_str());
    if (!fkey_silent) print_text(prompt.c_str());
}

void process_function_key(int shift, int control, int index) {
    if (index < 0 || index > 11 || !fkey_table_made) return;
    const FunctionKey& f = fkey_table[index + (shift ? FKEY_SHIFT : 0) + (control ? FKEY_CONTROL : 0)];
    if (f.command) process_function_key_definition(f.command->c_str());
}

// mode 0: every defined key of the bank; mode 1: that key only.
static void print_function_defs(int bank, int key, int mode) {
    const char* format = nullptr;
    switch (bank) {
        case FKEY_PLAIN: format = "Function key F%d: %s"; break;
        case FKEY_SHIFT: format = "Function key shift-F%d: %s"; break;
        case FKEY_CONTROL: format = "Function key control-F%d: %s"; break;
        case FKEY_CONTROL_SHIFT: format = "Function key control-shift-F%d: %s"; break;
        default:
            // Banks come only from this file; another offset means the table itself is broken.
            std::fprintf(stderr, "\n\n *** Can't happen!\n");
            std::exit(102);
    }
    if (!fkey_table_made || (mode != 0 && mode != 1)) return;
    for (int k = 1; k <= 12; k++) {
        const FunctionKey& f = fkey_table[bank + k - 1];
        if (!f.defined || (mode == 1 && k != key)) continue;
        print_format(format, k, f.command ? f.command->c_str() : "");
        if (f.frozen) print_text(" (frozen)");
        print_text("\n");
    }
}

// "c" Control, "s" Shift, "cs" or "sc" both; -1 for any other word.
static int bank_of_word(const char* word) {
    if (!std::strcmp(word, "c")) return FKEY_CONTROL;
    if (!std::strcmp(word, "s")) return FKEY_SHIFT;
    if (!std::strcmp(word, "cs") || !std::strcmp(word, "sc")) return FKEY_CONTROL_SHIFT;
    return -1;
}

static bool key_in_range(int key) {
    if (key >= 1 && key <= 12) return true;
    report_format("!Abominable value %d is outside valid range from 1 to 12", key);
    return false;
}

// The function command's work: the integer values of words 1 to 3, the words and their count.
static void set_function_key(int int1, int int2, int int3, char words[][kWordSize], int count) {
    if (!graphics_enabled) return;
    if (count == 1 && !std::strncmp(words[1], "sil", 3)) {
        fkey_silent = 1;
        return;
    }
    if (!fkey_table_made) init_function_keys();
    if (count == 1 && match_abbrev(words[1], "init")) {
        init_function_keys();
        return;
    }
    if ((count == 2 || count == 3) && match_abbrev(words[1], "exec")) {
        int bank = FKEY_PLAIN, key = int2;
        if (count == 3) {
            bank = bank_of_word(words[2]);
            if (bank < 0) {
                report_message("!Unexpectedness.");
                return;
            }
            key = int3;
        }
        // The key indexes the table: one outside 1..12 is refused as a binding's key is.
        if (!key_in_range(key)) return;
        const FunctionKey& f = fkey_table[bank + key - 1];
        if (f.command) process_function_key_definition(f.command->c_str());
        return;
    }
    int bank = bank_of_word(words[1]);
    int key = int1, first = 2;
    if (bank >= 0) {
        key = int2;
        first = 3;
    } else {
        bank = FKEY_PLAIN;
    }
    if (first > count) {
        print_function_defs(bank, key, first - 1 > count ? 0 : 1);
        return;
    }
    if (!key_in_range(key)) return;
    FunctionKey& f = fkey_table[bank + key - 1];
    if (match_abbrev(words[first], "_freeze")) {
        f.frozen = 1;
        return;
    }
    if (match_abbrev(words[first], "_thaw")) {
        f.frozen = 0;
        return;
    }
    if (f.frozen) {
        print_text("can't do that! function key is frozen.\n");
        return;
    }
    if (f.defined && !f.command) report_message("!This can't happen!");
    std::string text;
    for (int i = first; i <= count; i++) {
        if (i > first) text += ' ';
        text += words[i];
    }
    // Braces stand for quotes, which the command line would otherwise take for itself.
    for (char& c : text)
        if (c == '{' || c == '}') c = '"';
    f.command = text;
    f.defined = 1;
}

static int set_function_key(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    set_function_key(ints[0], ints[1], ints[2], argv, argc);
    return 1;
}

static void clear_function_key_silence() { fkey_silent = 0; }

void register_function_key_commands() {
    register_command("func,function", set_function_key);
    join_reset_place(RESET_STEP_6, clear_function_key_silence);
}
