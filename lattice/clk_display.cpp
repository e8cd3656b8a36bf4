// Owns the road from the lattice engine to the current knot (equilateral and corner modes), the
// guard of the lattice sub-commands, the engine's NEWS string, the plotted quantity and the
// critical-value display of the panel (drawn by the panel through its hooks).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_value_plot.h"
#include "model/auto_colour.h"
#include "model/knot_arrays.h"

// Turns the lattice engine's chains into beads of the shared knot arrays, and passes changes of
// the plotted quantity or the critical value on to commands and panel hooks. The conversion first
// sizes the arrays for the whole engine, then clears the old knot and appends one component per
// chain, so a refusal leaves the shown knot as it was. The guard works on the global engine and
// returns 1 after reporting why a sub-command must stop, 0 when it may go on. The critical-value
// path recomputes the move probabilities before it touches the display.
int clk_engine_guard() {
    if (!clk_engine) {
        report_message("!nuthin' loaded in BFACF engine");
        return 1;
    }
    if (clk_settings.method == CLK_METHOD_PIVOT && clk_engine->component_count >= 2) {
        report_message("!pivot method is forbidden for links!");
        return 1;
    }
    return 0;
}

// A closed chain of n edges has n points and an open one n + 1, so a ring of 4 edges and an open
// chain of 10 need 15 beads. Corner mode uses no more than this, which makes the count an upper
// bound.
static int beads_needed(const ClkEngine* engine) {
    int n = engine->edge_count;
    for (const ClkComponent* c = engine->first_component; c; c = c->next) n += c->flags & kClkOpenChain ? 1 : 0;
    return n;
}

// Knot coordinates are lattice points minus the offset. Corner mode puts a bead only where the
// direction changes, starting at the last corner met walking from the first edge, so the ring of
// corners closes on itself.
static void clk_component_to_beads(ClkEngine* engine, ClkComponent* c) {
    int n = c->edge_count;
    bool open = (c->flags & kClkOpenChain) != 0;
    // clk_engine_to_knot reserves room for the whole engine beforehand, so this stop is reached
    // only by a caller that has not done so.
    if (knot.bead_count + n + 2 > knot.bead_capacity) {
        report_formatted_int("too large (%d beads) to show!", knot.bead_count + n + 2);
        std::fprintf(stderr, "%s %d should never be called!\n", "qxbfacf", __LINE__);
        std::exit(222);
    }
    // Corner mode works on a closed ring, so an open chain turns the shared setting itself back to
    // equilateral; that then holds for the chains after it and for later calls.
    if (!clk_settings.equilateral && open) {
        report_message("!can't handle open-ended nonequilateral!");
        clk_settings.equilateral = 1;
    }
    int first = knot.bead_count;
    auto knot_point = [&](const IVec3& p) {
        return Vec3{static_cast<double>(p.x - engine->offset.x), static_cast<double>(p.y - engine->offset.y),
                    static_cast<double>(p.z - engine->offset.z)};
    };
    if (clk_settings.equilateral) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < n; i++, e = e->next) knot.bead_positions[knot.bead_count++] = knot_point(e->start);
        // The end point of an open chain is the start of no edge, so it is derived from the last
        // edge.
        if (open) {
            const ClkEdge* last = c->last;
            IVec3 end{last->start.x + last->increment.x, last->start.y + last->increment.y, last->start.z + last->increment.z};
            knot.bead_positions[knot.bead_count++] = knot_point(end);
        }
    } else {
        const ClkEdge* start = nullptr;
        const ClkEdge* e = c->first;
        for (int i = 0; i < n; i++, e = e->next)
            if (e->direction != e->prev->direction) start = e;
        if (!start) start = c->first;
        e = start;
        // For the ring E E N W W S the last corner is the start of S, and beads go down at the
        // starts of S, the first E, N and the first W: four beads for six edges. The bound on
        // walked also ends the inner loop when no direction changes at all.
        int walked = 0;
        do {
            knot.bead_positions[knot.bead_count++] = knot_point(e->start);
            e = e->next;
            walked++;
            while (walked < n && e->direction == e->prev->direction) {
                e = e->next;
                walked++;
            }
        } while (walked < n);
    }
    int k = knot.component_count++;
    ComponentRecord& record = knot.component_table[k];
    record.first_bead = first;
    record.last_bead = knot.bead_count - 1;
    record.closed = open ? 0 : 1;
    rebuild_component_links(k);
}

