// Shared set-up of the fuzz targets: a small knot (so the limits are reached quickly) and a fresh
// reader state before every input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/wiring.h"
#include "core/parameters.h"
#include "io/native_file.h"
#include "model/knot_arrays.h"
#include "model/tangle_holders.h"

// The hooks are wired as start-up wires them, before the first input.
inline const bool fuzz_hooks_wired = (wire_all_hooks(), true);

inline void fuzz_initialise_once() {
    static bool done = false;
    if (done) return;
    done = true;
    set_default_parameters();
    params.silent = 1;
    allocate_beads(3000, 1);
    allocate_components(40, 1);
    allocate_tangle_holders(102);
}

inline void fuzz_reset_knot() {
    knot.bead_count = 0;
    knot.component_count = 0;
    knot.cluster_count = 0;
    tangle_holder_count = 0;
    bead_index_offset = 0;
    reset_native_read_state();
    params.silent = 1;
    params.Debug = 0;
}

// Every component the reader reports must lie inside the arrays.
inline void fuzz_check_knot() {
    if (knot.bead_count < 0 || knot.bead_count > knot.bead_capacity) __builtin_trap();
    if (knot.component_count < 0 || knot.component_count > knot.component_capacity) __builtin_trap();
}
