// The liz command: the extended Gauss code of the current knot, printed and, with a file name,
// written there; the crossing-code builder does the work.
#include "invariants/crossing_code_command.h"

#include <cstdio>
#include <string>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "invariants/crossing_code_builder.h"
#include "model/knot_arrays.h"

static int liz_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    crossing_code_begin();
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            const Vec3& p = knot.bead_positions[b];
            crossing_code_add_point(p.x, p.y, p.z);
        }
        crossing_code_end_component();
    }
    std::string code;
    if (!crossing_code_result(code)) {
        report_message("!crossing codes are not available in this build");
        return 1;
    }
    print_std_string(code + "\n");
    if (argc >= 1) {
        FILE* file = nullptr;
        if (!open_file_on_search_path(argv[1], "w", &file) || !file) return 1; // it has complained
        std::fprintf(file, "%s\n", code.c_str());
        std::fclose(file);
    }
    return 1;
}

void register_crossing_code_command() { register_command("liz", liz_command); }
