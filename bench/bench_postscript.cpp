// psout of the torus knot (3, 2) of 2000 beads in psmode 0 (two drawing passes, about 72 000
// patches, one sort, the shaded triangle images) beside pfdxf of the same knot and view in the same
// run (one pass that writes every face). Fragments per second are reported for both.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "export/ps_fragments.h"
#include "model/knot_arrays.h"

namespace {

void BM_PsoutAgainstPfdxf(benchmark::State& state) {
    static bool registered = (register_all_commands(), true);
    (void)registered;
    char folder[] = "/tmp/qx-bench-ps-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string dir = folder;
    set_default_parameters();
    graphics_enabled = 0;  // the writers draw headless, as with -nographics
    if (knot.bead_capacity < 2100) allocate_beads(2100, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    capture_output = 1;
    execute_command_line("torus 3 2 2000");
    if (knot.bead_count != 2000) {
        capture_output = 0;
        state.SkipWithError(("no torus knot: " + captured_output).c_str());
        return;
    }
    params.psmode = 0;
    double ps_seconds = 0, dxf_seconds = 0;
    double fragments = 0, faces = 0;
    for (auto _ : state) {
        captured_output.clear();
        auto t0 = std::chrono::steady_clock::now();
        execute_command_line(("psout " + dir + "/b").c_str());
        ps_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        fragments += static_cast<double>(ps_projection.capacity);
        captured_output.clear();
        params.npoly = 0;
        t0 = std::chrono::steady_clock::now();
        execute_command_line(("pfdxf " + dir + "/b").c_str());
        dxf_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        faces += params.npoly;
    }
    capture_output = 0;
    captured_output.clear();
    params.psmode = 40;
    std::remove((dir + "/b.eps").c_str());
    std::remove((dir + "/b.dxf").c_str());
    rmdir(folder);
    state.counters["psout_fragments_per_s"] = ps_seconds > 0 ? fragments / ps_seconds : 0;
    state.counters["pfdxf_faces_per_s"] = dxf_seconds > 0 ? faces / dxf_seconds : 0;
    state.counters["psout_over_pfdxf"] = dxf_seconds > 0 ? ps_seconds / dxf_seconds : 0;
}
BENCHMARK(BM_PsoutAgainstPfdxf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