void clk_engine_to_knot(ClkEngine* engine) {
    if (!engine) {
        report_message("!nuthin' loaded in BFACF engine");
        return;
    }
    if (clk_settings.method == CLK_METHOD_PIVOT && engine->component_count >= 2) {
        report_message("!pivot method is forbidden for links!");
        return;
    }
    // The arrays grow to take a lattice knot longer than the bead capacity; only when memory is
    // short is the knot left as it was.
    int needed = beads_needed(engine);
    if ((needed + 2 >= knot.bead_capacity || engine->component_count + 1 > knot.component_capacity) &&
        !ensure_knot_capacity(needed + 3, engine->component_count + 1)) {
        report_formatted_int("too many edges (%d) to show!", engine->edge_count);
        return;
    }
    // The old knot is given up here, so whatever can still refuse must come before this reset.
    knot.bead_count = 0;
    knot.component_count = 0;
    for (ClkComponent* c = engine->first_component; c; c = c->next) clk_component_to_beads(engine, c);
    params.dirty = 1;
    params.locdirty = 1;
    knot_changed();
    params.iteration = static_cast<int>(engine->attempted);
    if (params.auto_colour) auto_colour_components();
}

// A null engine or one without chains gives an empty string, several chains give the word
// "unknown". Otherwise each edge adds the first letter of its direction's name, so a unit square
// walked east, north, west, south reads ENWS.
std::string clk_news_string(const ClkEngine* engine) {
    if (!engine) return std::string();
    if (engine->component_count > 1) return "unknown";
    std::string s;
    const ClkComponent* c = engine->first_component;
    if (!c) return s;
    s.reserve(c->edge_count);
    const ClkEdge* e = c->first;
    for (int i = 0; i < c->edge_count; i++, e = e->next) s += clk_directions.names[e->direction][0];
    return s;
}

// ---- Plotted quantity ----

static bool plot_selected_once = false;

void select_clk_plot_quantity() {
    // The value count is set once per program run, ahead of the first selection.
    if (!plot_selected_once) {
        plot_selected_once = true;
        execute_command_line("plot numvalues 0");
    }
    static const struct {
        int quantity;
        const char* name;
    } names[] = {{1, "nothing"}, {2, "length"}, {4, "radius of gyration"}, {8, "ACN"}, {16, "space writhe"},
                 {32, "entropy"}, {64, "stick to step ratio"}, {128, "volume to step ratio"}};
    print_text("currently plotting ");
    // The quantities are powers of two but are compared whole, so one setting selects one name: 2
    // prints "length", 6 would match none.
    for (const auto& n : names)
        if (n.quantity == clk_settings.plot_quantity) print_format("%s\n", n.name);
    if (clk_settings.plot_quantity == 1) {
        execute_command_line("plot off");
    } else {
        execute_command_line("plot on");
        if (command_exists("txt")) execute_command_line("txt on");
    }
}

// ---- Critical value ----

void clk_show_critical_value() {
    // An unset controls_shown hook counts as no controls, so the panel is left alone until its
    // layer has filled the slot.
    if (!graphics_enabled || !clk_hooks.controls_shown || !clk_hooks.controls_shown()) return;
    // The critical value itself belongs to the lower side: 0.2134 passes 1, 0.2135 passes 0.
    if (clk_hooks.show_critical_z) clk_hooks.show_critical_z(clk_z <= kClkCriticalZ ? 1 : 0);
    request_controls_refresh();
}

void clk_z_changed_for(int all, int component) {
    // The quiet flag covers just this recalculation and goes back to 0, not to its former value,
    // so a caller that wants a longer quiet stretch must set it again afterwards.
    clk_probabilities_quiet = 1;
    clk_set_move_probabilities(clk_engine, 1, all, component);
    clk_probabilities_quiet = 0;
    clk_show_critical_value();
}

void clk_z_changed() { clk_z_changed_for(1, 0); }
