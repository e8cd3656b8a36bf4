// The lattice services the rest of the program reaches before the strip chart exists: the reset
// flag and the chart's counters (the tightness test lives with the loader).
#include "lattice/lattice_services.h"


int lattice_reset_flag = 0;
static ValuePlotState value_plot = {0, 0, 0};

void reset_value_plot() {
    value_plot.on = 0;
    value_plot.write_count = 0;
    value_plot.oldest = 0;
}

const ValuePlotState& value_plot_state() { return value_plot; }
