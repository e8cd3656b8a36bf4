// Standard output into a pipe, as when a script's output is piped on: 20 000 prompts and
// answer lines through print_text beside a plain reference in the same run, the same bytes
// written with one stdio call each into a fully buffered stream on the same pipe. A reader
// thread drains the pipe so neither side waits on a full pipe.
// And the output routine's own write path: a writer of small records (a million lines of 24 bytes,
// one fputs each) into an output stream, beside the same lines into a plain fopen stream of a new
// file in the same folder, each closed (the routine's close renames its temporary into place).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "bench/bench_scratch.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"

namespace {

void BM_PromptsIntoAPipe(benchmark::State& state) {
    int fds[2];
    if (pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::thread reader([fd = fds[0]] {
        char buf[1 << 16];
        while (read(fd, buf, sizeof buf) > 0) {
        }
    });
    std::fflush(stdout);
    int saved_stdout = dup(1);
    dup2(fds[1], 1);
    FILE* plain = fdopen(dup(fds[1]), "w");
    setvbuf(plain, nullptr, _IOFBF, BUFSIZ);
    int saved_graphics = graphics_enabled, saved_silent = params.silent;
    graphics_enabled = 0;
    params.silent = 0;
    const int lines = 20000;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; i++) {
            print_text("Quixoran> ");
            print_text("energy is 12.345678\n");
        }
        flush_standard_output();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; i++) {
            std::fputs("Quixoran> ", plain);
            std::fputs("energy is 12.345678\n", plain);
        }
        std::fflush(plain);
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    graphics_enabled = saved_graphics;
    params.silent = saved_silent;
    std::fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    std::fclose(plain);
    close(fds[1]);
    reader.join();
    close(fds[0]);
    state.counters["print/plain"] = ours / reference;
}
BENCHMARK(BM_PromptsIntoAPipe)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_OutputRoutineSmallWrites(benchmark::State& state) {
    const BenchScratch scratch("output");
    const std::string folder = scratch.path();
    if (folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string ours_path = std::string(folder) + "/ours", plain_path = std::string(folder) + "/plain";
    const int lines = 1000000;
    const char* line = "12.345678 -0.250000 1\n";  // 24 bytes with its end
    double ours = 0, reference = 0;
    auto write_lines = [&](FILE* f) {
        for (int i = 0; i < lines; i++) std::fputs(line, f);
    };
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        FILE* f = open_output_path(ours_path);
        if (f) {
            write_lines(f);
            std::fclose(f);
        }
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        FILE* g = std::fopen(plain_path.c_str(), "wb");
        if (g) {
            write_lines(g);
            std::fclose(g);
        }
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::remove(ours_path.c_str());
        std::remove(plain_path.c_str());
    }
    state.counters["routine/plain"] = ours / reference;
}
BENCHMARK(BM_OutputRoutineSmallWrites)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace
