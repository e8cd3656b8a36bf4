// Owns the lattice command (clk, bfacf): the ordered sub-command table, the shared settings, the
// engine's life cycle (init, size, load, combine, copy) and running (step, tstep, astep,
// runtolength, run, stop). Sub-commands of the later lattice tools say they are not available.
#include "lattice/clk_command.h"
#include "lattice/clk_subcommand.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "core/interrupt_check.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/timespec.h"
#include "core/view_requests.h"
#include "invariants/measures.h"
#include "io/load_save.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_news.h"
#include "lattice/clk_value_plot.h"
#include "lattice/clk_variants.h"
#include "lattice/lattice_loading.h"
#include "model/draw_mode.h"
#include "model/draw_mode_switch.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/knot_modifications.h"

// Turns a typed lattice command into work on one shared engine. clk_command tries the rows of
// clk_rows in order and passes the words to the first match's handler, or to one installed at run
// time when the row has none. Loading builds clk_engine from the knot in the arena; the step
// handlers then change only the engine, and clk_engine_to_knot carries the result back before
// measuring, centring and jittering. clk_settings holds what must outlast a command, such as
// method, step function, batch size and target. Some handlers work by issuing command lines
// themselves, so clk_command can be entered again from inside a handler.
static void report_simulation_method();

ClkSettings clk_settings;
// Function pointers filled in from outside. Each may be null, so the uses here test the pointer
// first and treat a missing hook as "feature off".
ClkHooks clk_hooks;

static ClkStepFunction clk_current_step_function() {
    // The step function may still be null when no init or method command has run, so plain BFACF
    // is filled in on first use and callers can call the result without a test.
    if (!clk_settings.step_function) clk_settings.step_function = bfacf_step;
    return clk_settings.step_function;
}

static void run_line(const char* line) { execute_command_line(line); }
// Checks that the command exists first, so a build without it skips the line quietly.
static void run_if_known(const char* word, const char* line) {
    if (command_exists(word)) execute_command_line(line);
}
static bool verbose() { return params.verbose != 0; }

// ---- Method ----

void init_q_probs() {
    // Without an engine there is nothing to build the table for. Choosing BFACFq before loading is
    // still possible, because sub_load builds the table once the engine exists.
    if (!clk_engine) {
        report_message("!nothing loaded (init_q_probs)");
        return;
    }
    if (clk_settings.method == CLK_METHOD_BFACFQ)
        clk_init_q_prob_table(clk_engine, kClkQTableRows, params.verbose != 0, clk_z, clk_q);
}

void set_simulation_method(int report) {
    // An unlisted method leaves the step function as it was. Two methods need data made from the
    // present chain before their first step: BFACFq its probability table and xBFACF its
    // projected-edge map. With no engine the map is left to sub_load.
    switch (clk_settings.method) {
    case CLK_METHOD_BFACF: clk_settings.step_function = bfacf_step; break;
    case CLK_METHOD_KJC: clk_settings.step_function = kjc_step; break;
    case CLK_METHOD_MOVE0: clk_settings.step_function = move0_step; break;
    case CLK_METHOD_BFACFQ:
        clk_settings.step_function = bfacfq_step;
        init_q_probs();
        break;
    case CLK_METHOD_XBFACF:
        clk_settings.step_function = xbfacf_step;
        if (clk_engine) clk_build_edge_map(clk_engine);
        break;
    case CLK_METHOD_PIVOT:
        clk_settings.step_function = pivot_step;
        report_message("!pivot algorithm is not fully implemented in this version of Quixoran\n"
                       "     consider updating to a newer version when one becomes available");
        break;
    default: break;
    }
    if (report) report_simulation_method();
}

// Null for a method not listed; the caller must test before printing.
static const char* method_name(int method) {
    switch (method) {
    case CLK_METHOD_BFACF: return "BFACF";
    case CLK_METHOD_KJC: return "KJC";
    case CLK_METHOD_MOVE0: return "move 0 only";
    case CLK_METHOD_BFACFQ: return "BFACFq";
    case CLK_METHOD_XBFACF: return "BFACFx";
    case CLK_METHOD_PIVOT: return "pivot";
    default: return nullptr;
    }
}

static void report_simulation_method() {
    const char* name = method_name(clk_settings.method);
    print_text("simulation method set to ");
    if (name) print_format("%s\n", name);
    if (clk_settings.method == CLK_METHOD_XBFACF) report_message("!method is still buggy!");
    if (clk_settings.running) {
        if (name) print_format("\n%s", name);
        print_format(" running with step size %d\n", clk_settings.step_size);
    }
}

// ---- Shared pieces ----

