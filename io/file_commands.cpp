// The one registrar of the file module's command words, and its retired commands (oload, osave,
// nload).
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "io/knot_info.h"
#include "io/load_save.h"
#include "model/component_naming.h"

static int oload_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    report_message("!command has been removed");
    return 1;
}

static int osave_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    return write_raw_dump(argc >= 1 ? argv[1] : "", argc);
}

// "nload new" restarts the picture letters; otherwise the table-name label is set from the
// numbers and the view goes to a PostScript picture named by the next letter.
static int nload_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc >= 1 && match_abbrev(argv[1], "new")) {
        picture_letter = 'a';
        return 1;
    }
    report_message("!command has been removed");
    if (!knot_info_services.write_postscript) return 1;
    // The numbers first: running twfix refills the argument record the handler was given.
    const int a = ints[0], b = ints[1], c = ints[2];
    execute_command_line("twfix");
    set_table_name(a, b, c, argc);
    const std::string name(1, picture_letter);
    if (knot_info_services.write_postscript(name.c_str())) picture_letter++;
    return 1;
}

void register_file_commands() {
    register_save_commands();
    register_load_commands();
    register_command("nload", nload_command);
    register_command("oload", oload_command);
    register_command("osave", osave_command);
    register_command("coords", coords_command);
    register_command("cominf", cominf_command);
    register_component_naming_commands();
    register_command("info,information", info_command);
    register_command("getnews,getnewsud", getnews_command);
    register_command("ca", ca_command);
}
