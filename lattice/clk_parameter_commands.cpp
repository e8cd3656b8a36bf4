// The lattice command's parameter and read-out sub-commands: z, q, move probabilities, the
// pair-energy parameters, jitter, edge limits, freezing, and the engine's summaries and counts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/data_record.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/switches.h"
#include "core/view_requests.h"
#include "dynamics/relax.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_subcommand.h"
#include "lattice/clk_engine.h"
#include "lattice/clk_variants.h"
#include "lattice/fugacity_table.h"
#include "lattice/lattice_sites.h"
#include "model/knot_arrays.h"

namespace {

using Args = ClkSubArgs;

void print_pair_energy_parameters() { print_format("%s\n", print_scaling_parameters().c_str()); }

}  // namespace

// z V, z cV (relative to the critical value 0.2134), z V C for one component; without V the
// probabilities are recomputed from the current z.
static int sub_z(const Args& a) {
    if (a.argc < 2) {
        if (params.verbose) print_format("z = %.12f\n", clk_z);
        clk_z_changed();
        return 1;
    }
    // "cD" is the critical fugacity plus D ("c" alone the critical one). A fugacity is a weight: one
    // that is not a finite number (c+nan, c+inf, c1e400) or is negative would stop the chain or make
    // its probabilities nonsense.
    const char* w = a.word(2);
    // Starting from NaN lets one test below catch everything: a word that matches none of the
    // forms leaves z as NaN, which isfinite rejects together with infinities and negative values.
    double z = NAN;
    if (w[0] == 'c' && w[1] == '\0') {
        z = kClkCriticalZ;
    } else if (w[0] == 'c') {
        // The step must use up the whole rest of the word. With the critical value 0.2134,
        // "c+0.01" gives 0.2234, "c-0.3" gives -0.0866 and is refused by the range test, and
        // "c0.1x" stops at the x and leaves z as NaN.
        char* end = nullptr;
        double step = std::strtod(w + 1, &end);
        if (end != w + 1 && *end == '\0') z = kClkCriticalZ + step;
    } else if (a.types[1] != ARG_TEXT) {
        // The types array counts from 0 while word, n and d count from 1, so types[1] belongs to
        // word 2. A word typed as text skips the conversion and ends up in the error report.
        z = a.d(2);
    }
    if (!(std::isfinite(z) && z >= 0)) {
        report_format("!bad fugacity `%s' (a number from 0 up, or c and a step from the critical one): z stays %.12f",
                      w, clk_z);
        return 1;
    }
    // Reached only with an accepted value, so a refused one changes nothing. The global z is
    // replaced even when a component is named; the third word only chooses which probabilities are
    // recomputed.
    clk_z = z;
    init_q_probs();
    if (a.argc >= 3) {
        clk_z_changed_for(0, a.n(3));
    } else {
        clk_z_changed();
    }
    return 1;
}

// With a value, q is stored before init_q_probs, which takes no arguments and so has to find the
// new value in the global. Without one, q is only printed.
static int sub_q(const Args& a) {
    if (a.argc >= 2) {
        clk_q = a.d(2);
        init_q_probs();
    } else {
        print_format("q = %f\n", clk_q);
    }
    return 1;
}

// Takes p(-2), p(0) and p(+2) in that order, with an optional component number. The sub-command
// itself counts in argc, so three values mean argc 4; with fewer, nothing happens and nothing is
// printed.
static int sub_prob(const Args& a) {
    if (a.argc < 4) return 1;
    clk_p_minus2 = a.d(2);
    clk_p_zero = a.d(3);
    clk_p_plus2 = a.d(4);
    // The quiet flag is raised only around the update and lowered below. An early return added in
    // between would leave it set for later updates.
    clk_probabilities_quiet = 1;
    if (a.argc >= 5) {
        clk_set_move_probabilities(clk_engine, 0, 0, a.n(5));
    } else {
        clk_apply_probabilities();
    }
    clk_probabilities_quiet = 0;
    request_controls_refresh();
    return 1;
}

// Serves both freeze and thaw: word 1 is the sub-command as typed, and its first letter settles
// the direction. A message appears only when the engine call returns 1.
static int sub_freeze_thaw(const Args& a) {
    const int freeze = a.word(1)[0] == 'f';
    if (!clk_engine || a.argc < 2) return 1;
    if (clk_freeze_thaw_component(clk_engine, a.n(2), freeze) == 1)
        print_format(freeze ? "Component #%d frozen\n" : "Component #%d thawed\n", a.n(2));
    return 1;
}