// Every edge start of the knot marked occupied again (obstacle changes may have cleared some).
static void mark_knot_sites(ClkEngine* engine) {
    for (int i = 0; i < engine->edge_count; i++) {
        const IVec3& p = engine->pool[i]->start;
        // Starts outside the lattice are skipped, since their index would not belong to the
        // occupancy array.
        if (clk_site_in_lattice(p)) engine->occupancy[clk_site_index(p)] = 1;
    }
}

// Must run before moves are tried: the moves consult the occupancy, and a knot site left clear
// would look free to another part of the chain. The pending flag is dropped even when no engine is
// loaded.
static void clk_refresh_if_pending() {
    if (!clk_settings.refresh_pending) return;
    if (clk_engine) {
        mark_knot_sites(clk_engine);
        clk_engine->auto_centre = 0;
    }
    params.dirty = 1;
    clk_settings.refresh_pending = 0;
}

// Goes through the command line, so whatever the top-level centre command does applies here too.
static void centre_if_auto() {
    if (clk_settings.auto_centring) run_line("centre");
}
static void jitter_if_set() {
    if (clk_settings.jitter > 0) jitter_beads(clk_settings.jitter);
}
// False when the hook is not installed, which also keeps step_batch from touching the target.
static bool search_on() { return clk_hooks.minimum_search_on && clk_hooks.minimum_search_on(); }
static void min_step_search() {
    if (search_on() && clk_hooks.min_step_search) clk_hooks.min_step_search();
}
static void min_stick_search() {
    if (search_on() && clk_hooks.min_stick_search) clk_hooks.min_stick_search();
}
static void record_length() {
    if (clk_hooks.record_length && clk_engine) clk_hooks.record_length(clk_engine->edge_count);
}

// n calls of the step function with the minimum search's bookkeeping: the shortest length seen,
// and an early end once the length is at or below the target (which then moves two below).
static void step_batch(ClkStepFunction step, int n) {
    // Read once for the whole batch; switching the search on or off takes effect with the next
    // one.
    bool search = search_on();
    for (int i = 0; i < n; i++) {
        step(clk_engine);
        // Tested after the step, so a batch of n >= 1 makes at least one attempt even when an
        // interrupt is already waiting.
        if (!long_loop_may_go_on("lattice moves")) break;
        if (!search) continue;
        int edges = clk_engine->edge_count;
        if (edges < clk_settings.minimum_length_seen) clk_settings.minimum_length_seen = edges;
        if (edges <= clk_settings.target) {
            // The new target follows the length reached, not the old target: with target 30 and 30
            // edges it becomes 28, and with only 26 edges it becomes 24. Two is the smallest
            // change of length a move can make.
            clk_settings.target = edges - 2;
            break;
        }
    }
}

// Plain BFACF moves (astep, runtolength) do not keep the projected-edge map of xBFACF.
static void rebuild_stale_edge_map() {
    if (clk_settings.method == CLK_METHOD_XBFACF && clk_engine) clk_build_edge_map(clk_engine);
}

static void print_move_count(int n) {
    if (params.verbose > 1) print_format("performing %d move%s", n, n == 1 ? "\n" : "s\n");
}

// Adds one point to the plot for the selected quantity. Any code not listed, including the 1 that
// init sets, adds nothing. The values for 4, 8 and 16 are measured on the knot and not on the
// engine, so the engine must have been copied back first.
static void plot_step_value() {
    double value = 0;
    switch (clk_settings.plot_quantity) {
    case 2: value = clk_engine->edge_count; break;
    case 4: value = first_component_rog(); break;
    case 8:
        // With jitter set, the average crossing number and writhe are those of the displaced
        // beads, not of the exact lattice polygon.
        jitter_if_set();
        value = exact_acn_and_writhe();
        break;
    case 16:
        jitter_if_set();
        value = exact_writhe();
        break;
    case 32:
    case 64:
    case 128:
        if (!clk_hooks.plot_readout) return;
        value = clk_hooks.plot_readout(clk_settings.plot_quantity);
        break;
    default: return;
    }
    plot_add_value(value);
}

// ---- Sub-commands ----

struct ClkArgs : ClkSubArgs {
    // Words count from 1 and the sub-command itself is word 1, so the first argument is k = 2 and
    // its type is types[1]. The test against argc comes first to keep the read inside the words
    // given.
    bool has_number(int k) const { return k <= argc && (types[k - 1] & (ARG_INT | ARG_REAL)); }
};

static void init_knotmode() {
    // Only odd modes (the smooth bit) are replaced: 5 becomes 18, while 2 stays 2. Mode 0, a
    // hidden knot, stays hidden here, whereas clk_apply_show_bits turns it into 18 when bit 1 is
    // set.
    if (knot_drawing_mode != 0 && (knot_drawing_mode & 1)) knot_drawing_mode = 18;
    params.dirty = 1;
}

