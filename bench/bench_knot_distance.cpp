// The rational knot distance data: decoding the shipped LZWE file and unpacking the one-move matrix,
// beside Debian ncompress's `uncompress` of the same 282 752 bytes as a .Z file (run as a user
// runs it, start-up included, with the cost of starting `true` beside it); and the shortest-path
// search between the two slots farthest apart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_scratch.h"
#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"
#include "io/lzw.h"

namespace {

const std::string kData = QX_SOURCE_HOME "/resource/knot-distances.lzwe";

void BM_DecodeDistanceData(benchmark::State& state) {
    FILE* null_stream = std::fopen("/dev/null", "w");
    distance_script_stream = null_stream;
    for (auto _ : state) {
        distance_output_lines.clear();
        benchmark::DoNotOptimize(load_distance_data(kData));
    }
    distance_script_stream = stdout;
    std::fclose(null_stream);
    state.SetBytesProcessed(int64_t(state.iterations()) * kDistanceDataBytes);
}
BENCHMARK(BM_DecodeDistanceData)->Unit(benchmark::kMicrosecond);

// Writes the decoded bytes as a .Z file with ncompress; empty when compress is not installed.
std::string dot_z_file() {
    static std::string made;
    if (!made.empty()) return made;
    if (std::system("command -v compress > /dev/null 2>&1 && command -v uncompress > /dev/null 2>&1") != 0) return "";
    int count = 0;
    uint8_t* bytes = read_lzwe_file(kData.c_str(), &count, false);
    if (!bytes) return "";
    std::string raw = bench_run_file("distance");
    FILE* f = std::fopen(raw.c_str(), "wb");
    if (f) {
        std::fwrite(bytes, 1, size_t(count), f);
        std::fclose(f);
    }
    delete[] bytes;
    if (std::system(("compress -f " + raw).c_str()) != 0) return "";
    made = raw + ".Z";
    return made;
}

void BM_NcompressUncompress(benchmark::State& state) {
    std::string z = dot_z_file();
    if (z.empty()) {
        state.SkipWithError("ncompress is not installed");
        return;
    }
    std::string command = "uncompress -c " + z + " > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * kDistanceDataBytes);
}
BENCHMARK(BM_NcompressUncompress)->Unit(benchmark::kMicrosecond);

void BM_StartTrue(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::system("true > /dev/null"));
}
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMicrosecond);

// Breadth-first distances over the loaded matrix, to find the pair of slots farthest apart.
std::pair<int, int> farthest_slots() {
    const RationalKnotSlots& t = rational_knot_slots;
    auto rational = [&](int k) { return (t.slot_p[k] || t.slot_q[k]) && t.slot_q[k] != kPlaceholderQ; };
    std::pair<int, int> best{0, 0};
    int best_d = -1;
    for (int a = 0; a < kRationalSlots; ++a) {
        if (!rational(a)) continue;
        std::vector<int> d(kRationalSlots, -1);
        std::deque<int> queue{a};
        d[a] = 0;
        while (!queue.empty()) {
            int u = queue.front();
            queue.pop_front();
            for (int v = 0; v < kRationalSlots; ++v)
                if (d[v] < 0 && rational(v) && distance_one_move(u, v)) {
                    d[v] = d[u] + 1;
                    queue.push_back(v);
                }
        }
        for (int b = 0; b < kRationalSlots; ++b)
            if (d[b] > best_d) best_d = d[b], best = {a, b};
    }
    return best;
}

void BM_ShortestPathFarthestSlots(benchmark::State& state) {
    FILE* null_stream = std::fopen("/dev/null", "w");
    distance_script_stream = null_stream;
    fill_rational_knot_table();
    // The farthest pair's graph has more knots than a settled embedding takes, and a refused
    // search discards the data: the search is asked for as the tool's no-settling flag does.
    if (!knot_distance_main({3, 1, 0x80}, kData)) {
        state.SkipWithError("no distance data");
        return;
    }
    static const std::pair<int, int> ends = farthest_slots();
    std::vector<GraphNode> nodes;
    std::vector<char> path;
    int distance = 0, count = 0;
    for (auto _ : state)
        if (!shortest_path_graph(ends.first, ends.second, nodes, path, &distance, &count)) {
            state.SkipWithError(distance_error.c_str());
            break;
        }
    state.counters["distance"] = distance;
    state.counters["nodes"] = count;
    distance_script_stream = stdout;
    std::fclose(null_stream);
}
BENCHMARK(BM_ShortestPathFarthestSlots)->Unit(benchmark::kMicrosecond);

}  // namespace
