// The save and load commands for knots kept in memory: "save |NAME" stores the current knot,
// "load |NAME" puts it back and "load comb |NAME" adds its components. Knot files on disk come
// with the knot file reader and writer, whose commands take these names over.
#include <cstring>

#include "core/command.h"
#include "core/knot_memory.h"
#include "core/output.h"
#include "model/knot_arrays.h"

static bool memory_name(const char* word) { return word[0] == '|' && word[1] != '\0'; }

static int save_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc >= 1 && memory_name(argv[1])) {
        save_knot_to_memory(argv[1] + 1);
        return 1;
    }
    report_message("!only knots kept in memory (save |NAME) can be saved in this build");
    return 1;
}

static int load_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    int combine = argc >= 2 && match_abbrev(argv[1], "combine");
    const char* name = argc >= 1 ? argv[combine ? 2 : 1] : "";
    if (!memory_name(name)) {
        report_message("!only knots kept in memory (load |NAME) can be loaded in this build");
        return 1;
    }
    if (memo_entry_exists(name + 1)) save_undo_state();
    if (load_knot_from_memory(name + 1, combine, 1, 0)) knot_changed();
    return 1;
}

void register_memory_load_save_commands() {
    register_command("save", save_command);
    register_command("load", load_command);
}
