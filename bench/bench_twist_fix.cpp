// The twist fix that `smart` runs before every surface writer, on `torus 2 3 20000` (ncurve 3,
// default nsegments), beside what it used to cost and what it precedes, in the same run: the fix
// by whole silent draws (every ring made and every face sent), one full silent smooth-tube draw of the same knot (rings placed and every face sent through a drawing
// method that keeps nothing), and a binary `stlout` of the knot with `smart` off (the writer
// alone, to a new file). Each round starts from a changed knot, as after any edit: no ring of an earlier round
// is reused. Medians of 7 rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
#include "bench_shapes.h"
#include "core/reset.h"
#include "model/draw_mode.h"
#include "render/colour/component_style.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/tubes/smooth_tubes.h"
#include "render/tubes/tube_cache.h"

namespace {

// Hooks that keep nothing, as the "nothing" method's do, but are not that method: the draw makes
// every ring and face and hands each face over.
void keep_no_face() {}
void keep_no_vector(const double*) {}

double seconds_of(void (*body)()) {
    tube_geometry_generation++;
    auto t0 = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The fix leaves the twist it found in force; each round measures from none.
void twist_fix() {
    params.twist = 0;
    fix_component_twists(0, 0.0);
}
// The fix as it was: its silent draws made every ring and sent every face.
void twist_fix_by_whole_draws() {
    tube_closing_shortcut = 0;
    twist_fix();
    tube_closing_shortcut = 1;
}

void full_silent_draw() {
    const int saved_mode = knot_drawing_mode;
    const DrawHooks saved = draw_hooks;
    draw_hooks = DrawHooks{keep_no_vector, keep_no_vector, keep_no_face, keep_no_face, keep_no_face,
                           keep_no_face,   keep_no_face,   keep_no_face, keep_no_face, keep_no_face};
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    params.itw = 0;
    params.twist = 0;
    draw_knot();
    draw_hooks = saved;
    knot_drawing_mode = saved_mode;
}

std::string stl_line;
void plain_stlout() {
    capture_output = 1;
    execute_command_line(stl_line.c_str());
    capture_output = 0;
    captured_output.clear();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_TwistFixBesideTubeDraw(benchmark::State& state) {
    static bool registered = (register_all_commands(), true);
    (void)registered;
    const BenchScratch scratch("twist");
    const std::string folder = scratch.path();
    set_default_parameters();
    graphics_enabled = 0;
    if (knot.bead_capacity < 20010) allocate_beads(20010, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    capture_output = 1;
    execute_command_line("torus 2 3 20000");
    execute_command_line("stlout flavour binary");
    capture_output = 0;
    captured_output.clear();
    if (folder.empty() || knot.bead_count != 20000) {
        state.SkipWithError("no scratch folder or no torus knot");
        return;
    }
    knot.component_table[0].ncur = 3;
    params.ncurve = 3;
    params.smart = 0;
    const std::string file = std::string(folder) + "/s.stl";
    stl_line = "stlout " + std::string(folder) + "/s";
    std::vector<double> fix, old_fix, draw, stl;
    for (auto _ : state) {
        for (int k = 0; k < 7; k++) {
            fix.push_back(seconds_of(twist_fix));
            old_fix.push_back(seconds_of(twist_fix_by_whole_draws));
            draw.push_back(seconds_of(full_silent_draw));
            stl.push_back(seconds_of(plain_stlout));
            std::remove(file.c_str());  // a new file each time: one that replaces another is synced
        }
    }
    std::remove(file.c_str());
    const double f = median(fix), o = median(old_fix), d = median(draw), s = median(stl);
    state.counters["fix_ms"] = f * 1e3;
    state.counters["fix_by_whole_draws_ms"] = o * 1e3;
    state.counters["full_draw_ms"] = d * 1e3;
    state.counters["stlout_ms"] = s * 1e3;
    state.counters["fix_over_full_draw"] = d > 0 ? f / d : 0;
    state.counters["fix_over_stlout"] = s > 0 ? f / s : 0;
}
BENCHMARK(BM_TwistFixBesideTubeDraw)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
