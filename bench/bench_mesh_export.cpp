// export and binary stlout of the torus knot (3, 2) of 20000 beads at 12 sections per bead (about
// 2.9 M quads), each beside a plain fwrite loop writing the same number of bytes in the same run
// (the first run of each apart from the steady ones);
// every mesh and volume writer (povray, jvxout, ssave of a spun surface, export, binary stlout)
// beside a plain fwrite of its own bytes to a new file, and, replacing an old file, beside a plain
// fwrite over an old file followed by the fsync that the output routine makes before such a
// rename; and the tube mesher's time per bead from 2000 to 20000 beads, which should stay flat.
// The writers run as a user runs them, with `smart` on: each pays for the twist fix before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
#include "bench_shapes.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "export/mesh_text.h"
#include "model/knot_arrays.h"
#include "mesh/tube_mesher.h"

namespace {

// The writers' knot in the drawing mode they draw (smooth tubes), whatever an earlier benchmark left.
bool make_torus(int beads, int ncur) {
    if (!make_command_torus(beads)) return false;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    knot.component_table[0].ncur = ncur;
    params.ncurve = ncur;
    return true;
}

double file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
}

// The same number of bytes through fwrite in 64 KB pieces (or pieces of the size given): what the
// disk and the C library allow; with sync, also flushed and synced to the disk as the output
// routine does before a rename that replaces an old file. Unless kept, the file is removed
// afterwards.
double plain_fwrite_seconds(const std::string& path, double bytes, bool sync = false, bool remove = true,
                            size_t piece = 1 << 16) {
    std::vector<char> chunk(piece, 'x');
    auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    for (double left = bytes; f && left > 0; left -= static_cast<double>(chunk.size()))
        std::fwrite(chunk.data(), 1, left < chunk.size() ? static_cast<size_t>(left) : chunk.size(), f);
    if (f && sync) {
        std::fflush(f);
        fsync(fileno(f));
    }
    if (f) std::fclose(f);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (remove) std::remove(path.c_str());
    return s;
}

// The file's own bytes (read in first, untimed) written to a new file by one plain fwrite loop of
// megabyte pieces: the goal's reference, the same bytes from memory that the writer had to make.
double own_fwrite_seconds(const std::string& file, const std::string& path) {
    std::string bytes;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
        char chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, n);
        std::fclose(in);
    }
    auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        constexpr size_t kPiece = 1 << 20;
        for (size_t at = 0; at < bytes.size(); at += kPiece)
            std::fwrite(bytes.data() + at, 1, std::min(kPiece, bytes.size() - at), f);
        std::fclose(f);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::remove(path.c_str());
    return s;
}

