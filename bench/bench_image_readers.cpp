// Loading an 8192 x 8192 P6 file with load_ppm_pgm beside a plain fread of the same bytes in the
// same run (at least half the fread's speed is the aim; the ratio is reported as a counter), and
// drawing 10 000 entities of equal state through a stub GL layer that counts state calls (none
// after the first entity is the aim).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/output.h"
#include "scenery/eobj.h"
#include "scenery/image_readers.h"

namespace {

const std::string& big_ppm() {
    static std::string path;
    if (path.empty()) {
        path = bench_run_file("big.ppm");
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fprintf(f, "P6\n8192 8192\n255\n");
        std::vector<unsigned char> row(8192 * 3);
        for (size_t i = 0; i < row.size(); i++) row[i] = static_cast<unsigned char>(i * 7);
        for (int y = 0; y < 8192; y++) std::fwrite(row.data(), 1, row.size(), f);
        std::fclose(f);
    }
    return path;
}

double fread_seconds(const std::string& path) {
    auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes(static_cast<size_t>(8192) * 8192 * 3 + 64);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LoadBigPpm(benchmark::State& state) {
    const std::string& path = big_ppm();
    double ours = 0, plain = 0;
    for (auto _ : state) {
        plain += fread_seconds(path);
        auto t0 = std::chrono::steady_clock::now();
        int w, h;
        unsigned char* rgb = load_ppm_pgm(path.c_str(), &w, &h);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!rgb) state.SkipWithError("load failed");
        std::free(rgb);
    }
    state.counters["fread_speed_ratio"] = ours > 0 ? plain / ours : 0;  // 0.5 or more is the aim
}
BENCHMARK(BM_LoadBigPpm)->Unit(benchmark::kMillisecond)->Iterations(3);

int state_calls = 0;
void count_cap(unsigned) { state_calls++; }
void count_colour(double, double, double, double) { state_calls++; }
void count_size(float) { state_calls++; }
void no_normal(double, double, double) {}
void no_begin(unsigned) {}
void no_end() {}
void no_vertex(double, double, double) {}
void no_tex(double, double) {}
void count_bind(unsigned, unsigned) { state_calls++; }
void no_push(unsigned) {}
void no_pop() {}
void no_colour_material(unsigned, unsigned) {}
void no_material(int) {}
unsigned no_make(const unsigned char*, int, int) { return 0; }
void no_delete(unsigned) {}

void BM_DrawEqualEntities(benchmark::State& state) {
    std::string text = "4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\nb 0\nc 0.5 0.5 0.5\n";
    for (int k = 0; k < 10000; k++) text += "f 0 1 2 3\n";
    std::istringstream in(text);
    capture_output = 1;
    eOBJptr o = read_entity_file(in, 0, 1.0);
    capture_output = 0;
    const EobjGl saved = eobj_gl;
    eobj_gl = {count_cap, count_cap, count_colour, count_size, count_size, no_normal, no_begin, no_end, no_vertex,
               no_tex, count_bind, no_push, no_pop, no_colour_material, no_material, no_make, no_delete};
    for (auto _ : state) {
        state_calls = 0;
        draw_eobj(o);
    }
    state.counters["state_calls_per_draw"] = state_calls;  // the preparation's only
    eobj_gl = saved;
    release_eobj(o);
}
BENCHMARK(BM_DrawEqualEntities)->Unit(benchmark::kMicrosecond);

}  // namespace
