// The diagram constructor's engine: reading, drawing (the sparse Tutte solve) and checking PD codes
// of the torus knots T(2, n) and DT codes of 14-crossing census knots. The fitted complexity of the
// T(2, n) series is the slope to watch: the sparse solve keeps it near linear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "programs/diagram/embedding.h"
#include "programs/diagram/planar_diagram.h"
#include "programs/diagram/projection_check.h"

namespace {

// T(2, n), n odd: DT n+1, n+3, ..., 2n, 2, ..., n-1, read back as a PD code.
std::vector<long> torus_pd(int n) {
    std::vector<long> dt;
    for (int k = 0; k < n; k++) dt.push_back(((n + 1 + 2 * k - 2) % (2 * n)) + 2);
    diagram::PlanarDiagram d;
    std::string error;
    diagram::diagram_from_dt(dt, &d, &error);
    std::vector<long> pd;
    for (const diagram::Crossing& c : d.crossings)
        for (int j = 0; j < 4; j++) pd.push_back(c.edge[j] + 1);
    return pd;
}

bool build(const std::vector<long>& code, bool pd) {
    diagram::PlanarDiagram d;
    diagram::Polygon polygon;
    std::string error;
    std::vector<std::vector<diagram::Passage>> drawn;
    return (pd ? diagram::diagram_from_pd(code, &d, &error) : diagram::diagram_from_dt(code, &d, &error)) &&
           diagram::embed_diagram(d, 2, &polygon, &error) && diagram::projection_gauss_code(polygon, &drawn, &error) &&
           diagram::same_gauss_code(drawn, diagram::diagram_gauss_code(d), &error);
}

void BM_DiagramTorusPd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<long> pd = torus_pd(n);
    for (auto _ : state) {
        if (!build(pd, true)) state.SkipWithError("drawing refused");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DiagramTorusPd)->Arg(25)->Arg(101)->Arg(401)->Complexity()->Unit(benchmark::kMillisecond);

// The 14-crossing knots of Regina's census as its fromDT reads them (alternating, non-alternating,
// torus and satellite ones).
void BM_DiagramCensus14(benchmark::State& state) {
    static const std::vector<std::vector<long>> codes = {
        {4, 16, 28, 26, 24, 22, 20, 18, 2, 14, 12, 10, 8, 6},
        {4, 16, 18, 20, 22, 24, 26, 28, 2, 6, 8, 10, 12, 14},
        {12, 18, 22, 24, 26, 28, -16, -20, 2, -14, 4, 6, 8, 10},
        {10, 20, 22, 24, 26, -14, -18, -28, -12, 2, 4, 6, 8, -16},
        {10, 18, 22, 26, 28, -16, -20, -24, 2, -12, 4, -14, 6, 8},
        {6, -20, 26, -24, 22, -28, 18, 8, 10, -4, 14, 16, 2, -12},
        {18, -24, 14, 20, 26, -16, 22, -8, 2, -12, 6, -28, 10, -4},
    };
    for (auto _ : state)
        for (const auto& code : codes)
            if (!build(code, false)) state.SkipWithError("drawing refused");
}
BENCHMARK(BM_DiagramCensus14)->Unit(benchmark::kMicrosecond);

}  // namespace
