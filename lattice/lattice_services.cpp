// The lattice engine's services before the engine itself exists: no lattice knot can be loaded yet,
// so the tightness test has nothing to check, and the strip chart holds only its counters.
#include "lattice/lattice_services.h"

#include "core/output.h"

int lattice_reset_flag = 0;
static ValuePlotState value_plot = {0, 0, 0};

int clk_knot_is_tight() {
    report_message("!nothing loaded to check, do a `bfacf load' first");
    return 0;
}

void reset_value_plot() {
    value_plot.on = 0;
    value_plot.write_count = 0;
    value_plot.oldest = 0;
}

const ValuePlotState& value_plot_state() { return value_plot; }
