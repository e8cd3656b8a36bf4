// The determinant through the converter's arithmetic: |Delta(-1)| of T(2,101) and of a random knot
// of about 200 crossings, with the crossing-file writer's output as input; beside it PARI/GP's
// matdet of the same integer matrix when gp is installed (Debian pari-gp), run once and timed.
#include <benchmark/benchmark.h>

#include <gmp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_scratch.h"
#include "bench_shapes.h"
#include "core/output.h"
#include "invariants/crossings.h"
#include "invariants/homfly.h"
#include "programs/alex/alexander_matrix.h"

namespace {

std::vector<alex::ArcCrossing> crossings_of_current_knot() {
    const BenchScratch scratch("alex");
    const std::string name = scratch / "arcs";
    bool unknot = false;
    capture_output = 1;
    write_arc_crossing_file(name.c_str(), &unknot);
    capture_output = 0;
    std::vector<alex::ArcCrossing> c;
    std::string error;
    FILE* f = std::fopen(name.c_str(), "r");
    if (f) {
        alex::read_arc_crossings(f, &c, &error);
        std::fclose(f);
    }
    return c;
}

// The same determinant by gp, timed around the whole run (start-up included, as a user runs it).
double gp_seconds(const alex::Pencil& p) {
    if (system("command -v gp > /dev/null 2>&1") != 0) return -1;
    const BenchScratch scratch("gp");
    const std::string name = scratch / "det.gp";
    FILE* f = scratch.path().empty() ? nullptr : std::fopen(name.c_str(), "w");
    if (!f) return -1;
    std::fprintf(f, "M = [");
    for (int i = 0; i < p.size; i++) {
        for (int j = 0; j < p.size; j++) {
            size_t e = static_cast<size_t>(i) * p.size + j;
            std::fprintf(f, "%s%ld", j ? "," : "", p.a[e] - p.b[e]);  // t = -1
        }
        std::fprintf(f, "%s", i + 1 < p.size ? ";" : "");
    }
    std::fprintf(f, "];\nprint(abs(matdet(M)));\nquit;\n");
    std::fclose(f);
    std::string command = std::string("gp -q ") + name + " > /dev/null";
    auto start = std::chrono::steady_clock::now();
    int status = system(command.c_str());
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? t : -1;
}

void run_determinant(benchmark::State& state, const std::vector<alex::ArcCrossing>& c) {
    mpz_t v;
    mpz_init(v);
    for (auto _ : state) alex::alexander_value(c, -1, v);
    state.counters["crossings"] = static_cast<double>(c.size());
    state.counters["det_digits"] = static_cast<double>(mpz_sizeinbase(v, 10));
    state.counters["gp_s"] = gp_seconds(alex::alexander_pencil(c));
    mpz_clear(v);
}

void BM_DeterminantTorus2_101(benchmark::State& state) {
    make_torus(1000);
    run_determinant(state, crossings_of_current_knot());
}
BENCHMARK(BM_DeterminantTorus2_101)->Unit(benchmark::kMillisecond);

void BM_DeterminantRandom200(benchmark::State& state) {
    make_globule(120);  // a compact random polygon: about 200 crossings in the z view
    run_determinant(state, crossings_of_current_knot());
}
BENCHMARK(BM_DeterminantRandom200)->Unit(benchmark::kMillisecond);

}  // namespace