// Show bits 8, 16 and 32 are the energy, rog and swrithe specials; bit 1 draws the knot as
// cylinders and beads (kept when another non-smooth mode is on), without it the knot is hidden.
void clk_apply_show_bits() {
    // The value 3 from init switches the three specials off and draws the knot. Bit 2 is not
    // looked at here.
    int bits = clk_settings.show_bits;
    run_if_known("special", bits & 8 ? "special +energy" : "special -energy");
    run_if_known("special", bits & 16 ? "special +rog" : "special -rog");
    run_if_known("special", bits & 32 ? "special +swrithe" : "special -swrithe");
    if (bits & 1) {
        if (knot_drawing_mode == 0 || (knot_drawing_mode & 1)) knot_drawing_mode = 18;
    } else {
        knot_drawing_mode = 0;
    }
    params.locdirty = 1;
    params.dirty = 1;
    request_view_redisplay();
}

static int sub_init(const ClkArgs& a) {
    // The one form of init that leaves the engine and the settings alone.
    if (a.argc == 2 && match_abbrev(a.word(2), "knotmode")) {
        init_knotmode();
        return 1;
    }
    // Full reset: the loaded chain is dropped along with the settings, so anything that calls
    // init, such as a change of lattice size, loses both.
    ClkSettings& s = clk_settings;
    s.jitter = 0.001;
    s.show_bits = 3;
    s.step_size = 1000;
    s.refresh_pending = s.auto_centring = 0;
    s.stop_at_target = 0;
    clk_default_min_edges = 0;
    clk_default_max_edges = 2000000000;
    s.plot_quantity = 1;
    s.running = 0;
    s.energy_filtering = 0;
    // A nap counts only when it is above zero, so a negative value means no waiting.
    s.nap = -0.1;
    if (graphics_enabled) {
        // Clears the idle command that sub_run installed, before the engine it steps is freed
        // further down.
        run_line("idle");
        clk_apply_show_bits();
    }
    s.method = CLK_METHOD_BFACF;
    s.step_function = bfacf_step;
    s.equilateral = 1;
    // Larger than any length expected, so the first chain measured by the search becomes the
    // shortest seen.
    s.best_length = s.minimum_length_seen = 2000000000;
    if (clk_hooks.reset_search) clk_hooks.reset_search();
    clk_free_engine();
    clk_z = 0.20815;
    // No chain with edges has a length of 0 or less, so with this target step_batch does not end a
    // batch early.
    s.target = s.new_target = 0;
    s.wall_position = 16008;
    s.wall_action.clear();
    // clk_z must already be set, since the probabilities are computed from it. For z = 0.20815,
    // z^2 is about 0.04333 and d about 1.12998, giving roughly 0.0383 for +2, 0.4617 for 0 and
    // 0.8850 for -2. The engine argument is null because it has just been freed; the quiet flag is
    // lowered again so that later changes are announced.
    clk_probabilities_quiet = 1;
    clk_set_move_probabilities(nullptr, 1, 1, 0);
    clk_probabilities_quiet = 0;
    if (graphics_enabled && clk_hooks.controls_shown && clk_hooks.controls_shown()) {
        clk_show_critical_value();
    }
    for (int k = 0; k < 3; k++) s.fill_offset[k] = 0;
    const double occupied[3] = {1.0, 0.8, 0.6}, empty[3] = {0.6, 0.8, 1.0};
    for (int k = 0; k < 3; k++) {
        s.occupied_colour[k] = occupied[k];
        s.empty_colour[k] = empty[k];
    }
    s.prestep_command.clear();
    return 1;
}

static void set_lattice_size(int x, int y, int z, int count) {
    // The count includes the word size itself: 1 only reports, 2 gives a cube, 4 gives three
    // separate sides. Values beyond those counted are not used.
    if (count == 3 || count > 4) {
        report_message("!bad usage, use one of:\n     bfacf size SIZE\n     bfacf size XSIZE YSIZE ZSIZE\n     bfacf size");
        return;
    }
    if (count == 2 || count == 4) {
        if (count == 2) y = z = x;
        if (x < 10 || y < 10 || z < 10) {
            report_message("!size of lattice too small in one direction");
            return;
        }
        // In doubles: three sides near the int range overflow even a 64-bit product.
        if (static_cast<double>(x) * y * z > 1000000000.0) {
            report_message("!lattice too large!");
            return;
        }
        clk_set_lattice_dimensions(x, y, z);
        // A chain placed in the old dimensions cannot be kept, so init frees it. It also resets z,
        // the method and the other settings, which must be given again after a resize.
        run_line("bfacf init");
    }
    // The size is shown at one byte per site, so 256 x 256 x 256 counts as 16777216 bytes. The
    // product is taken in doubles, as in the check above.
    std::string size = format_memory_size(static_cast<double>(clk_lattice.nx) * clk_lattice.ny * clk_lattice.nz);
    print_format("lattice size: %d %d %d (%s)\n", clk_lattice.nx, clk_lattice.ny, clk_lattice.nz, size.c_str());
}

