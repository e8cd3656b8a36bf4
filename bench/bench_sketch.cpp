// Sketched beads per second at 1 000 and 5 000 beads: a boustrophedon stroke through the view
// window laid with sketching_new_bead, so every bead runs the crossing tests and the clearance
// check of place_last_bead against all earlier beads (under a display; skipped without one).
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>

#include "bench_shapes.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "tests/graphics/gl_display.h"
#include "ui/modes/modes.h"
#include "ui/modes/sketch_mode.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

void register_all_commands();

namespace {

void BM_SketchBeads(benchmark::State& state) {
    const DrawingModeKept mode;
    if (!command_exists("sketch")) register_all_commands();
    if (!gl_test::display_ready()) {
        state.SkipWithError("no display");
        return;
    }
    const int beads = static_cast<int>(state.range(0));
    const int w = window_table[VIEW_WINDOW].width;
    for (auto _ : state) {
        state.PauseTiming();
        capture_output = 1;
        set_interaction_mode(0);
        execute_command_line("delete all");
        ensure_knot_capacity(beads + 100, 20);
        knot_drawing_mode = 18;
        execute_command_line("sketch");
        params.close = 0.001;  // the stroke's rows are closer than the default clearance
        state.ResumeTiming();
        int pen = 0, x = 5, y = 5, dir = 1;
        while (knot.bead_count < beads) {
            pen = sketching_new_bead(pen, x, y);
            x += 11 * dir;
            if (x < 5 || x > w - 5) {
                dir = -dir;
                x += 11 * dir;
                y += 1;
            }
        }
        state.PauseTiming();
        leave_sketch_mode();
        captured_output.clear();
        capture_output = 0;
        state.ResumeTiming();
    }
    state.counters["beads_per_second"] =
        benchmark::Counter(static_cast<double>(beads) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SketchBeads)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
