// psout of the torus knot (3, 2) of 2000 beads in psmode 0 (two drawing passes, about 72 000
// patches, one sort, the shaded triangle images) beside pfdxf of the same knot and view in the same
// run (one pass that writes every face). Fragments per second are reported for both. And the depth
// sort beside std::stable_sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

#include "bench/bench_scratch.h"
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
    const BenchScratch scratch("ps");
    const std::string folder = scratch.path();
    if (folder.empty()) {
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
    state.counters["psout_fragments_per_s"] = ps_seconds > 0 ? fragments / ps_seconds : 0;
    state.counters["pfdxf_faces_per_s"] = dxf_seconds > 0 ? faces / dxf_seconds : 0;
    state.counters["psout_over_pfdxf"] = dxf_seconds > 0 ? ps_seconds / dxf_seconds : 0;
}
BENCHMARK(BM_PsoutAgainstPfdxf)->Unit(benchmark::kMillisecond)->Iterations(3);


// psout's depth sort beside the plain stable sort a user would write (std::stable_sort of the
// same (key, position) items by key), keys spread as a knot's depths (a peak in the middle, the
// 21 depth markers far out), one core, the psmode 40 and psmode 0 sizes of the 20 000-bead tube:
// microseconds of each and whether the orders agree.
void BM_PsKeySortAgainstStableSort(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<PsKeyItem> items(n), out(n), plain;
    std::mt19937_64 gen(1);
    std::normal_distribution<double> depth(0, 1);
    for (size_t i = 0; i < n; i++) items[i] = PsKeyItem{400 * depth(gen) + 400, static_cast<uint32_t>(i), 0};
    for (int j = 0; j < 21 && static_cast<size_t>(j) < n; j++)
        items[static_cast<size_t>(j)] = PsKeyItem{400.0 + 400 * (j - 10), static_cast<uint32_t>(j), -1};
    long work = 0;
    double ours = 0, reference = 0;
    bool same = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        order_key_items(items.data(), n, out.data(), false, &work);
        auto t1 = std::chrono::steady_clock::now();
        plain = items;
        std::stable_sort(plain.begin(), plain.end(), [](const PsKeyItem& a, const PsKeyItem& b) { return a.key < b.key; });
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        for (size_t i = 0; i < n; i++) same &= out[i].at == plain[i].at;
    }
    state.counters["us"] = ours / state.iterations() * 1e6;
    state.counters["stable_sort_us"] = reference / state.iterations() * 1e6;
    state.counters["same_order"] = same;
}
BENCHMARK(BM_PsKeySortAgainstStableSort)->Arg(20021)->Arg(360000)->Unit(benchmark::kMicrosecond);

}  // namespace
