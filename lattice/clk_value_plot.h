// The value plot: a strip chart of the latest values of one quantity, fed by the lattice engine and
// drawn over the view by the text-overlay pass (draw_value_plot lives with the windows).
#pragma once

struct ValuePlot {
    int on = 0;
    int points_mode = 0;     // 0 a polyline, 1 points
    double* buffer = nullptr;
    int size = 0;
    int write_count = 0;
    int oldest = 0;
    double origin[2] = {25, 25};
    double scale = 1.0;
};
const ValuePlot& value_plot();

// Pushes |value| (nothing before `plot numvalues` made the buffer).
void plot_add_value(double value);
// The value drawn at position i (0 the oldest) of the chart.
double value_plot_at(int i);
void register_plot_commands();
