// Local changes of the current knot: addbead, mbead and embed circle. None of them runs the full
// knot-changed update; they raise the redraw flags.
#include "model/knot_modifications.h"

#include <cmath>
#include <cstring>

#include "construct/construction_buffer.h"
#include "core/command.h"
#include "core/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"

int start_new_component = 0;

void add_bead_to_last_component(const char* word, int count, double x, double y, double z) {
    if (count <= 2) {
        if (match_abbrev(word, "newcomp")) start_new_component = 1;
        else report_message("!Unknown option, try: newcomp | x y z");
        return;
    }
    if (count > 3) {
        report_message("!Expecting three numeric arguments");
        return;
    }
    if (!reserve_for_construction(1, 1, 0)) return;
    int b = knot.bead_count;
    set_vector(&knot.bead_positions[b], x, y, z);
    zero_vector(&knot.bead_velocities[b]);
    zero_vector(&knot.bead_forces[b]);
    knot.bead_masses[b] = 1.0;
    if (start_new_component || knot.component_count == 0) {
        start_new_component = 0;
        // A new component starts open and unnamed, whatever record last used this slot.
        ComponentRecord& r = knot.component_table[knot.component_count++];
        r.first_bead = b;
        r.closed = 0;
        r.attributes = 0;
        r.int_word = 0;
        r.name[0] = '\0';
    }
    int c = knot.component_count - 1;
    knot.component_table[c].last_bead = b;
    knot.bead_count++;
    rebuild_component_links(c);
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
    params.locdirty = 1;
    params.dirty = 1;
}

static int addbead_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    if (argc == 3) {
        for (int k = 0; k < 3; k++) {
            if (types[k] == ARG_TEXT) {
                report_message("!Expecting three numeric arguments");
                return 1;
            }
        }
    }
    add_bead_to_last_component(argc >= 1 ? argv[1] : "", argc, doubles[0], doubles[1], doubles[2]);
    return 1;
}

static void print_mbead_usage() {
    print_text("Usage:\n");
    print_text("  mbead BEAD           -- to query location\n");
    print_text("  mbead BEAD to X Y Z  -- absolute move\n");
    print_text("  mbead BEAD DX DY DZ  -- relative move\n");
}

static int mbead_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    if (argc == 0) {
        print_mbead_usage();
        return 1;
    }
    int b = ints[0];
    if (b < 0 || b >= knot.bead_count) {
        report_formatted_int("!bad value (%d) for bead number (move_bead)", b);
        return 1;
    }
    Vec3& p = knot.bead_positions[b];
    if (argc == 1) {
        print_format("bead %d at %f %f %f\n", b, p.x, p.y, p.z);
        return 1;
    }
    save_undo_state();
    if (argc == 5 && std::strcmp(argv[2], "to") == 0) {
        set_vector(&p, doubles[2], doubles[3], doubles[4]);
    } else if (argc == 4) {
        add_to_vector(&p, doubles[1], doubles[2], doubles[3]);
    } else {
        print_mbead_usage();
        return 1;
    }
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

static int embed_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    if (knot.bead_count < 1) return 1;
    const char* w1 = argc >= 1 ? argv[1] : "";
    if (std::strcmp(w1, "circle") == 0) {
        double radius = argc < 2 ? 10.0 : doubles[1];
        int n = knot.bead_count;
        for (int k = 0; k < n; k++) {
            double angle = 2 * M_PI * k / n;
            set_vector(&knot.bead_positions[k], radius * std::cos(angle), radius * std::sin(angle), 0.0);
        }
    } else if (std::strcmp(w1, "clk") == 0) {
        report_message("!embed clk is not available in this build");
        return 1;
    } else {
        report_message("!unknown option, choose from: circle [radius]    clk");
        return 1;
    }
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

void register_knot_modification_commands() {
    register_command("addbead", addbead_command);
    register_command("mbead", mbead_command);
    register_command("embed", embed_command);
}
