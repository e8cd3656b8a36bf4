// What a job of the worker pool costs its caller beside the plain serial loop of the same blocks:
// jobs of 2, 4 and 64 tiny blocks (a few hundred nanoseconds each), so the figure is the pool's
// own overhead, on the machine's thread count. Run on a busy machine too: a job that wakes more
// workers than it can use waits for the ones that come back late.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <time.h>

#include "core/parallel.h"

namespace {

// One tiny block: a short sum into the block's own slot.
double tiny_block(int block) {
    double sum = 0;
    for (int k = 0; k < 64; k++) sum += std::sqrt(static_cast<double>(block * 64 + k));
    return sum;
}

// The processor time of the whole process: the workers a job wakes spend it on cores other work
// could have used.
double process_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Each round times `jobs' pool jobs, then the plain loop over the same blocks `jobs' times, so both
// see the same load; the figures are the medians over the rounds, in microseconds a job (wall
// time, and the processor time of all threads, `cpu').
void BM_PoolJobBesideSerialLoop(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const int jobs = 2000;
    std::vector<double> slots(static_cast<size_t>(blocks));
    auto body = [&](int b) { slots[static_cast<size_t>(b)] = tiny_block(b); };
    std::vector<double> pool_us, serial_us, pool_cpu_us, serial_cpu_us;
    using Clock = std::chrono::steady_clock;
    auto micros = [&](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::micro>(b - a).count() / jobs;
    };
    // Every worker started, as in the program once any large job ran.
    std::vector<double> warm(static_cast<size_t>(4 * parallel_threads()));
    auto warm_body = [&](int b) { warm[static_cast<size_t>(b)] = tiny_block(b); };
    parallel_blocks(static_cast<int>(warm.size()), warm_body);
    for (auto _ : state) {
        const double c0 = process_seconds();
        auto t0 = Clock::now();
        for (int j = 0; j < jobs; j++) parallel_blocks(blocks, body);
        auto t1 = Clock::now();
        const double c1 = process_seconds();
        for (int j = 0; j < jobs; j++) {
            for (int b = 0; b < blocks; b++) body(b);
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        const double c2 = process_seconds();
        pool_us.push_back(micros(t0, t1));
        serial_us.push_back(micros(t1, t2));
        pool_cpu_us.push_back((c1 - c0) * 1e6 / jobs);
        serial_cpu_us.push_back((c2 - c1) * 1e6 / jobs);
        benchmark::DoNotOptimize(slots.data());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    const double pool = median(pool_us), serial = median(serial_us);
    state.counters["threads"] = parallel_threads();
    state.counters["job_us"] = pool;
    state.counters["serial_us"] = serial;
    state.counters["job_over_serial"] = serial > 0 ? pool / serial : 0;
    state.counters["job_cpu_us"] = median(pool_cpu_us);
    state.counters["serial_cpu_us"] = median(serial_cpu_us);
}
BENCHMARK(BM_PoolJobBesideSerialLoop)->Arg(2)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
