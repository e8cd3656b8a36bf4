// The Celtic tracer's state: where it stands on the grid and the counts of the last rebuild. It
// sits below both the grid and the paths, so that replacing the cells can reset it without the grid
// knowing the paths.
#pragma once

struct CelticCell;

// Results of the last rebuild and the tracer's state, for the view and the copy.
struct CelticTraceState {
    CelticCell* current_cell = nullptr;
    int current_corner = -1;
    CelticCell* previous_cell = nullptr;
    int previous_corner = -1;
    int turn_sum = 0;
    int trace_verbose = 1;
    int bad_path = 0;
    double path_hue = 33.0;
    int point_serial = 0;
    int celtic_crossing_count = 0;
    int nugatory_count = 0;
    int smallest_component = 0;
};
extern CelticTraceState celtic_trace;

// The cells are going away: the tracer stands nowhere and no crossing record survives; the paths
// themselves (positions only) stay until they are discarded.
void forget_traced_cells();
void reset_point_serial();
