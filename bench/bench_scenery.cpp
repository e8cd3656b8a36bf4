// The crossing-number sphere of `torus 3 2 400` at level 4 beside the 5120 calls of
// crossings_in_direction alone in the same run, and the per-frame sort of 10 000 scenery objects
// (whose pointer array is reused from frame to frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_shapes.h"
#include "invariants/crossings.h"
#include "render/objects/icosahedron.h"
#include "scenery/acn_sphere.h"
#include "scenery/eobj.h"
#include "scenery/scenery_objects.h"

namespace {

void no_vertex(double, double, double) {}
void no_colour(double, double, double, double) {}

void BM_AcnSphereLevel4(benchmark::State& state) {
    if (!make_command_torus(400)) {
        state.SkipWithError("torus 3 2 400 failed");
        return;
    }
    // The callback table is global, so it is copied here and put back after the loop; otherwise
    // later drawing through it would reach the empty functions.
    const EobjGl saved = eobj_gl;
    eobj_gl.vertex = no_vertex;
    eobj_gl.colour4 = no_colour;
    params.verbose = 0;
    acn_sphere.level = 4;
    acn_sphere.time_limit = 1e6;
    for (auto _ : state) build_acn_triangles();
    state.counters["triangles"] = acn_sphere.triangles;
    eobj_gl = saved;
}
BENCHMARK(BM_AcnSphereLevel4)->Unit(benchmark::kMillisecond);

std::vector<Vec3> directions;
// The sum of the corners points the same way as their centroid, so scaling it to length 1 needs no
// division by 3: corners (1,0,0), (0,1,0), (0,0,1) give (1,1,1) / 1.732, about 0.577 in each
// coordinate.
void collect_direction(const double* a, const double* b, const double* c) {
    Vec3 d{a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    directions.push_back(Vec3{d.x / l, d.y / l, d.z / l});
}

void BM_CrossingsAlone5120(benchmark::State& state) {
    if (!make_command_torus(400)) {
        state.SkipWithError("torus 3 2 400 failed");
        return;
    }
    // The list outlives a run and the library may call this function several times, so without the
    // clear the directions would pile up. Level 4 gives 20 * 4^4 = 5120 faces, gathered before the
    // timing starts.
    directions.clear();
    subdivide_icosahedron(4, collect_direction);
    long total = 0;
    for (auto _ : state)
        for (const Vec3& d : directions) total += crossings_in_direction(d);
    benchmark::DoNotOptimize(total);
    state.counters["calls"] = double(directions.size());
}
BENCHMARK(BM_CrossingsAlone5120)->Unit(benchmark::kMillisecond);

double fixed_now() { return 0; }
void spread_screen(Vec3* w, const Vec3* p) { *w = *p; }

void BM_ScenerySort10000(benchmark::State& state) {
    const SceneryServices saved = scenery_services;
    scenery_services = {fixed_now, spread_screen};
    reset_scenery();
    for (int k = 0; k < 10000; k++) {
        SceneryObject* o = create_scenery_object(SCENERY_GROUP, 0);
        // 7919 shares no factor with 10000, so each depth from 0 to 9999 occurs once, in scattered
        // order: 0, 7919, 5838, 3757.
        o->position = Vec3{0, 0, double((k * 7919) % 10000)};
    }
    // The pass that flips the signs is timed along with the sort.
    for (auto _ : state) {
        // A turning view reorders the depths each frame.
        for (SceneryObject* o = scenery_list.head; o; o = o->next) o->position.z = -o->position.z;
        scenery_sort();
    }
    reset_scenery();
    scenery_services = saved;
}
BENCHMARK(BM_ScenerySort10000)->Unit(benchmark::kMicrosecond);

}  // namespace
