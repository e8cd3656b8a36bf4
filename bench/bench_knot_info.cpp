// The information commands: the canonical NEWSUD code of closed lattice knots of 200 and 800
// beads against the plain way (rebuild the turned, reversed and renumbered coordinates and write
// NEWSUD for each of the 48 N candidates, then sort), and info -full on 5 000 and 20 000 beads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "io/knot_info.h"
#include "io/text_formats.h"
#include "bench_shapes.h"
#include "model/knot_arrays.h"

namespace {

// Measures the canonical NEWSUD text and the info command on knots placed in the global arrays by
// set_knot. The canonical benchmark times canonical_newsud_text on a lattice loop and then,
// outside the timing, compares its result with the brute-force search; a second benchmark times
// that search on the same loop. The info benchmark runs a whole command line with its output
// captured. Since the global knot is the shared input, the brute-force search puts the original
// beads back before it returns.
void set_knot(const std::vector<Vec3>& beads) {
    const int n = static_cast<int>(beads.size());
    if (knot.bead_capacity < n + 10) allocate_beads(n + 10, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    for (int i = 0; i < n; i++) knot.bead_positions[i] = beads[static_cast<size_t>(i)];
    close_as_one_component(n);
}

// A closed lattice walk of n beads: n/2 pseudo-random unit steps, then their negatives shuffled.
std::vector<Vec3> lattice_loop(int n) {
    const IVec3 units[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    unsigned seed = 12345;
    // The fixed seed gives the same loop in each run and in both canonical benchmarks. The
    // unsigned product wraps around, and the shift drops the low bits, which repeat after short
    // periods in a generator of this kind.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<IVec3> steps;
    for (int i = 0; i < n / 2; i++) steps.push_back(units[next() % 6]);
    std::vector<IVec3> back;
    // Pairing each step with its negative makes the sum zero, so the walk closes in whatever order
    // the steps come. This needs an even n: an odd one would yield n - 1 beads.
    for (const IVec3& s : steps) back.push_back(IVec3{-s.x, -s.y, -s.z});
    for (size_t i = back.size(); i > 1; i--) std::swap(back[i - 1], back[next() % i]);
    steps.insert(steps.end(), back.begin(), back.end());
    std::vector<Vec3> beads;
    Vec3 p{0.0, 0.0, 0.0};
    for (const IVec3& s : steps) {
        // The bead is stored before the step is taken, so n steps give n beads and the return to
        // the origin is not stored twice.
        beads.push_back(p);
        p = Vec3{p.x + s.x, p.y + s.y, p.z + s.z};
    }
    return beads;
}

// The plain way, as the command lines of turning, reversing and shifting do it.
std::string reference_canonical(const std::vector<Vec3>& beads) {
    std::vector<std::string> texts;
    const int n = static_cast<int>(beads.size());
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<Vec3> turned(static_cast<size_t>(n));
    for (const auto& p : perms)
        for (int signs = 0; signs < 8; signs++) {
            double m[3][3] = {};
            // Input axis a goes to output axis p[a], negated when bit a of signs is set. With p =
            // {1, 2, 0} and signs = 3, the point (x, y, z) becomes (z, -x, -y).
            for (int a = 0; a < 3; a++) m[p[a]][a] = (signs >> a & 1) ? -1 : 1;
            double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
            // A negative determinant is a mirror image, which can change the knot. Dropping these
            // leaves 24 of the 48 matrices, so 200 beads give 24 * 2 * 200 = 9600 candidates.
            if (det < 0) continue;
            for (int reverse = 0; reverse < 2; reverse++)
                for (int shift = 0; shift < n; shift++) {
                    for (int i = 0; i < n; i++) {
                        // For n = 5 and shift = 2, k runs 2, 3, 4, 0, 1; reversed, the beads are
                        // taken as 2, 1, 0, 4, 3.
                        int k = (i + shift) % n;
                        const Vec3& b = beads[static_cast<size_t>(reverse ? n - 1 - k : k)];
                        turned[static_cast<size_t>(i)] = Vec3{m[0][0] * b.x + m[0][1] * b.y + m[0][2] * b.z,
                                                              m[1][0] * b.x + m[1][1] * b.y + m[1][2] * b.z,
                                                              m[2][0] * b.x + m[2][1] * b.y + m[2][2] * b.z};
                    }
                    set_knot(turned);
                    bool ok;
                    std::string t = newsud_string(&ok);
                    if (ok) texts.push_back(t);
                }
        }
    std::sort(texts.begin(), texts.end());
    // The candidates have overwritten the global knot, so the caller's beads are loaded again.
    set_knot(beads);
    return texts.empty() ? std::string() : texts[0];
}

void BM_CanonicalNewsud(benchmark::State& state) {
    const std::vector<Vec3> beads = lattice_loop(static_cast<int>(state.range(0)));
    set_knot(beads);
    std::string fast;
    for (auto _ : state) {
        fast = canonical_newsud_text();
        benchmark::DoNotOptimize(fast);
    }
    if (fast != reference_canonical(beads)) state.SkipWithError("the text differs from the plain way's");
}
BENCHMARK(BM_CanonicalNewsud)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_CanonicalNewsudReference(benchmark::State& state) {
    const std::vector<Vec3> beads = lattice_loop(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(reference_canonical(beads));
}
BENCHMARK(BM_CanonicalNewsudReference)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// info -full ibmslR on one wavy closed component; the time per bead should not grow with N.
void BM_InfoFull(benchmark::State& state) {
    // The static initialiser registers the commands once per process, though this function is
    // entered for each size.
    static bool registered = (register_all_commands(), true);
    (void)registered;
    set_default_parameters();
    const int n = static_cast<int>(state.range(0));
    std::vector<Vec3> beads;
    for (int i = 0; i < n; i++) {
        // Dividing by n stops the last bead one step short of the first, because the component is
        // closed and a repeated point would give an edge of zero length.
        double t = 2 * M_PI * i / n;
        beads.push_back(Vec3{10 * std::cos(t), 10 * std::sin(t), std::sin(7 * t)});
    }
    set_knot(beads);
    capture_output = 1;
    for (auto _ : state) {
        // Emptied each time, or the captured text would grow with the number of iterations.
        captured_output.clear();
        execute_command_line("info -full ibmslR");
    }
    capture_output = 0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InfoFull)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
