// Files of many knots: sequence next over 10 000 CUBE records and over a 1 000-knot native
// sequence (beside a load of the same knot), and one tween frame of a 5 000-bead movie beside two
// plain frame copies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "io/knot_sequence.h"
#include "io/load_save.h"
#include "io/native_file.h"
#include "io/tween.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/tangle_holders.h"

namespace {

// Each benchmark calls this first. Parameters are reset on every call, but the holders, commands
// and arrays are set up only if missing or too small, so later benchmarks in the same process
// reuse them. The 20010 beads cover the largest ring made here, 5000.
void prepare() {
    set_default_parameters();
    params.silent = 1;
    params.verbose = 0;
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    if (!command_exists("sequence")) register_all_commands();
    if (knot.bead_capacity < 20010) allocate_beads(20010, 1);
    if (knot.component_capacity < 10) allocate_components(10, 1);
}

// Gives "" when no folder could be made. Otherwise the file sits directly inside its scratch
// folder, which remove_scratch relies on.
std::string scratch_file(const char* name) {
    const std::string folder = make_scratch_folder("bench-multiknot", QX_BENCH_SCRATCH);
    return folder.empty() ? "" : folder + "/" + name;
}

// Cuts the path at its last slash and removes that whole folder, so pass only paths that came from
// scratch_file.
void remove_scratch(const std::string& path) { remove_scratch_folder(path.substr(0, path.rfind('/'))); }

// A closed lattice ring of n steps (n/2 east, then n/2 west one row up, closing south).
void write_cube_ring(FILE* f, int half) {
    // The two extra steps are the single codes 0 and 3 that join the rows: half = 24 gives 50
    // steps.
    const int n = 2 * half + 2;
    std::vector<int> codes;
    for (int i = 0; i < half; i++) codes.push_back(1);
    codes.push_back(0);
    for (int i = 0; i < half; i++) codes.push_back(2);
    codes.push_back(3);
    // Three bits a step, lowest bit first, then 1 bits up to a whole byte: 50 steps make 150 bits,
    // padded to 152, or 19 bytes.
    std::vector<unsigned char> bits;
    for (int c : codes)
        for (int k = 0; k < 3; k++) bits.push_back((c >> k) & 1);
    while (bits.size() % 8) bits.push_back(1);
    unsigned char head[24] = {'C', 'U', 'B', 'E'};
    // Counts the data bytes plus the 16 header bytes that follow this field: for n = 50, 19 + 16 =
    // 35, in a record of 43 bytes. It must agree with the padding above, or the next record would
    // not start where the length says.
    const unsigned length = ((3 * n + 7) >> 3) + 16;
    // Both numbers are stored highest byte first; header bytes 12 to 23 stay zero.
    for (int k = 0; k < 4; k++) head[4 + k] = static_cast<unsigned char>(length >> (24 - 8 * k));
    for (int k = 0; k < 4; k++) head[8 + k] = static_cast<unsigned char>(static_cast<unsigned>(n) >> (24 - 8 * k));
    std::fwrite(head, 1, 24, f);
    for (size_t i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        // The first bit lands in the lowest place, so eight bits from a run of code 1
        // (1,0,0,1,0,0,1,0) give 1 + 8 + 64 = 73.
        for (int k = 0; k < 8; k++) byte |= bits[i + k] << k;
        std::fputc(byte, f);
    }
}

// Overwrites the global knot in place with one closed component and allocates nothing, so prepare
// must have run and n must fit the bead capacity.
void make_ring(int n) {
    knot.bead_count = n;
    knot.component_count = 1;
    ComponentRecord& r = knot.component_table[0];
    r.first_bead = 0;
    r.last_bead = n - 1;
    r.closed = 1;
    for (int i = 0; i < n; i++) {
        // t stops one step short of a full turn, so the last bead does not repeat the first; the
        // closed flag supplies the final edge.
        double t = 2 * M_PI * i / n;
        knot.bead_positions[i] = Vec3{(2 + std::cos(3 * t)) * std::cos(2 * t), (2 + std::cos(3 * t)) * std::sin(2 * t), std::sin(3 * t)};
    }
    rebuild_bead_links();
}

}  // namespace

