// Loading large native files (10^5 and 10^6 beads, the default LOCF format) through the whole load
// worker (backup of the replaced knot, the undo snapshot, the reader with every check, the
// knot-changed update) beside a plain read-and-decode of the same file in the same run: read
// the bytes, decode the big-endian floats into a fresh array of points.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/parameters.h"
#include "io/byte_order.h"
#include "io/load_save.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/tangle_holders.h"

namespace {

void make_large_knot(int n) {
    if (knot.bead_capacity < n + 10) allocate_beads(n + 10, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    knot.bead_count = n;
    knot.component_count = 1;
    ComponentRecord& r = knot.component_table[0];
    r.first_bead = 0;
    r.last_bead = n - 1;
    r.closed = 1;
    for (int i = 0; i < n; i++)
        knot.bead_positions[i] = Vec3{3 * std::cos(i * 0.01), 3 * std::sin(i * 0.013), std::sin(i * 0.007)};
    rebuild_bead_links();
}

// The plain reference: the whole file in one read, then the LOCF payload decoded.
size_t plain_read_and_decode(const char* name, std::vector<Vec3>* out) {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::rewind(f);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const unsigned char* tag = static_cast<const unsigned char*>(memmem(bytes.data(), got, "LOCF", 4));
    if (!tag) return 0;
    size_t n = decode_be_u32(tag + 4) / 12;
    const unsigned char* q = tag + 8;
    std::vector<Vec3> pts(n);
    for (size_t i = 0; i < n; i++, q += 12) pts[i] = {decode_be_f32(q), decode_be_f32(q + 4), decode_be_f32(q + 8)};
    out->swap(pts);
    return n;
}

double seconds_of(const std::chrono::steady_clock::time_point& t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LoadLargeNative(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    set_default_parameters();
    params.silent = 1;
    params.verbose = 0;
    params.sformat = 0;
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    make_large_knot(n);
    const BenchScratch scratch("files");
    const std::string folder = scratch.path();
    if (folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::string name = std::string(folder) + "/large.k";
    if (!save_knot_to_file(name.c_str(), 1)) state.SkipWithError("save failed");
    double load_s = 0, plain_s = 0;
    std::vector<Vec3> plain;
    for (auto _ : state) {
        plain.clear();
        plain.shrink_to_fit();
        auto t0 = std::chrono::steady_clock::now();
        if (plain_read_and_decode(name.c_str(), &plain) != static_cast<size_t>(n)) state.SkipWithError("plain read");
        plain_s += seconds_of(t0);
        clear_memo_store();
        undo_armed = 1;  // as a typed load command: one undo snapshot of the replaced knot
        t0 = std::chrono::steady_clock::now();
        if (!load_knot_file(name.c_str(), "", 1) || knot.bead_count != n) state.SkipWithError("load failed");
        load_s += seconds_of(t0);
    }
    clear_memo_store();
    unlink(name.c_str());
    double k = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1e3 * load_s / k;
    state.counters["plain_ms"] = 1e3 * plain_s / k;
    state.counters["load/plain"] = load_s / plain_s;
    params.silent = 0;
    params.verbose = 1;
}
BENCHMARK(BM_LoadLargeNative)->Arg(100000)->Arg(1000000)->ArgName("beads")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