static int sub_size(const ClkArgs& a) {
    set_lattice_size(a.n(2), a.n(3), a.n(4), a.argc);
    return 1;
}

// Recomputes from z for all components, so probabilities set by hand do not survive a load.
static void announce_probabilities() { clk_set_move_probabilities(clk_engine, 1, 1, 0); }

static int sub_load(const ClkArgs& a) {
    // The old engine goes before the new knot is read, so a load that fails leaves no engine at
    // all.
    clk_settings.target = 0;
    clk_free_engine();
    switch_smooth_tubes_to_beads();
    // Without a file name the knot already in the arena is used; sub_combine depends on this form.
    if (a.argc == 2) {
        // A name without a slash is looked up under mscl/, so "abc" becomes "mscl/abc"; one with a
        // slash is taken as given.
        std::string name = std::strchr(a.word(2), '/') ? std::string(a.word(2)) : std::string("mscl/") + a.word(2);
        if (!load_knot_file(name.c_str(), "", 1)) {
            report_formatted_string("!couldn't load from file `%s'", name.c_str());
            return 1;
        }
    }
    clk_engine = clk_load_current_knot();
    if (!clk_engine) {
        report_message("!couldn't load from arena");
        return 1;
    }
    // The map and the table are made from the engine, which is new here, and the method may have
    // been chosen before the load. Both must exist before the first step of their method.
    if (clk_settings.method == CLK_METHOD_XBFACF) clk_build_edge_map(clk_engine);
    if (clk_settings.method == CLK_METHOD_BFACFQ)
        clk_init_q_prob_table(clk_engine, kClkQTableRows, 0, clk_z, clk_q);
    clk_engine->energy_filter = clk_settings.energy_filtering != 0;
    // Copies the engine's version of the knot back, so that the arena shows the chain that will be
    // stepped; jitter and centring then act on that copy.
    clk_engine_to_knot(clk_engine);
    jitter_if_set();
    centre_if_auto();
    announce_probabilities();
    return 1;
}

static int sub_combine(const ClkArgs& a) {
    if (!clk_engine) {
        report_message("!nothing in the BFACF engine to combine");
        return 1;
    }
    if (a.argc == 2 && !load_knot_file(a.word(2), "", 1)) return 1;
    if (knot.component_count == 0) {
        report_message("!nothing in the arena to combine");
        return 1;
    }
    // The arena knot is saved first because the copy below overwrites it with the engine's chain.
    // The saved knot is then loaded beside that chain, and the pair goes back into the engine.
    save_knot_to_memory(".combo");
    unsigned char centring = clk_settings.auto_centring;
    // Centring would move the engine's chain during the copy but not the saved knot, changing how
    // the two lie relative to each other. The user's setting is put back at the end.
    clk_settings.auto_centring = 0;
    run_line("bfacf copy");
    run_line("load comb |.combo");
    run_line("bfacf load");
    clk_settings.auto_centring = centring;
    return 1;
}

static int sub_copy(const ClkArgs&) {
    clk_refresh_if_pending();
    clk_engine_to_knot(clk_engine);
    if (clk_engine) centre_if_auto();
    return 1;
}

// Without a number the batch is 1; a number below 1 asks for the step size from the settings. So
// "step" makes 1 attempt, "step 25" makes 25, and "step 0" makes 1000 after init. The idle command
// of sub_run relies on the 0 form.
static int batch_size(const ClkArgs& a) {
    if (!a.has_number(2)) return 1;
    return a.n(2) >= 1 ? a.n(2) : clk_settings.step_size;
}

static int sub_step(const ClkArgs& a) {
    if (clk_engine_guard()) return 1;
    if (!clk_settings.prestep_command.empty()) run_line(clk_settings.prestep_command.c_str());
    // The pre-step command can be any command line, including one that frees the engine, so the
    // guard above is not enough.
    if (!clk_engine) return 1;
    // Comes after the pre-step command so that obstacle changes made there are taken in before the
    // first move.
    clk_refresh_if_pending();
    min_step_search();
    int n = batch_size(a);
    print_move_count(n);
    step_batch(clk_current_step_function(), n);
    clk_engine->attempted += n;
    record_length();
    // The knot must be brought up to date before plotting, because the radius of gyration and the
    // writhe are measured on it.
    clk_engine_to_knot(clk_engine);
    plot_step_value();
    min_step_search();
    centre_if_auto();
    jitter_if_set();
    // Pauses only while running from the idle command; a step typed by hand returns at once.
    if (clk_settings.running && clk_settings.nap > 0) wait_seconds(clk_settings.nap);
    return 1;
}

