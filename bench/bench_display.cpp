// The icosahedron subdivision in triangles per second at levels 6 and 8, beside a plain recursive
// reference (midpoints returned by value, faces in table order) in the same run; and frames per
// second at 3 000 beads with force arrows beside plain tubes under a display.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/parameters.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/frame.h"
#include "render/objects/icosahedron.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"

namespace {

// A volatile store counts as a visible effect, so the compiler must perform it for every triangle
// and can't drop the callback's work as unused.
volatile double sink = 0;
long triangles = 0;
void count_triangle(const double* a, const double*, const double*) {
    triangles++;
    sink = a[0];
}

// Both runs deliver through the same callback pointer, as the drawing does.
IcosTriangleCallback deliver = count_triangle;

using P = std::array<double, 3>;
// Averages the two corners, then divides by the length to push the point back onto the unit
// sphere: (1,0,0) and (0,1,0) give (0.5,0.5,0) of length 0.707, hence (0.707,0.707,0). Opposite
// points would average to zero length and divide by zero; edges of an icosahedron never join such
// points.
P unit_mid(const P& a, const P& b) {
    P m = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    return {m[0] / l, m[1] / l, m[2] / l};
}
// Each level replaces a triangle by four, so one face yields 4^level callbacks: 4096 at level 6
// and 65536 at level 8. An edge shared by two triangles has its midpoint computed once for each of
// them.
void reference(int level, const P& a, const P& b, const P& c) {
    if (level == 0) {
        deliver(a.data(), b.data(), c.data());
        return;
    }
    P ab = unit_mid(a, b), bc = unit_mid(b, c), ca = unit_mid(c, a);
    reference(level - 1, a, ab, ca);
    reference(level - 1, ab, b, bc);
    reference(level - 1, ca, bc, c);
    // The middle triangle lists its corners in the same rotational sense as the three corner ones,
    // so the winding stays uniform.
    reference(level - 1, ca, ab, bc);
}

void BM_IcosahedronSubdivision(benchmark::State& state) {
    int level = static_cast<int>(state.range(0));
    double ours = 0, plain = 0;
    long per_run = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Reset before each subdivision, and read into per_run before the reference adds its own
        // calls to the same counter.
        triangles = 0;
        subdivide_icosahedron(level, deliver);
        per_run = triangles;
        auto t1 = std::chrono::steady_clock::now();
        for (const auto& f : icosahedron_faces) {
            P a, b, c;
            for (int k = 0; k < 3; k++) {
                a[k] = icosahedron_vertices[f[0]][k];
                b[k] = icosahedron_vertices[f[1]][k];
                c[k] = icosahedron_vertices[f[2]][k];
            }
            reference(level, a, b, c);
        }
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["triangles/s"] = runs * per_run / ours;
    state.counters["reference triangles/s"] = runs * per_run / plain;
    // The ratio of the two rates reduces to plain time over our time, so a value above 1 means the
    // subdivision beats the reference.
    state.counters["ours/reference"] = plain / ours;
}
BENCHMARK(BM_IcosahedronSubdivision)->Arg(6)->Arg(8)->ArgName("level")->Unit(benchmark::kMillisecond)->UseRealTime();

// Plain tubes and tubes with force arrows at every bead, frames drawn alternately in one run.
void BM_ForceArrowFrames(benchmark::State& state) {
    // The environment is tested first, so without DISPLAY the short circuit keeps display_ready
    // from being called.
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    const int n = 3000;
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        // The radius swings between 3 and 9 while the angle 2t goes round twice, which closes into
        // a trefoil.
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        pts.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
    for (int i = 0; i < n; i++) knot.bead_forces[i] = {0.02 * std::cos(i * 0.1), 0.02 * std::sin(i * 0.1), 0.01};
    params.vscale = 0.3;
    graphics_test::pump();
    auto frame = [](int mode) {
        knot_drawing_mode = mode;
        auto t0 = std::chrono::steady_clock::now();
        draw_view_window();
        // Blocks until GL has finished the frame; otherwise the clock would stop with drawing
        // commands still queued.
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // Two untimed frames in each mode keep first-use costs out of the sums.
    for (int i = 0; i < 2; i++) frame(DRAW_SMOOTH_TUBES), frame(DRAW_SMOOTH_TUBES | 64);
    double plain = 0, forces = 0;
    for (auto _ : state) {
        plain += frame(DRAW_SMOOTH_TUBES);
        forces += frame(DRAW_SMOOTH_TUBES | 64);
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["tubes_fps"] = frames / plain;
    state.counters["forces_fps"] = frames / forces;
    // The last frame left the arrow bit set in this global, so plain tubes are put back for
    // whatever runs next.
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
}
// Wall time decides when the minimum is reached, since waiting in glFinish may use little CPU
// time.
BENCHMARK(BM_ForceArrowFrames)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
