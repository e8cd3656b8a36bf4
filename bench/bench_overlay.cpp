// Frames per second of a still knot at 1 000 and 3 000 beads with the acn readout, the energy
// readout and no readout, frames drawn in turn in one run. The acn readout is cached until the knot
// moves, so on a still knot it must keep at least 80 % of the frame rate without readouts.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/parameters.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/frame.h"
#include "render/overlays/scene_extras.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"

namespace {

void BM_OverlayReadoutFrames(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        pts.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
    params.vscale = 0.3;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    graphics_test::pump();
    auto frame = [](unsigned int flags) {
        show_flags = flags;
        auto t0 = std::chrono::steady_clock::now();
        draw_view_window();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < 2; i++) frame(0), frame(0x100), frame(0x40);
    double none = 0, acn = 0, energy = 0;
    for (auto _ : state) {
        none += frame(0);
        acn += frame(0x100);
        energy += frame(0x40);
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["no_readout_fps"] = frames / none;
    state.counters["acn_fps"] = frames / acn;
    state.counters["energy_fps"] = frames / energy;
    state.counters["acn/none"] = none / acn;
    show_flags = 0;
}
BENCHMARK(BM_OverlayReadoutFrames)->Arg(1000)->Arg(3000)->ArgName("beads")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
