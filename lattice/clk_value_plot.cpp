// Owns the value plot's ring buffer and the plot command; the drawing is the overlay's (it reads
// value_plot()). Pushing is O(1) and allocation-free.
#include "lattice/clk_value_plot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "lattice/clk_command.h"
#include "lattice/lattice_services.h"

// Keeps the latest magnitudes of one quantity in a ring buffer and handles the `plot` command that
// sizes, switches and places the chart. Pushes and reads share one set of counters: write_count
// picks the slot to overwrite, oldest the slot where reading starts. Until `plot numvalues` has
// allocated the buffer, pushes are dropped and reads give 0.
static ValuePlot plot;

const ValuePlot& value_plot() { return plot; }

// Buffer and size survive, so pushing can resume without another `plot numvalues`.
void reset_value_plot() {
    plot.on = 0;
    plot.write_count = 0;
    plot.oldest = 0;
}

// The buffer holds the last `size` values; the oldest sits at position oldest mod size.
// A measure that was stopped or has no value (NaN, infinite) adds no point: it would spoil the
// plot's scale for as long as it stays in the buffer.
void plot_add_value(double value) {
    if (!plot.buffer || plot.size <= 0 || !std::isfinite(value)) return;
    plot.buffer[plot.write_count % plot.size] = std::fabs(value);
    if (plot.write_count >= plot.size) plot.oldest++;
    plot.write_count++;
}

double value_plot_at(int i) {
    if (!plot.buffer || plot.size <= 0) return 0;
    // With size 40 after 42 pushes, oldest is 2, so i = 0 reads slot 2 and i = 39 wraps to slot 1.
    return plot.buffer[(plot.oldest + i) % plot.size];
}

static void set_size(int n) {
    std::free(plot.buffer);
    plot.buffer = nullptr;
    plot.size = n;
    // Outside 40 to 10000 the size comes from the view: width 800 and origin x 25 give 770.
    // Without a width hook the result is negative and becomes 1.
    if (n < 40 || n > 10000) {
        int width = clk_hooks.view_width ? clk_hooks.view_width() : 0;
        plot.size = width - static_cast<int>(std::lround(plot.origin[0] + 5.0));
        if (plot.size < 1) plot.size = 1;
        print_format("using `plot numvalues %d'\n", plot.size);
    }
    plot.write_count = plot.oldest = 0;
    // Zero-filled, so positions not yet pushed read as 0.
    plot.buffer = static_cast<double*>(std::calloc(static_cast<size_t>(plot.size), sizeof(double)));
    if (!plot.buffer) plot.size = 0;
}

static int plot_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (!graphics_enabled) return 1;
    const char* w = argument_word(argv, 1, argc);
    if (match_abbrev(w, "init")) {
        plot.on = 0;
        plot.write_count = plot.oldest = 0;
    } else if (match_abbrev(w, "on")) {
        plot.on = 1;
    } else if (match_abbrev(w, "off")) {
        plot.on = 0;
    } else if (match_abbrev(w, "toggle")) {
        plot.on = !plot.on;
    } else if (match_abbrev(w, "numvalues")) {
        if (argc >= 2 && (types[1] & (ARG_INT | ARG_REAL))) set_size(ints[1]);
        print_format("plotting %d values\n", plot.size);
    } else if (match_abbrev(w, "origin")) {
        if (argc >= 3) {
            plot.origin[0] = doubles[1];
            plot.origin[1] = doubles[2];
        }
        print_format("plot origin is set to (%f, %f)\n", plot.origin[0], plot.origin[1]);
    } else if (match_abbrev(w, "scale")) {
        if (argc >= 2) plot.scale = doubles[1];
        print_format("plot scale is set to %f\n", plot.scale);
    } else if (match_abbrev(w, "sine")) {
        // Pushes one test sample between 0 and 216 per call.
        plot_add_value((std::sin(9.686577348568528 * elapsed_seconds()) + 1) * 108);
    } else if (match_abbrev(w, "lines")) {
        plot.points_mode = 0;
    } else if (match_abbrev(w, "points")) {
        plot.points_mode = 1;
    } else {
        report_formatted_string("!unknown option `%s'", w);
        return 1;
    }
    request_view_redisplay();
    return 1;
}

void register_plot_commands() { register_command("plot", plot_command); }
