// Owns the Celtic tracer's state (celtic_trace); the paths move it, the grid resets it.
#include "celtic/celtic_trace_state.h"

CelticTraceState celtic_trace;

void forget_traced_cells() {
    celtic_trace.current_cell = nullptr;
    celtic_trace.previous_cell = nullptr;
    celtic_trace.current_corner = celtic_trace.previous_corner = -1;
    // The partners stay meaningful: they link points, not cells.
}

void reset_point_serial() { celtic_trace.point_serial = 0; }
