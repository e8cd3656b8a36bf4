// Filling the 64-cell zoo grid of table entries 1..64 from the idle callback, per cell, beside a
// load of the same 64 knots with one full frame each, in the same run and under the same display.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <chrono>
#include <cstdlib>
#include <string>

#include "core/command.h"
#include "core/parameters.h"
#include "io/knot_tables.h"
#include "io/load_save.h"
#include "model/knot_arrays.h"
#include "render/scene/frame.h"
#include "tests/graphics/graphics_support.h"
#include "ui/modes/modes.h"
#include "ui/pages/zoo_grid.h"

namespace {

// Each iteration times both ways back to back: t0 to t1 covers the grid, t2 to t3 the separate
// loads and frames.
void BM_ZooGridCellVersusLoadAndFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    execute_command_line("path QXHOME tables");
    // Grown before the loop, so this allocation enters neither time.
    if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
    if (knot.component_capacity < 100) allocate_components(1022, 1);
    params.Drawing = 1;
    const int cells = 64;
    double grid = 0, plain = 0;
    for (auto _ : state) {
        set_interaction_mode(0);
        auto t0 = std::chrono::steady_clock::now();
        show_knot_table_zoo(1, 8, 0, 2);
        while (zoo_grid.loading) run_idle_callback();
        // The loop above calls the idle callback by hand until loading clears. glFinish then waits
        // for the queued GL work, so that drawing falls before t1.
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        // This click sits between t1 and t2 and is counted in neither sum.
        zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 1, 1);
        auto t2 = std::chrono::steady_clock::now();
        for (int k = 1; k <= cells; k++) {
            std::string name;
            table_index_to_knot(k, nullptr, nullptr, nullptr, &name);
            load_knot_file(name.c_str(), "", 1);
            draw_view_window();
        }
        // One glFinish after all 64 frames, as the grid side has one after its last cell.
        glFinish();
        auto t3 = std::chrono::steady_clock::now();
        grid += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t3 - t2).count();
    }
    // Cells over all iterations: with 2 iterations it is 128, so a grid sum of 0.64 s reports 5 ms
    // per cell.
    double runs = static_cast<double>(state.iterations()) * cells;
    state.counters["grid ms/cell"] = 1000 * grid / runs;
    state.counters["load+frame ms/knot"] = 1000 * plain / runs;
    state.counters["grid/load+frame"] = grid / plain;
    params.silent = 0;
}
// UseRealTime makes the two-second minimum count wall-clock time, which includes waiting on the
// display.
BENCHMARK(BM_ZooGridCellVersusLoadAndFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