// Times bare moves: the minimum search, the length record and the plot are left out, and the copy
// back to the knot happens after the clock is read.
static int sub_tstep(const ClkArgs& a) {
    if (clk_engine_guard()) return 1;
    clk_refresh_if_pending();
    int n = batch_size(a);
    ClkStepFunction step = clk_current_step_function();
    double t0 = elapsed_seconds();
    long long made = 0;
    // Plain BFACF takes the batched loop, which draws the same random numbers as single calls, so
    // the chain ends the same either way. Other methods are called one at a time with an interrupt
    // check before each.
    if (step == bfacf_step) made = bfacf_steps(clk_engine, n);
    else
        for (int i = 0; i < n && long_loop_may_go_on("lattice moves"); i++) made += step(clk_engine);
    double dt = elapsed_seconds() - t0;
    // The rate counts moves made, not attempts: 400000 made out of 1000000 tried in 2 seconds
    // prints 200000.0 per second. A zero time prints 0.0 instead of dividing by it.
    print_format("%lld moves in %s (%.1f moves per second)\n", made, format_duration(dt).c_str(),
                 dt > 0 ? made / dt : 0.0);
    clk_engine_to_knot(clk_engine);
    centre_if_auto();
    return 1;
}

// Uses the plain BFACF step whatever method is set, and the stick form of the minimum search in
// place of the step form.
static int sub_astep(const ClkArgs& a) {
    clk_refresh_if_pending();
    min_stick_search();
    if (clk_engine_guard()) return 1;
    // Unlike batch_size, a given 0 is taken literally and makes no moves.
    int n = a.has_number(2) ? a.n(2) : 1;
    print_move_count(n);
    step_batch(bfacf_step, n);
    rebuild_stale_edge_map();
    record_length();
    clk_engine_to_knot(clk_engine);
    min_stick_search();
    centre_if_auto();
    jitter_if_set();
    return 1;
}

// A length the chain cannot reach (below its minimal lattice length, outside its edge limits,
// or with every edge frozen) would loop for ever: the calls are bounded and the shortfall reported.
constexpr long long kRunToLengthCalls = 20000000;

// What makes a length plainly unreachable before any move is tried: the components' edge limits,
// or growth with no +2 move possible (z = 0) or shrinking with no -2 move possible.
static const char* unreachable_length(const ClkEngine* e, int target) {
    // Summed in 64 bits because the default upper limit is 2000000000 per component: two
    // components already give 4000000000, beyond an int.
    long long lo = 0, hi = 0;
    bool can_grow = false, can_shrink = false;
    for (const ClkComponent* c = e->first_component; c; c = c->next) {
        // A closed lattice polygon has at least 4 edges, whatever lower limit is set. Two
        // components with limit 0 therefore give lo = 8, and a target of 6 is refused.
        lo += c->min_edges > 4 ? c->min_edges : 4;
        hi += c->max_edges;
        // One component able to take the move is enough. The + 2 respects the limit: at 2000 edges
        // with a maximum of 2001 there is no room.
        if (c->p_plus2 > 0 && c->edge_count + 2 <= c->max_edges) can_grow = true;
        if (c->p_minus2 > 0 && c->edge_count - 2 >= c->min_edges) can_shrink = true;
    }
    if (target < lo || target > hi) return "outside the components' edge limits";
    if (target > e->edge_count && !can_grow) return "no component can grow (z = 0 or at its edge limit)";
    if (target < e->edge_count && !can_shrink) return "no component can shrink";
    return nullptr;
}

static int sub_runtolength(const ClkArgs& a) {
    if (clk_engine_guard()) return 1;
    int target = a.n(2);
    // Closed lattice polygons have an even number of edges and moves change the length by 0 or 2,
    // so an odd target could not be met.
    if (target < 4 || target % 2 != 0) {
        report_formatted_int("!absurd value of %d for requested length", target);
        return 1;
    }
    if (const char* why = unreachable_length(clk_engine, target)) {
        report_format("!length %d cannot be reached: %s", target, why);
        return 1;
    }
    long long calls = 0;
    bool stopped = false;
    // Testing for equality is enough, as steps of 2 between even lengths cannot jump over an even
    // target: 24 to 20 passes through 22. A chain already at the target makes no moves.
    while (clk_engine->edge_count != target && calls < kRunToLengthCalls) {
        bfacf_step(clk_engine);
        calls++;
        // The interrupt check runs once every 1024 calls to keep its cost out of the loop.
        if ((calls & 1023) == 0 && !long_loop_may_go_on("runtolength")) {
            stopped = true;
            break;
        }
    }
    rebuild_stale_edge_map();
    clk_engine_to_knot(clk_engine);
    centre_if_auto();
    if (stopped) return 1;  // already said
    if (clk_engine->edge_count != target)
        report_format("!length %d not reached in %lld moves (now %d edges)", target, calls, clk_engine->edge_count);
    else if (verbose())
        print_format("%lld iterations\n", calls);
    return 1;
}