double timed(const std::string& line) {
    capture_output = 1;
    auto t0 = std::chrono::steady_clock::now();
    execute_command_line(line.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    capture_output = 0;
    captured_output.clear();
    return s;
}

void BM_MeshFilesAgainstFwrite(benchmark::State& state) {
    const BenchScratch scratch("mesh");
    const std::string folder = scratch.path();
    if (folder.empty() || !make_torus(20000, 12)) {
        state.SkipWithError("no scratch folder or no torus knot");
        return;
    }
    const std::string dir = folder;
    // One file of each kind and its fwrite reference: bytes per second of each. The reference is
    // taken just before (with the byte count of the kind's previous file, once there is one) and
    // just after, and the two averaged, so a change of the machine's load within the run weighs on
    // both sides alike.
    auto rates = [&](const std::string& line, const std::string& file, double* last_bytes, double* rate,
                     double* plain) {
        double before = *last_bytes > 0 ? *last_bytes / plain_fwrite_seconds(dir + "/plain", *last_bytes) : 0;
        double s = timed(line);
        double bytes = file_size(file);
        std::remove(file.c_str());
        double after = bytes / plain_fwrite_seconds(dir + "/plain", bytes);
        *rate += bytes / s;
        *plain += before > 0 ? (before + after) / 2 : after;
        *last_bytes = bytes;
    };
    double obj_bytes = 0, stl_bytes = 0;
    auto export_rates = [&](double* rate, double* plain) {
        rates("export " + dir + "/b", dir + "/b.obj", &obj_bytes, rate, plain);
    };
    auto stl_rates = [&](double* rate, double* plain) {
        rates("stlout " + dir + "/s", dir + "/s.stl", &stl_bytes, rate, plain);
    };
    timed("stlout flavour binary");
    // The first run of each in the process also pays for its first use of the mesh memory (the
    // mesher's and the screen's rings, about 140 MB each, a fault per page): shown on its own, the
    // later runs are the writers' steady speed.
    double obj_cold = 0, obj_cold_plain = 0, stl_cold = 0, stl_cold_plain = 0;
    export_rates(&obj_cold, &obj_cold_plain);
    stl_rates(&stl_cold, &stl_cold_plain);
    double obj_rate = 0, stl_rate = 0, obj_plain = 0, stl_plain = 0;
    for (auto _ : state) {
        export_rates(&obj_rate, &obj_plain);
        stl_rates(&stl_rate, &stl_plain);
    }
    state.counters["export_MB_per_s"] = obj_rate / state.iterations() / 1e6;
    state.counters["export_over_fwrite"] = obj_plain > 0 ? obj_rate / obj_plain : 0;
    state.counters["stl_MB_per_s"] = stl_rate / state.iterations() / 1e6;
    state.counters["stl_over_fwrite"] = stl_plain > 0 ? stl_rate / stl_plain : 0;
    state.counters["export_first_over_fwrite"] = obj_cold_plain > 0 ? obj_cold / obj_cold_plain : 0;
    state.counters["stl_first_over_fwrite"] = stl_cold_plain > 0 ? stl_cold / stl_cold_plain : 0;
}
BENCHMARK(BM_MeshFilesAgainstFwrite)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each writer's file beside the plain reference of the same bytes, taken right after it so both see
// the same load; a ratio is the writer's bytes per second over the reference's (the goal: at
// least 1/1.5). A new target is renamed into place without a sync, so it stands beside the file's
// own bytes, read into memory first, written to a new file by a plain fwrite loop of megabyte
// pieces (`_over_fwrite`: the median of the runs' ratios, each run beside its own reference). A
// file that replaces one with contents is synced before its rename, so it stands beside a plain
// fwrite over an existing file of the same size followed by an fsync (`_replacing_over_synced`).
void BM_WritersAgainstFwrite(benchmark::State& state) {
    const DrawingModeKept mode;  // spin leaves the four-dimensional drawing
    const BenchScratch scratch("writers");
    const std::string folder = scratch.path();
    if (folder.empty() || !make_torus(20000, 3)) {
        state.SkipWithError("no scratch folder or no torus knot");
        return;
    }
    const std::string dir = folder;
    // The resource files a user's psout copies (the string psmodes' procedures): without them
    // its file lacks them, and every psout reports the missing file.
    const std::string saved_resource = resource_dir;
    resource_dir = QX_SOURCE_HOME "/resource";
    struct Writer {
        const char* name;
        std::string before;  // run once, untimed, before the writer's first line
        std::string line, file;
        int beads = 0;  // a knot of its own, of this many beads (the 20 000-bead one is put back after)
        double replacing = 0, synced = 0, bytes = 0;
        std::vector<double> ratios = {};
    };
    // The spun surface last: spin turns the scene into the surface, which the tube writers would
    // then find empty.
    std::vector<Writer> writers = {
        {"export", "", "export " + dir + "/b", dir + "/b.obj"},
        {"stl", "stlout flavour binary", "stlout " + dir + "/s", dir + "/s.stl"},
        {"jvxout", "", "jvxout " + dir + "/j", dir + "/j.jvx"},
        {"povray", "", "povray " + dir + "/p", dir + "/p.pov"},
        {"psout", "", "psout " + dir + "/e", dir + "/e.eps"},
        // The patch family: shaded triangle images of every visible patch of the tube.
        {"psout_patches", "psmode = 0", "psout " + dir + "/f", dir + "/f.eps"},
        // The default psmode on a user's large knot, a file of some 30 MB: its speed as well as its
        // fixed costs.
        {"psout_large", "psmode = 40", "psout " + dir + "/g", dir + "/g.eps", 500000},
        {"ssave", "spin 60", "ssave " + dir + "/u", dir + "/u.4ds"},
    };
    const int runs = std::getenv("QX_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("QX_BENCH_RUNS"))) : 5;
    const std::string plain = dir + "/plain";
    // QX_BENCH_WRITER=NAME runs that writer alone and prints each run beside its reference.
    const char* only = std::getenv("QX_BENCH_WRITER");
    for (auto _ : state)
    for (Writer& w : writers) {
        if (only && w.name != std::string(only)) continue;
        if (w.beads > 0 && !make_torus(w.beads, 3)) continue;
        if (!w.before.empty()) timed(w.before);
        capture_output = 1;
        execute_command_line(w.line.c_str());  // the first run pays for the first use of the mesh memory
        capture_output = 0;
        if (file_size(w.file) <= 0) std::fprintf(stderr, "%s wrote nothing: %s\n", w.name, captured_output.c_str());
        captured_output.clear();
        std::remove(w.file.c_str());
        for (int k = 0; k < runs; k++) {
            double s = timed(w.line);
            w.bytes = file_size(w.file);
            double own = own_fwrite_seconds(w.file, plain);
            std::remove(w.file.c_str());
            w.ratios.push_back(own / s);
            if (only) std::fprintf(stderr, "%s %.1f ms, its bytes by fwrite of megabytes %.1f ms: %.2f\n", w.name, s * 1e3, own * 1e3, own / s);
        }
        // The replacing runs: each finds on the disk the file the one before wrote (the first, the
        // second of two untimed ones, which replaced the first and so was synced); the reference's
        // old file is written and synced untimed too.
        timed(w.line);
        timed(w.line);
        for (int k = 0; k < runs; k++) {
            double s = timed(w.line);
            w.replacing += file_size(w.file) / s;
            plain_fwrite_seconds(plain, w.bytes, true, false);
            w.synced += w.bytes / plain_fwrite_seconds(plain, w.bytes, true);
        }
        std::remove(w.file.c_str());
        if (w.beads > 0) make_torus(20000, 3);
    }
    resource_dir = saved_resource;
    for (Writer& w : writers) {
        state.counters[std::string(w.name) + "_MB"] = w.bytes / 1e6;
        std::sort(w.ratios.begin(), w.ratios.end());
        state.counters[std::string(w.name) + "_over_fwrite"] = w.ratios.empty() ? 0 : w.ratios[w.ratios.size() / 2];
        state.counters[std::string(w.name) + "_replacing_over_synced"] = w.synced > 0 ? w.replacing / w.synced : 0;
    }
}
BENCHMARK(BM_WritersAgainstFwrite)->Unit(benchmark::kMillisecond)->Iterations(1);

// Text made by our formatter and by the plain snprintf loop into rooms of the same size, each timed,
// one core: nanoseconds an item of each (`unit`), their ratio, and the check that the bytes are
// the same. ours(q) and plain(p) write the whole text from there and return its end.
template <class Ours, class Plain>
void text_beside_snprintf(benchmark::State& state, size_t room, size_t items, const std::string& unit, Ours ours,
                          Plain plain) {
    std::string ours_text(room, ' '), plain_text(room, ' ');
    double ours_s = 0, plain_s = 0;
    size_t ours_n = 0, plain_n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        char* q = ours(&ours_text[0]);
        auto t1 = std::chrono::steady_clock::now();
        char* p = plain(&plain_text[0]);
        auto t2 = std::chrono::steady_clock::now();
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
        ours_n = static_cast<size_t>(q - &ours_text[0]);
        plain_n = static_cast<size_t>(p - &plain_text[0]);
    }
    if (ours_n != plain_n || ours_text.compare(0, ours_n, plain_text, 0, plain_n) != 0)
        state.SkipWithError("the bytes differ");
    const double made = static_cast<double>(items) * static_cast<double>(state.iterations());
    state.counters["ns_per_" + unit] = ours_s / made * 1e9;
    state.counters["snprintf_ns_per_" + unit] = plain_s / made * 1e9;
    state.counters["over_snprintf"] = ours_s > 0 ? plain_s / ours_s : 0;
}

// The mesh writers' "%f" numbers beside the plain way a user would make them, snprintf with
// "%f", over the coordinates of a tube (one and two places before the point, either sign), one
// core: nanoseconds a number of each, and the check that the bytes are the same.
void BM_MeshNumbersBesideSnprintf(benchmark::State& state) {
    std::vector<double> values(1 << 18);
    unsigned long long x = 88172645463325252ULL;
    for (double& v : values) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        v = (static_cast<double>(x >> 11) * 0x1p-53 - 0.5) * 24;
    }
    text_beside_snprintf(
        state, values.size() * 16, values.size(), "number",
        [&](char* q) {
            for (double v : values) q += format_printf_number(q, v), *q++ = ' ';
            return q;
        },
        [&](char* p) {
            for (double v : values) p += std::snprintf(p, 64, "%f", v), *p++ = ' ';
            return p;
        });
}
BENCHMARK(BM_MeshNumbersBesideSnprintf)->Unit(benchmark::kMillisecond);

