// The conway command: converts a Conway notation into the tangle calculator's string and runs it,
// or sets the suffix that selects among template files (a part of a file name: closed in the
// closed world).
#include "core/command.h"
#include "core/output.h"
#include "invariants/conway_notation.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_command.h"

// The notation is one word; a basic polyhedron in it becomes the polyhedron's letter, which the
// calculator serves through the template of that letter.
static void tangle_from_conway_notation(char* word1, const char* word2, int argc) {
    if (word1[0] && match_abbrev(word1, "template")) {
        template_name_suffix = word2;
        print_format("template name suffix set to `%s'\n", template_name_suffix.c_str());
        return;
    }
    if (argc < 1) {
        report_message("needs the Conway notation");
        return;
    }
    std::optional<std::string> calculator_string = conway_to_tangle_string(word1);
    if (!calculator_string) return;
    print_std_string("tangle " + *calculator_string + "\n");
    run_tangle_calc_string(calculator_string->c_str());
}

static int conway_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    tangle_from_conway_notation(argv[1], argument_word(argv, 2, argc), argc);
    return 1;
}

void register_conway_commands() { register_command("conway", conway_command, open_except("template")); }
