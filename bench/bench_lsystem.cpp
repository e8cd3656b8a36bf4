// L-systems at the size limit: a rule that doubles the text run to about a million characters (the default limit is 1 222 333),
// beside a plain std::string rewrite loop doing the same, and the turtle reading the production
// with the drawing's capacity-based limits (20 000 beads).
#include <benchmark/benchmark.h>

#include <string>

#include "construct/lsystem.h"
#include "construct/turtle.h"

namespace {

LSystem doubling() {
    LSystem l;
    l.axiom = "F+F";
    l.rules['F'] = "F-F";  // every F doubles; the turns stay
    return l;
}
constexpr int kGenerations = 18;  // 2^19 F's and as many turns: about 1.05 million characters

void BM_LsystemProduce(benchmark::State& state) {
    LSystem l = doubling();
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(lsystem_produce(l, kGenerations, &out));
    state.counters["chars"] = static_cast<double>(out.size());
    state.counters["chars_per_s"] = benchmark::Counter(static_cast<double>(out.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LsystemProduce)->Unit(benchmark::kMillisecond);

void BM_PlainRewriteLoop(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        std::string current = "F+F", next;
        for (int g = 0; g < kGenerations; g++) {
            next.clear();
            for (char c : current) {
                if (c == 'F') next += "F-F";
                else next.push_back(c);
            }
            current.swap(next);
        }
        out = current;
        benchmark::DoNotOptimize(out);
    }
    state.counters["chars"] = static_cast<double>(out.size());
}
BENCHMARK(BM_PlainRewriteLoop)->Unit(benchmark::kMillisecond);

void BM_TurtleAtTheLimit(benchmark::State& state) {
    LSystem l = doubling();
    std::string production;
    lsystem_produce(l, kGenerations, &production);
    for (auto _ : state) {
        Turtle t;
        t.point_limit = 20000 - 10;
        t.filament_limit = 1022;
        benchmark::DoNotOptimize(t.interpret(production, l.alpha, l.delta));
    }
    state.counters["chars_per_s"] = benchmark::Counter(static_cast<double>(production.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TurtleAtTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace
