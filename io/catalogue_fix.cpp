// The cat fix tool: chooses mirror, swap and reverse operations for a table knot, reloads it with
// them applied, and writes the chosen set as a bit mask to op/NNN.txt. Owns only its three values.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/safe_file.h"
#include "io/catalogue_fix.h"

namespace {

int cat_fix_operations = 0;
int cat_fix_knot_number = 0;
std::string cat_fix_line;

// The operations in the order they are applied: bit k is word kWords[k].
const char kWords[] = "xyzs01";
const char* const kOperationText[6] = {";refl x", ";refl y", ";refl z", ";swap 0 1", ";revbeads 0", ";revbeads 1"};

}  // namespace

static void write_cat_fix_file() {
    if (cat_fix_knot_number == 0) {
        print_text("nothing to do\n");
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "op/%03d.txt", cat_fix_knot_number);
    FILE* f = open_output_path(name, false, false);
    if (!f) {
        report_message("!couldn't open file for write");
        return;
    }
    std::fprintf(f, "%d\n", cat_fix_operations);
    if (std::fclose(f) != 0) return;
    print_format("%d written to file %s\n", cat_fix_operations, name);
}

// One step: a one-character operation word (x y z s 0 1) toggles it, "n" chooses knot `number`
// and clears the operations, "r" clears them, "w" writes the op file; the knot is then reloaded.
static void cat_fix(const char* word, int number) {
    const char* bit = std::strlen(word) == 1 ? std::strchr(kWords, word[0]) : nullptr;
    if (bit) {
        cat_fix_operations ^= 1 << (bit - kWords);
    } else if (!std::strcmp(word, "n")) {
        cat_fix_operations = 0;
        cat_fix_knot_number = number;
    } else if (!std::strcmp(word, "r")) {
        cat_fix_operations = 0;
    } else if (!std::strcmp(word, "w")) {
        write_cat_fix_file();
        return;
    } else {
        report_formatted_string("!unknown option `%s'", word);
        return;
    }
    print_format("operations = %d\n", cat_fix_operations);
    if (cat_fix_knot_number == 0) {
        print_text("nothing to do\n");
        return;
    }
    std::string line = "knot number " + std::to_string(cat_fix_knot_number);
    for (int k = 0; k < 6; k++)
        if (cat_fix_operations & (1 << k)) line += kOperationText[k];
    line += ";fitto 11";
    print_std_string(line + "\n");
    cat_fix_line = line;
    execute_command_line(line.c_str());
}

namespace {

int cat_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    const char* option = argument_word(argv, 1, argc);
    if (!match_abbrev(option, "fix")) {
        report_formatted_string("!unknown option `%s'", option);
        return 1;
    }
    cat_fix(argument_word(argv, 2, argc), ints[2]);
    return 1;
}

}  // namespace

void register_cat_command() { register_command("cat", cat_command); }