// True means refused: the message has been given and the caller should return.
static bool graphics_only() {
    if (graphics_enabled) return false;
    report_message("!option only available in graphics mode");
    return true;
}

// The result says whether a number was given, not whether it was accepted. A value outside 1 to
// 1000000 is reported and the old step size stays.
static bool set_step_size(const ClkArgs& a) {
    if (!a.has_number(2)) return false;
    if (a.n(2) >= 1 && a.n(2) <= 1000000) clk_settings.step_size = a.n(2);
    else report_formatted_int("!absurd value of %d for step size", a.n(2));
    return true;
}

static int sub_run(const ClkArgs& a) {
    if (graphics_only()) return 1;
    if (clk_engine_guard()) {
        clk_settings.running = 0;
        return 1;
    }
    set_step_size(a);
    // The step size is not written into the idle command: 0 makes batch_size read the setting on
    // each call, so setstep takes effect while the simulation runs.
    run_line("idle \"bfacf step 0\"");
    run_if_known("reset", "reset sliders");
    clk_settings.running = 1;
    report_simulation_method();
    return 1;
}

static int sub_stop(const ClkArgs&) {
    if (graphics_only()) return 1;
    run_line("idle");
    clk_settings.running = 0;
    request_controls_refresh();
    return 1;
}

static int sub_setstep(const ClkArgs& a) {
    // Also prints when no number was given, so a bare setstep serves to ask for the current value.
    set_step_size(a);
    print_format("step size set to %d\n", clk_settings.step_size);
    run_if_known("reset", "reset sliders");
    return 1;
}

static int sub_prestep(const ClkArgs& a) {
    // Only a single word is taken, so a command with spaces has to be quoted. It stays in force
    // until init clears it.
    if (a.argc == 2) clk_settings.prestep_command = a.word(2);
    if (!clk_settings.prestep_command.empty())
        print_format("pre-step command set to `%s'\n", clk_settings.prestep_command.c_str());
    else
        print_text("pre-step command not set\n");
    return 1;
}

static int sub_nap(const ClkArgs& a) {
    if (a.argc < 2) return 1;
    // "now" waits for the stored time at once, and any number is stored for later. Zero or a
    // negative number switches the pause off.
    if (std::strcmp(a.word(2), "now") == 0) {
        if (clk_settings.nap > 0) wait_seconds(clk_settings.nap);
    } else if (a.has_number(2)) {
        clk_settings.nap = a.doubles[1];
    }
    return 1;
}

static int sub_method(const ClkArgs& a) {
    if (a.argc >= 2) {
        // "move 0 only" arrives as one quoted word or as the words move, 0 and only.
        std::string name = a.word(2);
        for (int k = 3; k <= a.argc; k++) name += std::string(" ") + a.word(k);
        const char* w = a.word(2);
        // Zero stands for "no match", so each method's constant has to be nonzero. Plain BFACF is
        // tested before the longer names that begin with it, so shared abbreviations such as "bf"
        // select it, and BFACFq needs its last letter.
        int method = 0;
        if (match_abbrev_nocase(w, "BFACF")) method = CLK_METHOD_BFACF;
        else if (match_abbrev_nocase(w, "BFACFq")) method = CLK_METHOD_BFACFQ;
        else if (match_abbrev_nocase(w, "kjc")) method = CLK_METHOD_KJC;
        else if (match_abbrev_nocase(w, "pivot")) method = CLK_METHOD_PIVOT;
        else if (match_abbrev_nocase(w, "move0") || match_abbrev_nocase(name.c_str(), "move 0 only")) method = CLK_METHOD_MOVE0;
        else if (match_abbrev_nocase(w, "BFACFx")) method = CLK_METHOD_XBFACF;
        if (!method) {
            report_formatted_string("!unknown option `%s', choose from: BFACF  BFACFq  xBFACF  KJC  move0", w);
            return 1;
        }
        clk_settings.method = method;
        // Silent here because the report below is printed in either case, also when no method was
        // named.
        set_simulation_method(0);
    }
    report_simulation_method();
    return 1;
}

// Accepts the word and does nothing, so old scripts that use it do not stop on an unknown option.
static int sub_nothing(const ClkArgs&) { return 1; }

static int sub_news(const ClkArgs& a) {
    news_command(a.word(2), a.word(3));
    return 1;
}

// ---- The table ----