// The usage test comes before the engine test, so a wrong word count is reported even with nothing
// loaded. Negative results say which point has no edge starting there, -1 the first and -2 the
// second; 1000000000 is shown as inf, and other results are printed as the distance.
static int sub_distance(const Args& a) {
    if (a.argc != 7) {
        report_message("!requires six coordinate values");
        return 1;
    }
    if (clk_engine_guard()) return 1;
    IVec3 p{a.n(2), a.n(3), a.n(4)}, q{a.n(5), a.n(6), a.n(7)};
    int r = clk_point_arc_distance(clk_engine, p, q);
    if (r == -1) {
        report_format("!no edge starting at (%d, %d, %d)", p.x, p.y, p.z);
    } else if (r == -2) {
        report_format("!no edge starting at (%d, %d, %d)", q.x, q.y, q.z);
    } else if (r == 1000000000) {
        print_text("inf\n");
    } else {
        print_format("%d\n", r);
    }
    return 1;
}

// More than a read-out: when the check passes, the fill sub-command is run through the command
// interpreter as well.
static int sub_check(const Args&) {
    if (clk_engine_guard()) return 1;
    if (clk_check_lattice(clk_engine)) {
        print_text("lattice checks out\n");
        execute_command_line("bfacf fill");
    } else {
        print_text("oh oh\n");
    }
    return 1;
}

// Three values set A, kappa and nu together, while a name and a value, as in "epar kappa 0.5", set
// just one. An unknown name or another word count gets the usage message. The current parameters
// are printed in every case, so the bare command serves as a query.
static int sub_epar(const Args& a) {
    if (a.argc == 4) {
        clk_set_pair_energy_a(a.d(2));
        clk_set_pair_energy_kappa(a.d(3));
        clk_set_pair_energy_nu(a.d(4));
    } else if (a.argc == 3 && match_abbrev(a.word(2), "A")) {
        clk_set_pair_energy_a(a.d(3));
    } else if (a.argc == 3 && match_abbrev(a.word(2), "kappa")) {
        clk_set_pair_energy_kappa(a.d(3));
    } else if (a.argc == 3 && match_abbrev(a.word(2), "nu")) {
        clk_set_pair_energy_nu(a.d(3));
    } else if (a.argc != 1) {
        report_message("!incorrect usage of command");
    }
    print_pair_energy_parameters();
    return 1;
}

static int sub_info(const Args&) {
    if (clk_engine_guard()) return 1;
    const ClkEngine* e = clk_engine;
    std::string count = format_memory_size(static_cast<double>(e->attempted));
    print_format("number of filled lattice sites is %d, lattice offset is (%d, %d, %d), %s iterations (%ld)\n",
                 clk_count_occupied_sites(e), e->offset.x, e->offset.y, e->offset.z, count.c_str(),
                 static_cast<long>(e->attempted));
    for (const ClkComponent* c = e->first_component; c; c = c->next)
        print_format("comp #%d: %d edges, min %d max %d\n", c->index, c->edge_count, c->min_edges, c->max_edges);
    return 1;
}

static int sub_statistics(const Args&) {
    if (clk_engine_guard()) return 1;
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    clk_classify_edges(clk_engine, &c1, &c2, &c3, &c4);
    double t = c1 + c2 + c3 + c4;
    // With no classified edges the divisor becomes 1, so the line shows 0.0% four times instead of
    // dividing zero by zero.
    if (t <= 0) t = 1;
    print_format("case 1: %d (%.1f%%), case 2: %d (%.1f%%), case 3: %d (%.1f%%), case 4: %d (%.1f%%)\n", c1,
                 100.0 * c1 / t, c2, 100.0 * c2 / t, c3, 100.0 * c3 / t, c4, 100.0 * c4 / t);
    return 1;
}

static int sub_jitter(const Args& a) {
    if (a.argc >= 2) clk_settings.jitter = a.d(2);
    print_format("jitter set to %f\n", clk_settings.jitter);
    return 1;
}

// Limits one component when a number follows the two bounds, otherwise all of them, which the
// engine call is told by index -1. Without an engine only the defaults change.
static int sub_nedges(const Args& a) {
    if (a.argc < 3) return 1;
    int lo = a.n(2), hi = a.n(3);
    if (a.argc >= 4) {
        if (clk_engine) clk_set_edge_limits(clk_engine, lo, hi, a.n(4));
        print_format("limiting component #%d", a.n(4));
    } else {
        if (clk_engine) clk_set_edge_limits(clk_engine, lo, hi, -1);
        print_text("limiting all components");
    }
    print_format(" to %d <= nedges <= %d\n", lo, hi);
    // The bounds also become the defaults for components made later, even when the command named a
    // single component.
    clk_default_min_edges = lo;
    clk_default_max_edges = hi;
    return 1;
}

static int sub_ereport(const Args&) {
    std::string text = clk_pair_energy_report(clk_engine);
    if (!text.empty()) print_text(text.c_str());
    return 1;
}

