// The ring mesher's rings per second on a (3, 2) torus knot of 1 000 and 10 000 beads with counting
// callbacks, beside the smooth-tube ring builder on the same knot in the same run: the mesher
// should stay within a factor of 2 of it (it allocates nothing per point).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_shapes.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/tubes/smooth_tubes.h"
#include "mesh/tube_frames.h"
#include "mesh/tube_mesh_rings.h"

namespace {

long counted_quads = 0;
void count_quad() { counted_quads++; }

bool torus_knot(int beads) {
    if (!make_command_torus(beads)) return false;
    knot.component_table[0].ncur = 4;
    knot.component_table[0].nseg = 12;
    params.ncurve = 4;
    params.nsegments = 12;
    return true;
}

void BM_RingMesher(benchmark::State& state) {
    if (!torus_knot(static_cast<int>(state.range(0)))) return state.SkipWithError("no torus knot");
    set_tube_callbacks(TubeCallbacks{nullptr, nullptr, nullptr, nullptr, count_quad, nullptr, nullptr});
    long rings = 0;
    for (auto _ : state) {
        drawTube(0);
        rings += tube_mesh_stats.rings;
    }
    set_tube_callbacks(TubeCallbacks{});
    state.counters["rings_per_s"] = benchmark::Counter(static_cast<double>(rings), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RingMesher)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SmoothTubeRingBuilder(benchmark::State& state) {
    if (!torus_knot(static_cast<int>(state.range(0)))) return state.SkipWithError("no torus knot");
    update_thing_for_ncur_nseg();
    TubeSettings s;
    tube_settings_from_parameters(&s, ring_cos, ring_sin);
    TubeRings out;
    const ComponentRecord& c = knot.component_table[0];
    long rings = 0;
    for (auto _ : state) {
        build_tube_rings(0, c.first_bead, c.last_bead, true, &s, 0.0, &out);
        rings += out.ring_count;
    }
    state.counters["rings_per_s"] = benchmark::Counter(static_cast<double>(rings), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmoothTubeRingBuilder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