enum RowNeed { NEED_NONE, NEED_WHOLE, NEED_AT_MOST_ONE_MORE, NEED_ALONE, NEED_MORE, NEED_SECOND };
// One way of calling a sub-command. The need narrows the match by the number or content of the
// further words, which lets the same word appear in several rows.
struct ClkRow {
    const char* word;
    RowNeed need;
    const char* second;  // NEED_SECOND: the word 2 it must abbreviate
    int (*handler)(const ClkArgs&);  // null: a sub-command of a later lattice tool
};

// The order matters, as the first matching row wins: "st" means step because that row precedes
// statistics and stop. A bare "fill" takes the first fill row, "fill tube" the row that names
// tube, and the general row with NEED_MORE must stay after the specific ones or it would swallow
// them.
static const ClkRow clk_rows[] = {
    {"init", NEED_NONE, nullptr, sub_init},
    {"size", NEED_NONE, nullptr, sub_size},
    {"mar11", NEED_WHOLE, nullptr, nullptr},
    {"sfreeze", NEED_WHOLE, nullptr, nullptr},
    {"canload", NEED_WHOLE, nullptr, nullptr},
    {"load", NEED_NONE, nullptr, sub_load},
    {"minedges", NEED_NONE, nullptr, nullptr},
    {"combine", NEED_AT_MOST_ONE_MORE, nullptr, sub_combine},
    {"prestep", NEED_NONE, nullptr, sub_prestep},
    {"step", NEED_NONE, nullptr, sub_step},
    {"tstep", NEED_NONE, nullptr, sub_tstep},
    {"ntarget", NEED_NONE, nullptr, nullptr},
    {"target", NEED_NONE, nullptr, nullptr},
    {"nap", NEED_NONE, nullptr, sub_nap},
    {"z", NEED_NONE, nullptr, nullptr},
    {"q", NEED_NONE, nullptr, nullptr},
    {"zlen", NEED_NONE, nullptr, nullptr},
    {"prob", NEED_NONE, nullptr, nullptr},
    {"copy", NEED_NONE, nullptr, sub_copy},
    {"astep", NEED_NONE, nullptr, sub_astep},
    {"freeze", NEED_NONE, nullptr, nullptr},
    {"thaw", NEED_NONE, nullptr, nullptr},
    {"efreeze", NEED_NONE, nullptr, nullptr},
    {"qxinfo", NEED_NONE, nullptr, nullptr},
    {"distance", NEED_NONE, nullptr, nullptr},
    {"check", NEED_NONE, nullptr, nullptr},
    {"centre", NEED_NONE, nullptr, nullptr},
    {"center", NEED_NONE, nullptr, nullptr},
    {"energy", NEED_NONE, nullptr, nullptr},
    {"epar", NEED_NONE, nullptr, nullptr},
    {"equilateral", NEED_NONE, nullptr, nullptr},
    {"write", NEED_NONE, nullptr, nullptr},
    {"search", NEED_NONE, nullptr, nullptr},
    {"fill", NEED_ALONE, nullptr, nullptr},
    {"news", NEED_NONE, nullptr, sub_news},
    {"fill", NEED_SECOND, "0moves", nullptr},
    {"clear", NEED_SECOND, "0moves", nullptr},
    {"fill", NEED_SECOND, "tube", nullptr},
    {"clear", NEED_SECOND, "tube", nullptr},
    {"object", NEED_NONE, nullptr, nullptr},
    {"fill", NEED_MORE, nullptr, nullptr},
    {"image", NEED_NONE, nullptr, nullptr},
    {"clear", NEED_MORE, nullptr, nullptr},
    {"ldslab", NEED_NONE, nullptr, nullptr},
    {"fitslab", NEED_NONE, nullptr, nullptr},
    {"info", NEED_NONE, nullptr, nullptr},
    {"sphere", NEED_NONE, nullptr, nullptr},
    {"box", NEED_NONE, nullptr, nullptr},
    {"invert", NEED_NONE, nullptr, nullptr},
    {"dilate", NEED_NONE, nullptr, nullptr},
    {"wall", NEED_NONE, nullptr, nullptr},
    {"smbox", NEED_NONE, nullptr, nullptr},
    {"squish", NEED_NONE, nullptr, nullptr},
    {"curb", NEED_NONE, nullptr, nullptr},
    {"latshow", NEED_NONE, nullptr, nullptr},
    {"show", NEED_NONE, nullptr, nullptr},
    {"statistics", NEED_NONE, nullptr, nullptr},
    {"color", NEED_NONE, nullptr, nullptr},
    {"colour", NEED_NONE, nullptr, nullptr},
    {"length", NEED_NONE, nullptr, nullptr},
    {"recentre", NEED_NONE, nullptr, nullptr},
    {"plot", NEED_NONE, nullptr, nullptr},
    {"zoik", NEED_NONE, nullptr, sub_nothing},
    {"method", NEED_NONE, nullptr, sub_method},
    {"jitter", NEED_NONE, nullptr, nullptr},
    {"run", NEED_NONE, nullptr, sub_run},
    {"runtolength", NEED_NONE, nullptr, sub_runtolength},
    {"sequence", NEED_NONE, nullptr, sub_nothing},
    {"nedges", NEED_NONE, nullptr, nullptr},
    {"stop", NEED_NONE, nullptr, sub_stop},
    {"setstep", NEED_NONE, nullptr, sub_setstep},
    {"test", NEED_NONE, nullptr, nullptr},
    {"tclasp", NEED_NONE, nullptr, nullptr},
    {"parsites", NEED_NONE, nullptr, nullptr},
    {"mfunction", NEED_NONE, nullptr, nullptr},
    {"recombo", NEED_NONE, nullptr, nullptr},
    {"fcoffset", NEED_NONE, nullptr, nullptr},
    {"ereport", NEED_NONE, nullptr, nullptr},
    {"hash", NEED_NONE, nullptr, nullptr},
    {"stick", NEED_NONE, nullptr, nullptr},
    {"nsticks", NEED_NONE, nullptr, nullptr},
    {"stos", NEED_NONE, nullptr, nullptr},
    {"vtos", NEED_NONE, nullptr, nullptr},
    {"moves", NEED_NONE, nullptr, nullptr},
    {"entropy", NEED_NONE, nullptr, nullptr},
};
// Has to be changed together with the table, so a row lost or added by accident stops the build.
static_assert(sizeof(clk_rows) / sizeof(clk_rows[0]) == 85, "the lattice command has 85 rows");

