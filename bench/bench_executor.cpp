// In-process cost of a command line through the executor and the dispatcher.
#include <benchmark/benchmark.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"

// Each benchmark here passes one fixed text to execute_command_line and keeps the result alive
// with DoNotOptimize. They all call this setup first, outside the timed loop; the static flag
// makes the registration and the default parameters happen once per process, whichever benchmark
// runs first.
static void setup_commands() {
    static bool done = false;
    if (done) return;
    done = true;
    graphics_enabled = 0;
    register_all_commands();
    set_default_parameters();
}

static void BM_NopLine(benchmark::State& state) {
    setup_commands();
    for (auto _ : state) benchmark::DoNotOptimize(execute_command_line("nop"));
}
BENCHMARK(BM_NopLine);

static void BM_Assignment(benchmark::State& state) {
    setup_commands();
    for (auto _ : state) benchmark::DoNotOptimize(execute_command_line("i+= 1"));
}
BENCHMARK(BM_Assignment);

static void BM_SplitLineWithComment(benchmark::State& state) {
    setup_commands();
    for (auto _ : state) benchmark::DoNotOptimize(execute_command_line("nop 1 2.5 abc; nop % comment"));
}
BENCHMARK(BM_SplitLineWithComment);

static void BM_RepeatThousandNops(benchmark::State& state) {
    setup_commands();
    for (auto _ : state) benchmark::DoNotOptimize(execute_command_line("#1000 nop"));
    // One iteration runs the command 1000 times, so the reported item rate counts single nops, not
    // lines.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RepeatThousandNops);
