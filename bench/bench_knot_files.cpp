// Knot files: writing and reading a 20 000-bead knot in LOCF, LOCD, LOCS and plain text, in memory
// (the readers and writers alone) and through the save and load workers on disk (with the
// temporary file, the sync and the rename of a save).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bench/bench_scratch.h"
#include "core/parameters.h"
#include "io/load_save.h"
#include "io/native_file.h"
#include "io/text_formats.h"
#include "model/knot_arrays.h"
#include "model/tangle_holders.h"

// Fills the global knot with n beads on one continuous curve and cuts it into consecutive closed
// components. Each gets n / components beads and the last also takes the remainder: 20000 beads in
// 4 components give 0-4999, 5000-9999, 10000-14999 and 15000-19999, while 10 beads in 3 would give
// 0-2, 3-5 and 6-9. components must be at least 1, since it divides n.
static void make_knot(int n, int components) {
    // The arrays only ever grow here, so repeated runs at the same size reuse them.
    if (knot.bead_capacity < n + 10) allocate_beads(n + 10, 1);
    if (knot.component_capacity < components + 2) allocate_components(components + 2, 1);
    knot.bead_count = n;
    knot.component_count = components;
    int per = n / components;
    for (int c = 0; c < components; c++) {
        ComponentRecord& r = knot.component_table[c];
        r.first_bead = c * per;
        r.last_bead = c == components - 1 ? n - 1 : (c + 1) * per - 1;
        r.closed = 1;
    }
    for (int i = 0; i < n; i++)
        knot.bead_positions[i] = Vec3{3 * std::cos(i * 0.01), 3 * std::sin(i * 0.013), std::sin(i * 0.007)};
    // Comes last because the counts, component ranges and positions must be in place first.
    rebuild_bead_links();
}

static std::string written(bool text) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    if (text) write_text_knot_file(f);
    else write_native_knot_file(f);
    // Closing flushes the stream and settles buf and len; before that they may not cover all the
    // output. The buffer is then ours to free.
    std::fclose(f);
    // Built with the length, since native files are binary and may hold zero bytes.
    std::string out(buf, len);
    std::free(buf);
    return out;
}

// state.range(0): the sformat (0 LOCF, 14 LOCD, 1 LOCS, 3 text).
static void BM_WriteKnot(benchmark::State& state) {
    set_default_parameters();
    make_knot(20000, 4);
    // The native writer is handed only the stream, so the format must be set before written()
    // runs.
    params.sformat = static_cast<int>(state.range(0));
    bool text = params.sformat == 3;
    for (auto _ : state) benchmark::DoNotOptimize(written(text));
    params.sformat = 0;
}
BENCHMARK(BM_WriteKnot)->Arg(0)->Arg(14)->Arg(1)->Arg(3)->Iterations(100)->Unit(benchmark::kMicrosecond);

static void BM_ReadKnot(benchmark::State& state) {
    set_default_parameters();
    params.silent = 1;
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    make_knot(20000, 4);
    params.sformat = static_cast<int>(state.range(0));
    bool text = params.sformat == 3;
    std::string bytes = written(text);
    params.sformat = 0;
    for (auto _ : state) {
        // Zeroed so that beads left from the previous pass cannot satisfy the count check below.
        knot.bead_count = 0;
        knot.component_count = 0;
        reset_native_read_state();
        // The stream reads directly from the string's storage, so bytes must outlive it.
        FILE* f = fmemopen(&bytes[0], bytes.size(), "rb");
        int ok = text ? read_text_knot_file(f) : read_native_knot_file(f);
        std::fclose(f);
        if (!ok || knot.bead_count != 20000) state.SkipWithError("read failed");
    }
    params.silent = 0;
}
BENCHMARK(BM_ReadKnot)->Arg(0)->Arg(14)->Arg(1)->Arg(3)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The whole commands' workers on disk: save (temporary file, sync, rename) and load (open,
// recognise, read, check, follow-up steps).
static void BM_SaveAndLoadFile(benchmark::State& state) {
    set_default_parameters();
    params.silent = 1;
    params.verbose = 0;
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    make_knot(20000, 4);
    int format = static_cast<int>(state.range(0));
    const BenchScratch scratch("files");
    const std::string folder = scratch.path();
    if (folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::string name = std::string(folder) + (format == 3 ? "/bench.txt" : "/bench.k");
    params.sformat = format;
    for (auto _ : state) {
        // The save comes first because the first load needs the file; later passes replace it with
        // the knot just loaded.
        if (!save_knot_to_file(name.c_str(), 1)) state.SkipWithError("save failed");
        if (!load_knot_file(name.c_str(), "", 1)) state.SkipWithError("load failed");
    }
    // Parameters are global to the process, so later benchmarks would inherit this format.
    params.sformat = 0;
    unlink(name.c_str());
    params.silent = 0;
    params.verbose = 1;
}
BENCHMARK(BM_SaveAndLoadFile)->Arg(0)->Arg(14)->Arg(1)->Arg(3)->Iterations(100)->Unit(benchmark::kMicrosecond);
