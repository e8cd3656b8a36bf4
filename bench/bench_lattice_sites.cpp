// The whole-lattice site operations on the 256-cube (16.8M sites): invert, dilate, count and the
// ball, beside a plain byte loop (memset, linear scan) over the same array. Items = sites.
#include <benchmark/benchmark.h>

#include <cstring>

#include "lattice/clk_engine.h"
#include "lattice/lattice_sites.h"
#include "tests/unit/lattice_support.h"

namespace {
struct FullLattice {
    ClkLattice saved = clk_lattice;
    ClkEngine* e;
    FullLattice() {
        clk_set_lattice_dimensions(256, 256, 256);
        e = lattice_test::build_engine({lattice_test::unit_square()});
    }
    ~FullLattice() {
        clk_destroy_engine(e);
        clk_lattice = saved;
    }
};
}  // namespace

static void BM_LatticeSites(benchmark::State& state) {
    FullLattice f;
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        switch (which) {
        case 0: clk_invert_sites(f.e); break;
        case 1: clk_dilate_sites(f.e); break;
        case 2: benchmark::DoNotOptimize(clk_count_occupied_sites(f.e)); break;
        case 3: fill_lattice_sphere(f.e, 1, nullptr, 127.0, 0, 0, 0); break;
        case 4: std::memset(f.e->occupancy, 0, clk_lattice.nxyz); break;  // reference: memset
        default: {                                                          // reference: linear scan
            long n = 0;
            for (int i = 0; i < clk_lattice.nxyz; i++) n += f.e->occupancy[i] == 1;
            benchmark::DoNotOptimize(n);
        }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(clk_lattice.nxyz));
}
// 0 invert, 1 dilate, 2 count, 3 fill ball, 4 memset, 5 plain scan.
BENCHMARK(BM_LatticeSites)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
