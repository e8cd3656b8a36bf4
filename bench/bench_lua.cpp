// The Lua route into the executor against the executor alone: 100 000 "nop" lines from a Lua loop
// of executeQX and from "#100000 nop", in the same run; the ratio is reported as lua_over_executor
// (about 3 or below is the aim). captureQX's cost per call is reported in microseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/clock.h"
#include "interop/lua.h"

static LuaMachine* bench_machine() {
    static bool done = false;
    if (!done) {
        done = true;
        graphics_enabled = 0;
        if (!command_exists("lua")) register_all_commands();
        set_default_parameters();
    }
    return ensure_default_lua_machine();
}

static double seconds_of(void (*work)()) {
    Stopwatch watch;
    work();
    return watch.elapsed();
}

static void BM_LuaExecuteAgainstExecutor(benchmark::State& state) {
    LuaMachine* machine = bench_machine();
    double lua_seconds = 0, executor_seconds = 0;
    for (auto _ : state) {
        lua_seconds += seconds_of([] { run_lua_text(default_lua_machine, "for i = 1, 100000 do executeQX('nop') end"); });
        executor_seconds += seconds_of([] { execute_command_line("#100000 nop"); });
    }
    benchmark::DoNotOptimize(machine);
    state.counters["lua_ms"] = 1e3 * lua_seconds / state.iterations();
    state.counters["executor_ms"] = 1e3 * executor_seconds / state.iterations();
    state.counters["lua_over_executor"] = executor_seconds > 0 ? lua_seconds / executor_seconds : 0;
}
BENCHMARK(BM_LuaExecuteAgainstExecutor)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_CaptureQX(benchmark::State& state) {
    bench_machine();
    const int calls = 20000;
    double seconds = 0;
    for (auto _ : state)
        seconds += seconds_of([] { run_lua_text(default_lua_machine, "for i = 1, 20000 do captureQX('echo a b c') end"); });
    state.counters["captureQX_us_per_call"] = 1e6 * seconds / (static_cast<double>(calls) * state.iterations());
}
BENCHMARK(BM_CaptureQX)->Unit(benchmark::kMillisecond)->Iterations(3);
