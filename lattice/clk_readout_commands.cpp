// The lattice command's read-outs that leave the engine: half-space freezing of the shown knot, z
// from the fugacity table for the knot type last loaded, the edge file, the engine's CUBE records
// in the open sequence file, the plotted quantity and the edge dump on standard output.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "io/knot_sequence.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_subcommand.h"
#include "lattice/clk_obstacles.h"
#include "lattice/clk_service_hooks.h"
#include "lattice/cube_sections.h"
#include "lattice/fugacity_table.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

namespace {

using Args = ClkSubArgs;

// The knot type of a file name: its last path part without the extension and without the trailing
// "*" that asks for the mirror image ("knots/3_1.qx" -> "3_1", "5_2*" -> "5_2").
std::string knot_type_of_file(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (!base.empty() && base.back() == '*') base.pop_back();
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

}  // namespace

// mar11, sfreeze: every segment of the shown knot with both ends in x <= -0.5 freezes its edge.
static int sub_half_space_freeze(const Args&) {
    for_each_segment([](int b, int) {
        if (knot.bead_positions[b].x <= -0.5 && knot.bead_positions[knot.next_bead[b]].x <= -0.5) {
            char line[48];
            std::snprintf(line, sizeof line, "clk efreeze %d", b);
            if (params.verbose) print_format("%s\n", line);
            execute_command_line(line);
        }
    });
    return 1;
}

// zlen N: z for the type of the knot last loaded by name (the loader's record of it) at length N.
static int sub_zlen(const Args& a) {
    const std::string file = last_loaded_file;
    if (file.empty() || file == "/dev/null") {
        report_message("!no last knot loaded");
        return 1;
    }
    const std::string type = knot_type_of_file(file);
    const int length = a.n(2);
    print_format("trying to find a z-value for %s at length %d... ", type.c_str(), length);
    double z = 0;
    if (clk_lookup_z(length, type.c_str(), &z)) {
        print_format("found it!\nsetting z to %.12f\n", z);
        clk_z = z;
        init_q_probs();
        clk_z_changed();
    } else {
        print_text("couldn't do it!!\n");
        print_format("this knot has known z-values for the lengths: %s\n", clk_known_z_lengths(type.c_str()).c_str());
    }
    return 1;
}

static int sub_qxinfo(const Args& a) {
    if (clk_engine_guard()) return 1;
    const char* file = a.word(2);
    if (a.argc < 2 || !*file) {
        report_message("!needs a filename");
        return 1;
    }
    if (secure_mode) {
        report_formatted_string("!secure mode: not writing to `%s'", file);
        return 1;
    }
    if (!clk_service_hooks.write_edge_csv) {
        report_message("!bfacf qxinfo is not available in this build");
        return 1;
    }
    if (clk_service_hooks.write_edge_csv(clk_engine, file))
        print_format("detailed knot path information written to file `%s'\n", file);
    else
        report_formatted_string("!couldn't write to file `%s'", file);
    return 1;
}

// write: the engine's components as CUBE records appended to the open write sequence, which the
// shared opener opened (so never in secure mode); a knot file's command line may not add to it.
static int sub_write(const Args&) {
    if (clk_engine_guard()) return 1;
    FILE* f = write_sequence_stream();
    if (!f) {
        report_message("!no sequence open for writing");
        return 1;
    }
    if (secure_mode) {
        report_message("!secure mode: not writing to the sequence file");
        return 1;
    }
    if (!write_engine_cube_components(f, clk_engine))
        report_message("!bad increment seen!  this file format is for cubic lattice knots only");
    else if (std::fflush(f) != 0)
        report_message("!error writing the sequence file");
    return 1;
}

static int sub_plot(const Args& a) {
    if (!graphics_enabled) return 1;
    if (a.argc >= 2) {
        const char* w = a.word(2);
        int q = 0;
        if (match_abbrev_nocase(w, "length")) q = 2;
        else if (match_abbrev_nocase(w, "swrithe")) q = 16;
        else if (match_abbrev_nocase(w, "acn")) q = 8;
        else if (match_abbrev_nocase(w, "rog")) q = 4;
        else if (match_abbrev_nocase(w, "nothing")) q = 1;
        else if (match_abbrev_nocase(w, "entropy")) q = 32;
        if (!q) {
            report_formatted_string("!unknown option `%s', choose from:  nothing  length  rog  swrithe  acn  entropy\n"
                                    "     or use the radio button on the control panel",
                                    w);
            return 1;
        }
        clk_settings.plot_quantity = q;
    }
    select_clk_plot_quantity();
    return 1;
}

// The edges on standard output, past the program's output routine: "pool:id: x y z" (lattice
// coordinates) from each component's first edge.
static int sub_test(const Args&) {
    if (!clk_engine) {
        report_message("!nuthin' to test!");
        return 1;
    }
    bool first = true;
    for (const ClkComponent* c = clk_engine->first_component; c; c = c->next) {
        if (!first) std::fputs("\n\n", stdout);
        first = false;
        std::fputs("\n\n\n", stdout);
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count && e; i++, e = e->next)
            std::printf("%d:%d: %d %d %d\n", e->pool_index, e->id, e->start.x, e->start.y, e->start.z);
    }
    std::fflush(stdout);
    return 1;
}

void register_clk_readout_commands() {
    CLK_SUBCOMMAND("mar11", sub_half_space_freeze);
    CLK_SUBCOMMAND("sfreeze", sub_half_space_freeze);
    CLK_SUBCOMMAND("zlen", sub_zlen);
    CLK_SUBCOMMAND("qxinfo", sub_qxinfo);
    CLK_SUBCOMMAND("write", sub_write);
    CLK_SUBCOMMAND("plot", sub_plot);
    CLK_SUBCOMMAND("test", sub_test);
}