// A mesh's point lines ("v x y z"), the three numbers of each made at once, beside the plain way,
// snprintf with "v %f %f %f\n", over the points of a tube of radius 11 (one and two places
// before the point, either sign), one core: nanoseconds a line of each, and the check that the
// bytes are the same.
void BM_MeshPointLinesBesideSnprintf(benchmark::State& state) {
    std::vector<double> points(3 * (1 << 17));
    for (size_t i = 0; i < points.size() / 3; i++) {
        const double t = static_cast<double>(i) * 1e-3;
        points[3 * i] = 11 * std::cos(t) + 0.3 * std::sin(7 * t);
        points[3 * i + 1] = 11 * std::sin(t) - 0.2 * std::cos(5 * t);
        points[3 * i + 2] = 0.9 * std::sin(3 * t + static_cast<double>(i));
    }
    const size_t lines = points.size() / 3;
    text_beside_snprintf(
        state, lines * 48, lines, "line",
        [&](char* q) {
            for (size_t i = 0; i < lines; i++) {
                *q++ = 'v', *q++ = ' ';
                q = put_printf_numbers(q, points[3 * i], points[3 * i + 1], points[3 * i + 2]);
                *q++ = '\n';
            }
            return q;
        },
        [&](char* p) {
            for (size_t i = 0; i < lines; i++)
                p += std::snprintf(p, 128, "v %f %f %f\n", points[3 * i], points[3 * i + 1], points[3 * i + 2]);
            return p;
        });
}
BENCHMARK(BM_MeshPointLinesBesideSnprintf)->Unit(benchmark::kMillisecond);

void count_quad() {}

void BM_TubeMesherPerBead(benchmark::State& state) {
    int beads = static_cast<int>(state.range(0));
    if (!make_torus(beads, 4)) {
        state.SkipWithError("no torus knot");
        return;
    }
    set_tube_callbacks(TubeCallbacks{nullptr, nullptr, nullptr, nullptr, count_quad, nullptr, nullptr});
    for (auto _ : state) mesh_component(0);
    set_tube_callbacks(TubeCallbacks{});
    state.counters["ns_per_bead"] = benchmark::Counter(static_cast<double>(beads) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TubeMesherPerBead)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
