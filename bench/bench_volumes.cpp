// mrcout at 400 voxels with cyl-rad 3 on the torus knot (3, 2) of 1000 beads, beside a plain loop
// that fills the same grid and the same cubes with memset and writes the same bytes in the same
// run (about 2 times is the aim); and `sound out 60` beside fwrite of the same bytes (about 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
#include "bench_shapes.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

namespace {

// Times whole command lines of the program against plain loops that put out as many bytes, so each
// result is a ratio taken on the same machine in the same run. The two benchmarks alternate the
// command and its plain counterpart within one iteration and sum the two times separately. Output
// capture is on only while the command runs, and the captured text is dropped after the clock has
// been read.
double seconds_of(const std::string& line) {
    capture_output = 1;
    auto t0 = std::chrono::steady_clock::now();
    execute_command_line(line.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    capture_output = 0;
    captured_output.clear();
    return s;
}

// A file that cannot be examined counts as 0 bytes.
double file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
}

// The grid filled with 128, a cube of side 7 set at every sample cell (no skipping), written out.
double plain_fill_seconds(const std::string& path, int s) {
    auto t0 = std::chrono::steady_clock::now();
    const size_t n = static_cast<size_t>(s);
    // At s = 400 this is 64,000,000 bytes, one per voxel; allocating and filling them is part of
    // the measured time.
    std::vector<unsigned char> grid(n * n * n);
    std::memset(grid.data(), 128, grid.size());
    const int h = s / 2, r = 3;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = knot.bead_positions[b];
        const Vec3& q = knot.bead_positions[knot.next_bead[b]];
        for (int t = 0; t < 33; t++) {
            // f stops at 32/33, so the next bead is sampled once, as the start of its own edge.
            const double f = t / 33.0;
            int c[3];
            for (int k = 0; k < 3; k++) {
                // Ten voxels to a unit of length, with the origin at the middle voxel: at s = 400
                // a coordinate of 1.5 gives 15 + 200 = 215.
                int v = static_cast<int>(std::lround(10 * ((1 - f) * p[k] + f * q[k]))) + h;
                c[k] = v < 2 ? 2 : v > s - 3 ? s - 3 : v;
            }
            for (int z = c[2] - r; z <= c[2] + r; z++)
                for (int y = c[1] - r; y <= c[1] + r; y++)
                    if (z >= 0 && z < s && y >= 0 && y < s)
                        std::memset(&grid[c[0] - r + n * (y + n * z)], 126, 2 * r + 1);
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(grid.data(), 1, grid.size(), f);
        std::fclose(f);
    }
    // Read before the removal, so deleting the file is not timed.
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::remove(path.c_str());
    return secs;
}

// Writes in blocks of 65536 bytes with a shorter last one: 100000 bytes go out as 65536 and then
// 34464. With 0 bytes the file is only created and closed.
double plain_fwrite_seconds(const std::string& path, double bytes) {
    std::vector<char> chunk(1 << 16, 'x');
    auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    for (double left = bytes; f && left > 0; left -= static_cast<double>(chunk.size()))
        std::fwrite(chunk.data(), 1, left < chunk.size() ? static_cast<size_t>(left) : chunk.size(), f);
    if (f) std::fclose(f);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::remove(path.c_str());
    return s;
}

void BM_MrcoutAgainstMemset(benchmark::State& state) {
    const BenchScratch scratch("mrc");
    const std::string folder = scratch.path();
    if (folder.empty() || !make_command_torus(1000)) {
        state.SkipWithError("no scratch folder or no torus knot");
        return;
    }
    const std::string dir = folder;
    params.cyl_rad = 3;
    // Set outside the loop, so that only the writing command is timed; it must match the 400 given
    // to the plain fill.
    seconds_of("mrcout -size 400");
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += seconds_of("mrcout " + dir + "/v");
        std::remove((dir + "/v.mrc").c_str());
        plain += plain_fill_seconds(dir + "/plain", 400);
    }
    seconds_of("mrcout -size 200");
    state.counters["mrcout_s"] = ours / state.iterations();
    // A ratio of the summed times, so a slow iteration weighs by its length.
    state.counters["mrcout_over_memset"] = plain > 0 ? ours / plain : 0;
}
// The time the library reports spans both halves of an iteration; the counters hold the separate
// figures.
BENCHMARK(BM_MrcoutAgainstMemset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SoundAgainstFwrite(benchmark::State& state) {
    const BenchScratch scratch("sound");
    const std::string folder = scratch.path();
    if (folder.empty() || !make_command_torus(1000)) {
        state.SkipWithError("no scratch folder or no torus knot");
        return;
    }
    const std::string dir = folder;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += seconds_of("sound " + dir + "/s 60");
        // The size has to be taken before the file is removed, since it sets how much the plain
        // write puts out.
        const double bytes = file_size(dir + "/s.au");
        std::remove((dir + "/s.au").c_str());
        plain += plain_fwrite_seconds(dir + "/plain", bytes);
    }
    state.counters["sound_s"] = ours / state.iterations();
    state.counters["sound_over_fwrite"] = plain > 0 ? ours / plain : 0;
}
BENCHMARK(BM_SoundAgainstFwrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