static void BM_SequenceNextCubeRecords(benchmark::State& state) {
    prepare();
    std::string path = scratch_file("rings.cube");
    FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < 10000; i++) write_cube_ring(f, 24);
    std::fclose(f);
    // Opening and closing the sequence are timed too, spread over its 10 000 records.
    for (auto _ : state) {
        open_sequence(path.c_str());
        while (!sequence_end_reached()) sequence_next();
        close_sequence();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    remove_scratch(path);
    params.silent = 0;
}
BENCHMARK(BM_SequenceNextCubeRecords)->Iterations(5)->Unit(benchmark::kMillisecond);

// Per knot, the sequence's next should cost no more than a load of the same knot.
static void BM_SequenceNextNativeKnots(benchmark::State& state) {
    prepare();
    make_ring(200);
    std::string path = scratch_file("knots.k");
    FILE* f = std::fopen(path.c_str(), "wb");
    // The same knot is written 1000 times end to end, so each step of the sequence reads equal
    // work.
    for (int i = 0; i < 1000; i++) write_native_knot_file(f);
    std::fclose(f);
    for (auto _ : state) {
        open_sequence(path.c_str());
        while (!sequence_end_reached()) sequence_next();
        close_sequence();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    remove_scratch(path);
    params.silent = 0;
}
BENCHMARK(BM_SequenceNextNativeKnots)->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_LoadSameKnotThousandTimes(benchmark::State& state) {
    prepare();
    make_ring(200);
    std::string path = scratch_file("one.k");
    FILE* f = std::fopen(path.c_str(), "wb");
    write_native_knot_file(f);
    std::fclose(f);
    for (auto _ : state)
        for (int i = 0; i < 1000; i++) load_knot_file(path.c_str(), "", 1);
    // Counted per knot as in BM_SequenceNextNativeKnots, so the two items-per-second figures
    // compare directly.
    state.SetItemsProcessed(state.iterations() * 1000);
    remove_scratch(path);
    params.silent = 0;
}
BENCHMARK(BM_LoadSameKnotThousandTimes)->Iterations(5)->Unit(benchmark::kMillisecond);

// One tween frame (the pair's points blended into the current knot's beads) against two plain
// frame copies, at 5 000 beads; the pair is taken once, as the player does when it begins.
static void BM_TweenFrame(benchmark::State& state) {
    prepare();
    make_ring(5000);
    Knot a, b, movie_knot;
    a.copyFromGlobalKnot();
    // Frame b is frame a raised by 1 in z, so both have the same beads; a has to be captured
    // before this shift.
    for (int i = 0; i < knot.bead_count; i++) knot.bead_positions[i].z += 1;
    b.copyFromGlobalKnot();
    movie_knot = a;
    TweenPair pair;
    if (!pair.begin(movie_knot, a, b)) state.SkipWithError("tween failed");
    double p = 0;
    for (auto _ : state) {
        // Steps the blend by 0.01 and returns to 0 once past 0.99, so successive frames differ.
        p = p > 0.99 ? 0 : p + 0.01;
        pair.write_current(movie_knot, a, b, p);
        benchmark::DoNotOptimize(knot.bead_positions[0]);
    }
    params.silent = 0;
}
BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMicrosecond);

static void BM_TwoFrameCopies(benchmark::State& state) {
    prepare();
    make_ring(5000);
    Knot a;
    a.copyFromGlobalKnot();
    for (auto _ : state) {
        // Two copies an iteration stand for the two frames a tween reads.
        a.copyToGlobalKnot();
        a.copyToGlobalKnot();
    }
    params.silent = 0;
}
BENCHMARK(BM_TwoFrameCopies)->Unit(benchmark::kMicrosecond);
