// The software accumulation buffer on an 826 x 826 window: frames per second with accumulation
// on and off under a display, and the three passes (fade, add, write back) beside a plain
// per-channel scalar reference in the same run; ours/reference is the speed-up.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/parameters.h"
#include "core/pixel_shifts.h"
#include "render/stereo/accumulation.h"
#include "render/scene/frame.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

// Both benchmarks use this side. The first runs the passes straight on memory buffers of 826 * 826
// = 682276 pixels, four channels each. The second draws whole frames in a window asked to take
// that size.
constexpr size_t kSide = 826;

// One channel at a time, with the division and the library rounding per value.
__attribute__((noinline)) void reference_passes(std::vector<float>& acc, const std::vector<unsigned char>& frame,
                                                std::vector<unsigned char>& out, float decay, float accum, float ret) {
    for (size_t i = 0; i < acc.size(); i++) acc[i] *= decay;
    for (size_t i = 0; i < acc.size(); i++) acc[i] += accum * (frame[i] / 255.0f);
    for (size_t p = 0; p < acc.size() / 4; p++) {
        unsigned c[4];
        for (int k = 0; k < 4; k++) {
            // Halves round away from zero: with ret 1, a stored 0.5 gives 127.5 and so 128.
            float v = std::round(ret * 255.0f * acc[4 * p + k]);
            // The clamp comes before the cast because converting a negative or too large float to
            // unsigned is undefined.
            c[k] = static_cast<unsigned>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        store_pixel(out.data(), p, pack_pixel(c[0], c[1], c[2], c[3]));
    }
}

void BM_SoftwareAccumulationPasses(benchmark::State& state) {
    const size_t n = kSide * kSide;
    std::vector<unsigned char> frame(4 * n), out(4 * n), ref_out(4 * n);
    // 37 is odd, so the bytes run through all 256 values before repeating, and every run gets the
    // same input.
    for (size_t i = 0; i < frame.size(); i++) frame[i] = static_cast<unsigned char>((i * 37) & 255);
    // Both accumulators carry over between iterations. With decay 0.9 and weight 0.1 they climb
    // from 0 towards frame / 255, so the values stay within 0 to 1.
    std::vector<float> acc(4 * n, 0.0f), ref(4 * n, 0.0f);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        accum_mult_pass(acc.data(), n, 0.9f);
        accum_add_pass(acc.data(), frame.data(), n, 0.1f);
        accum_return_pass(out.data(), acc.data(), n, 1.0f);
        auto t1 = std::chrono::steady_clock::now();
        reference_passes(ref, frame, ref_out, 0.9f, 0.1f, 1.0f);
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(ref_out.data());
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["passes/s"] = runs / ours;
    state.counters["reference passes/s"] = runs / plain;
    // Time over time: 30 ms for the reference against 10 ms gives 3.
    state.counters["ours/reference"] = plain / ours;
}
BENCHMARK(BM_SoftwareAccumulationPasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AccumulationFrames(benchmark::State& state) {
    // The variable is tested first, so display_ready() is not called when DISPLAY is unset.
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    std::vector<Vec3> ring;
    for (int i = 0; i < 200; i++) {
        double t = 2 * M_PI * i / 200;
        // A closed ring of radius 6 with three waves in z; i stops at 199 because the closing edge
        // joins back to the first point.
        ring.push_back({6 * std::cos(t), 6 * std::sin(t), 2 * std::sin(3 * t)});
    }
    build_test_knot({{ring, true}});
    select_view_window();
    glutReshapeWindow(kSide, kSide);
    // GLUT only queues the reshape, so events must be pumped before the frames are timed.
    for (int i = 0; i < 20; i++) graphics_test::pump();
    auto frame = [] {
        auto t0 = std::chrono::steady_clock::now();
        draw_view_window();
        // Without this wait the clock could stop while the drawing commands are still queued.
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    run_captured("accb decay 0.9");
    run_captured("accb accum 0.1");
    double off = 0, on = 0;
    // Each iteration draws one frame of either kind, and the switching commands stay outside the
    // timed part.
    for (auto _ : state) {
        run_captured("accb off");
        off += frame();
        run_captured("accb on");
        on += frame();
    }
    run_captured("accb off");
    double frames = static_cast<double>(state.iterations());
    state.counters["off_fps"] = frames / off;
    state.counters["on_fps"] = frames / on;
}
BENCHMARK(BM_AccumulationFrames)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
