// The lattice command (clk, bfacf): its settings, the engine's life cycle and running, the method
// installer, and the hooks through which the controls and the later lattice sub-commands take
// part.
#pragma once

#include <string>

#include "core/command.h"
#include "lattice/clk_engine.h"

enum ClkMethod { CLK_METHOD_BFACF = 1, CLK_METHOD_KJC = 2, CLK_METHOD_MOVE0 = 4, CLK_METHOD_BFACFQ = 8,
                 CLK_METHOD_XBFACF = 16, CLK_METHOD_PIVOT = 32 };

typedef int (*ClkStepFunction)(ClkEngine* engine);

struct ClkSettings {
    int method = CLK_METHOD_BFACF;
    ClkStepFunction step_function = nullptr;  // null until the first use: bfacf_step
    int step_size = 1000;
    int show_bits = 3;
    int plot_quantity = 1;
    double jitter = 0.001;
    double nap = -0.1;
    unsigned char equilateral = 1;
    int energy_filtering = 0;
    unsigned char auto_centring = 0;
    unsigned char refresh_pending = 0;
    int running = 0;
    std::string prestep_command;  // empty: not set
    int target = 0;
    int new_target = 0;
    int best_length = 2000000000;
    int minimum_length_seen = 2000000000;
    int stop_at_target = 0;
    int wall_position = 16008;
    std::string wall_action;  // run once when the moving wall reaches x = 0; empty: none
    double fill_offset[3] = {0, 0, 0};
    double occupied_colour[3] = {1.0, 0.8, 0.6};
    double empty_colour[3] = {0.6, 0.8, 1.0};
};
extern ClkSettings clk_settings;

// What the lattice command asks of the layers above (its controls, which also follow through
// request_controls_refresh) and of the sub-commands that come later (searches, read-outs). An
// empty slot does nothing.
struct ClkHooks {
    void (*show_critical_z)(int at_or_below) = nullptr;  // the "over critical value" display
    bool (*controls_shown)() = nullptr;                   // the lattice command's controls exist
    int (*view_width)() = nullptr;                        // the view window's width in pixels
    // The minimum search and the length window: inert while empty.
    bool (*minimum_search_on)() = nullptr;
    void (*min_step_search)() = nullptr;
    void (*min_stick_search)() = nullptr;
    void (*record_length)(int edges) = nullptr;
    void (*reset_search)() = nullptr;  // init: the search and its found commands off
    // Read-outs plotted by quantity 32 (moves), 64 (steps per stick) and 128 (box use).
    double (*plot_readout)(int quantity) = nullptr;
};
extern ClkHooks clk_hooks;

// A sub-command built in its own file takes over every row of its word that has no handler here
// (installed at registration; the handler tells the row forms of its word apart itself).
typedef int (*ClkSubcommand)(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
void clk_install_subcommand(const char* word, ClkSubcommand handler);
void register_bfacf_commands();

void set_simulation_method(int report);
void init_q_probs();
// The show bits applied: the special elements, the knot drawing mode, the redraw.
void clk_apply_show_bits();

// The engine shown as the current knot, the guard of the sub-commands, the NEWS string of a
// single-component engine and the plotted quantity.
void clk_engine_to_knot(ClkEngine* engine);
std::string clk_news_string(const ClkEngine* engine);
int clk_engine_guard();
void select_clk_plot_quantity();
// The critical-value display after z changed: probabilities from z quietly, then the controls.
void clk_z_changed();
void clk_z_changed_for(int all, int component);
void clk_show_critical_value();

constexpr double kClkCriticalZ = 0.2134;