static bool row_matches(const ClkRow& row, const ClkArgs& a) {
    const char* w = a.word(1);
    // These words must be spelled out, so they do not capture abbreviations meant for rows further
    // down.
    if (row.need == NEED_WHOLE) return std::strcmp(w, row.word) == 0;
    if (!match_abbrev(w, row.word)) return false;
    // Words after the sub-command: "fill tube" has argc 2 and so one more.
    int more = a.argc - 1;
    switch (row.need) {
    case NEED_AT_MOST_ONE_MORE: return more <= 1;
    case NEED_ALONE: return more == 0;
    case NEED_MORE: return more >= 1;
    case NEED_SECOND: return more >= 1 && match_abbrev(a.word(2), row.second);
    default: return true;
    }
}

namespace {
// Keeps the pointer to the word, not a copy, so the caller's string must live as long as the
// program uses the table; a literal does.
struct InstalledSubcommand {
    const char* word;
    ClkSubcommand handler;
};
InstalledSubcommand installed_subcommands[96];
int installed_count = 0;
// Looks up by the row's full word, not by what was typed, so abbreviations work. Rows sharing a
// word, like the several fill rows, share one handler, which must tell the forms apart from its
// arguments.
ClkSubcommand installed_for(const char* word) {
    for (int i = 0; i < installed_count; i++)
        if (std::strcmp(installed_subcommands[i].word, word) == 0) return installed_subcommands[i].handler;
    return nullptr;
}
}  // namespace

// Installing a word again replaces its handler. An entry is reached only through a clk_rows row
// that has the same word and a null handler; for any other word it has no effect on the command.
void clk_install_subcommand(const char* word, ClkSubcommand handler) {
    for (int i = 0; i < installed_count; i++)
        if (std::strcmp(installed_subcommands[i].word, word) == 0) {
            installed_subcommands[i].handler = handler;
            return;
        }
    if (installed_count < static_cast<int>(sizeof installed_subcommands / sizeof installed_subcommands[0]))
        installed_subcommands[installed_count++] = {word, handler};
}

// The default of 256 sites a side is set on the first lattice command instead of at start-up, and
// before that command is looked up, so that even a bare size has dimensions to report.
static bool size_set = false;

static int clk_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (!size_set) {
        size_set = true;
        clk_set_lattice_dimensions(256, 256, 256);
    }
    ClkArgs a{{argv, ints, doubles, types, argc}};
    for (const ClkRow& row : clk_rows) {
        if (!row_matches(row, a)) continue;
        if (!row.handler) {
            // Installed handlers receive the raw argument arrays, still counted with the
            // sub-command as the first word.
            if (ClkSubcommand late = installed_for(row.word)) return late(argv, ints, doubles, types, argc);
            report_formatted_string("!bfacf %s is not available in this build", row.word);
            return 1;
        }
        return row.handler(a);
    }
    report_formatted_string("!clk: unknown option `%s'", a.word(1));
    return 1;
}

// Both names lead to the same handler. The command lines issued in the handlers above use bfacf,
// so that name must stay registered.
void register_bfacf_commands() { register_command("clk,bfacf", clk_command); }