static int sub_hash(const Args& a) {
    if (!match_abbrev(a.word(2), "info") || a.argc < 2) return 1;
    // Sizes are powers of two, so the mask is the size less one and selects the low n bits: n = 4
    // gives 16 and 15, n = 22 gives 4194304 and 4194303. No engine state is read.
    for (int n = 4; n <= 22; n++) print_format("hashsize(%d)=%d, hashmask(%d)=%d\n", n, 1 << n, n, (1 << n) - 1);
    return 1;
}

// In a closed ring every straight run ends at one corner, so the corner count is also the number
// of sticks: a unit square has 4 of each.
static int sub_nsticks(const Args&) {
    print_format("%d\n", clk_engine ? clk_count_corners(clk_engine) : 0);
    return 1;
}

// Steps per stick: edges over direction changes (infinite for a chain that never turns).
static int sub_stos(const Args&) {
    double v = 0;
    // Both counts are converted first, so the quotient keeps its fraction and a corner count of
    // zero gives infinity instead of an integer division by zero. A 2 by 1 rectangle has 6 edges
    // and 4 corners, hence 1.5.
    if (clk_engine) v = static_cast<double>(clk_engine->edge_count) / static_cast<double>(clk_count_corners(clk_engine));
    print_format("%f\n", v);
    return 1;
}

// Box use: 100 edges over B = dx + dy + dz + 2 (dx dy + dy dz + dz dx) + 3 dx dy dz, the number of
// lattice edges inside the knot's bounding box.
static int sub_vtos(const Args&) {
    double v = 0;
    if (clk_engine) {
        int dx, dy, dz;
        clk_knot_extent(&dx, &dy, &dz, clk_engine);
        // For a unit square dx = dy = 1 and dz = 0, so b = 2 + 2 = 4 and its 4 edges give 100. The
        // products are formed in double, so large extents cannot overflow an int.
        double b = dx + dy + dz + 2.0 * (static_cast<double>(dx) * dy + static_cast<double>(dy) * dz +
                                         static_cast<double>(dz) * dx) + 3.0 * dx * dy * dz;
        v = b > 0 ? 100.0 * clk_engine->edge_count / b : 0;
    }
    print_format("%f\n", v);
    return 1;
}

// Handles moves and entropy, told apart by the first letter typed: moves prints the -2, 0 and +2
// counts and their total, entropy the total alone. With data recording on, both store the total
// under T and the three counts under B, keyed by -2, 0 and 2.
static int sub_moves(const Args& a) {
    if (clk_engine_guard()) return 1;
    int m2 = 0, m0 = 0, p2 = 0;
    clk_move_census(clk_engine, &m2, &m0, &p2);
    int t = m2 + m0 + p2;
    if (a.word(1)[0] == 'm') {
        print_format("%d %d %d %d\n", m2, m0, p2, t);
    } else {
        print_format("%d\n", t);
    }
    if (data_recording_on) {
        data_set_int_field('T', t);
        data_set_int_field_by_kind('B', m2, -2);
        data_set_int_field_by_kind('B', m0, 0);
        data_set_int_field_by_kind('B', p2, 2);
    }
    return 1;
}

static int sub_recentre(const Args&) {
    if (clk_engine) clk_recentre(clk_engine);
    params.dirty = 1;
    return 1;
}

static int sub_minedges(const Args& a) {
    if (clk_engine_guard()) return 1;
    if (a.argc < 3) return 1;
    ClkComponent* c = clk_component_at(clk_engine, a.n(2));
    // The stored minimum is the given number plus 2: "minedges 0 10" makes info show min 12 for
    // component 0. The nedges sub-command passes its bounds on without this addition.
    if (c) c->min_edges = a.n(3) + 2;
    return 1;
}

// Derives z from the pair-energy parameters: x = -A exp(-K) - NU goes into a cubic, and z is exp
// of minus its value. With A = 0 and the default NU of -0.26, x is 0.26, the cubic gives about
// 1.598 and z is about 0.2023.
static int sub_mfunction(const Args& a) {
    if (a.argc < 3) return 1;
    double A = a.d(2), K = a.d(3), NU = a.argc >= 4 ? a.d(4) : -0.26;
    double x = -A * std::exp(-K) - NU;
    clk_z = std::exp(-(-439.047 * x * x * x + 342.092 * x * x - 88.442 * x + 9.184));
    clk_set_pair_energy_nu(NU);
    clk_set_pair_energy_a(A);
    clk_set_pair_energy_kappa(K);
    char line[64];
    // Going through the z sub-command rebuilds the q table and the move probabilities. It also
    // reads z back from the text, so the value that stays is the one rounded to six decimals.
    std::snprintf(line, sizeof line, "bfacf z %f", clk_z);
    execute_command_line(line);
    return 1;
}

