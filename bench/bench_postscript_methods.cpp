// The older PostScript method (scratch-file lines ordered in the program) against the in-memory
// method on the torus knot (3, 2) of 2000 beads in psmode 0, the same knot and view in the same
// run; the ratio of their times is reported (it should stay within about 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_scratch.h"
#include "bench_shapes.h"
#include "export/ps_fragments.h"

namespace {

void BM_PsoutOldAgainstInMemory(benchmark::State& state) {
    const BenchScratch scratch("psold");
    const std::string folder = scratch.path();
    if (folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string dir = folder;
    if (!make_command_torus(2000)) {
        state.SkipWithError("no torus knot");
        return;
    }
    params.psmode = 0;
    double memory_seconds = 0, old_seconds = 0;
    capture_output = 1;
    for (auto _ : state) {
        captured_output.clear();
        params.psold = 0;
        auto t0 = std::chrono::steady_clock::now();
        execute_command_line(("psout " + dir + "/new").c_str());
        memory_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        captured_output.clear();
        params.psold = 1;
        t0 = std::chrono::steady_clock::now();
        execute_command_line(("psout " + dir + "/old").c_str());
        old_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    capture_output = 0;
    captured_output.clear();
    params.psold = 0;
    params.psmode = 40;
    std::remove((dir + "/new.eps").c_str());
    std::remove((dir + "/old.eps").c_str());
    state.counters["in_memory_s"] = memory_seconds / static_cast<double>(state.iterations());
    state.counters["scratch_file_s"] = old_seconds / static_cast<double>(state.iterations());
    state.counters["old_over_in_memory"] = memory_seconds > 0 ? old_seconds / memory_seconds : 0;
}
BENCHMARK(BM_PsoutOldAgainstInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
