// The liz command: the extended Gauss code of the current knot's beads through the crossing-code
// builder, printed and, with a file name, written to that file.
#include <string>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "invariants/code_builder.h"
#include "model/knot_arrays.h"

static int liz_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    code_builder_clear();
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            const Vec3& p = knot.bead_positions[b];
            code_builder_add_point(p.x, p.y, p.z);
        }
        code_builder_end_component();
    }
    std::string code = code_builder_code();
    print_std_string(code + "\n");
    if (argc >= 1) {
        FILE* f = nullptr;
        if (open_file_on_search_path(argv[1], "w", &f)) {
            std::fprintf(f, "%s\n", code.c_str());
            std::fclose(f);
        }
    }
    return 1;
}

void register_liz_commands() { register_command("liz", liz_command); }
