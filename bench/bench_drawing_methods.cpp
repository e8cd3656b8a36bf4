// Drawing methods that do real work per face: the 3DFACE writer on a 10 000-bead knot (360 000
// faces) against a plain fprintf loop writing the same numbers in the same format, and the
// self-emission method on 1 000 beads against a plain double loop over the same faces and beads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "export/dxf_output.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/tubes/smooth_tubes.h"

namespace {

void torus_knot(int n) {
    if (knot.bead_capacity < n) allocate_beads(n, 1);
    if (knot.component_capacity < 3) allocate_components(1, 1);
    knot.bead_count = n;
    knot.component_count = 1;
    ComponentRecord& r = knot.component_table[0];
    r.first_bead = 0;
    r.last_bead = n - 1;
    r.closed = 1;
    r.attributes = 0;
    r.red = r.green = r.blue = 1;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, rad = 6 + 3 * std::cos(3 * t);
        knot.bead_positions[i] = {rad * std::cos(2 * t), rad * std::sin(2 * t), -3 * std::sin(3 * t)};
    }
    rebuild_bead_links();
}

// The faces of one draw, corners and normals, caught by a method of our own.
std::vector<Vec3> caught_corners, caught_normals;
void catch_face() {
    for (int c = 0; c < 4; c++) {
        caught_corners.push_back(face_vertices[c]);
        caught_normals.push_back(face_normals[c]);
    }
}

void set_up(int beads, int nseg, int ncurve) {
    graphics_enabled = 0;
    set_default_parameters();
    params.Drawing = 1;
    init_default_draw_hooks();
    // No GL context here: the default hooks must not reach GL.
    default_draw_hooks = DrawHooks{do_nothing_with_vect, do_nothing_with_vect, no_op, no_op, no_op, no_op,
                                   no_op, no_op, no_op, no_op};
    torus_knot(beads);
    params.nsegments = nseg;
    params.ncurve = ncurve;
    knot_drawing_mode = 1;
    set_draw_method("nothing");
    caught_corners.clear();
    caught_normals.clear();
    draw_hooks.end_quads = catch_face;
    draw_knot();
}

const std::string& out_file() {
    static const std::string name = bench_run_file("drawing.dxf");
    return name;
}

void BM_Pfdxf10k(benchmark::State& state) {
    set_up(10000, 12, 3);
    for (auto _ : state) write_dxf_faces(out_file().c_str(), "", 1);
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 360000,
                                                   benchmark::Counter::kIsRate);
    std::remove(out_file().c_str());
}
BENCHMARK(BM_Pfdxf10k)->Unit(benchmark::kMillisecond);

// The same entities written straight from the caught faces.
void BM_PlainFprintf10k(benchmark::State& state) {
    set_up(10000, 12, 3);
    for (auto _ : state) {
        FILE* f = std::fopen(out_file().c_str(), "w");
        std::fputs("  0\nSECTION\n  2\nENTITIES\n  0\n", f);
        for (size_t i = 0; i < caught_corners.size(); i += 4) {
            std::fputs("3DFACE\n  8\n0\n", f);
            for (int c = 0; c < 4; c++) {
                const Vec3& v = caught_corners[i + c];
                std::fprintf(f, " 1%d\n%f\n 2%d\n%f\n 3%d\n%f\n", c, v.x, c, v.y, c, v.z);
            }
            std::fputs("  0\n", f);
        }
        std::fputs("ENDSEC\n  0\nEOF\n\n", f);
        std::fclose(f);
    }
    std::remove(out_file().c_str());
}
BENCHMARK(BM_PlainFprintf10k)->Unit(benchmark::kMillisecond);

void BM_SelfEmission1k(benchmark::State& state) {
    set_up(1000, 4, 1);
    set_draw_method("SE");
    se_parameters.linear = 1;
    for (auto _ : state) draw_knot();
    state.counters["lit corners/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * caught_corners.size(),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SelfEmission1k)->Unit(benchmark::kMillisecond);

// Every corner against every bead, as written most plainly.
void BM_PlainSelfEmissionLoop1k(benchmark::State& state) {
    set_up(1000, 4, 1);
    double lin = 0.5, quad = 1;
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < caught_corners.size(); i++) {
            const Vec3& p = caught_corners[i];
            const Vec3& n = caught_normals[i];
            double sum = 0;
            for (int b = 0; b < knot.bead_count; b++) {
                Vec3 d = {knot.bead_positions[b].x - p.x, knot.bead_positions[b].y - p.y,
                          knot.bead_positions[b].z - p.z};
                double s = d.x * n.x + d.y * n.y + d.z * n.z;
                if (s <= 0) continue;
                double L = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                sum += (s / L) * (lin / L + quad / (L * L));
            }
            total += sum;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlainSelfEmissionLoop1k)->Unit(benchmark::kMillisecond);

}  // namespace