// efreeze BEAD (its position rounded half away from zero) or efreeze X Y Z.
static int sub_efreeze(const Args& a) {
    if (a.argc < 2) return 1;
    IVec3 p;
    if (a.argc == 2) {
        int b = a.n(2);
        // The bead number is used as an array index just below, so it has to be tested against the
        // bead count first.
        if (b < 0 || b >= knot.bead_count) {
            report_format("!hilarious choice of `%d' for bead number, ignoring", b);
            return 1;
        }
        const Vec3& v = knot.bead_positions[b];
        p = IVec3{static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                  static_cast<int>(std::lround(v.z))};
    } else {
        p = IVec3{a.n(2), a.n(3), a.n(4)};
    }
    // The freeze call gets a pointer to p and could change it, so the message uses this copy of
    // the point asked for. A missing engine gives the same message, and the short circuit keeps
    // the call from being made with a null engine.
    IVec3 asked = p;
    if (!clk_engine || clk_freeze_edge_at(clk_engine, &p) == 0)
        report_format("!no edge found starting at (%d, %d, %d)", asked.x, asked.y, asked.z);
    return 1;
}

// The on/off options: the word after the sub-command, as set_int_on_off_option reads it.
static int option(const Args& a, int* flag, const char* label) {
    return set_int_on_off_option(flag, a.word(2), a.n(2), a.argc, label);
}

static int sub_centre(const Args& a) {
    // The option reader writes through an int pointer but the setting is a byte, so the value
    // passes through a local. It starts from the current setting, which therefore survives if the
    // reader leaves it alone, and is stored back as 0 or 1.
    int v = clk_settings.auto_centring;
    option(a, &v, "auto-centering");
    clk_settings.auto_centring = static_cast<unsigned char>(v != 0);
    return 1;
}

static int sub_equilateral(const Args& a) {
    int v = clk_settings.equilateral;
    option(a, &v, "equilateral");
    clk_settings.equilateral = static_cast<unsigned char>(v != 0);
    return 1;
}

static int sub_energy(const Args& a) {
    option(a, &clk_settings.energy_filtering, "energy filtering");
    // The engine keeps its own copy of this switch, so a change has to be written there too or the
    // loaded engine would keep the old state.
    if (clk_engine) clk_engine->energy_filter = static_cast<unsigned char>(clk_settings.energy_filtering != 0);
    if (clk_settings.energy_filtering) print_pair_energy_parameters();
    return 1;
}

static int sub_canload(const Args&) {
    print_text(position_is_safe() ? "true\n" : "false\n");
    return 1;
}

// Handlers registered under two names with different behaviour, sub_freeze_thaw and sub_moves,
// look at the first letter of the typed word. A new alias for either must therefore begin with the
// letter of the behaviour it should have.
void register_clk_parameter_commands() {
    CLK_SUBCOMMAND("z", sub_z);
    CLK_SUBCOMMAND("q", sub_q);
    CLK_SUBCOMMAND("prob", sub_prob);
    CLK_SUBCOMMAND("freeze", sub_freeze_thaw);
    CLK_SUBCOMMAND("thaw", sub_freeze_thaw);
    CLK_SUBCOMMAND("distance", sub_distance);
    CLK_SUBCOMMAND("check", sub_check);
    CLK_SUBCOMMAND("epar", sub_epar);
    CLK_SUBCOMMAND("info", sub_info);
    CLK_SUBCOMMAND("statistics", sub_statistics);
    CLK_SUBCOMMAND("jitter", sub_jitter);
    CLK_SUBCOMMAND("nedges", sub_nedges);
    CLK_SUBCOMMAND("ereport", sub_ereport);
    CLK_SUBCOMMAND("hash", sub_hash);
    CLK_SUBCOMMAND("nsticks", sub_nsticks);
    CLK_SUBCOMMAND("stos", sub_stos);
    CLK_SUBCOMMAND("vtos", sub_vtos);
    CLK_SUBCOMMAND("moves", sub_moves);
    CLK_SUBCOMMAND("entropy", sub_moves);
    CLK_SUBCOMMAND("recentre", sub_recentre);
    CLK_SUBCOMMAND("minedges", sub_minedges);
    CLK_SUBCOMMAND("mfunction", sub_mfunction);
    CLK_SUBCOMMAND("efreeze", sub_efreeze);
    CLK_SUBCOMMAND("centre", sub_centre);
    CLK_SUBCOMMAND("center", sub_centre);
    CLK_SUBCOMMAND("equilateral", sub_equilateral);
    CLK_SUBCOMMAND("energy", sub_energy);
    CLK_SUBCOMMAND("canload", sub_canload);
}
