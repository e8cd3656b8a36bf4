// Reprojection of a spun surface of 60 000 records (30 000 of them filled) (unknot 1000 5, 4dss = 60, splane 0 500, spin,
// then spins by one degree that only reproject): corners projected per second through the
// projection pointer, against a plain loop of the same multiply-adds over the same array in the same
// run, and the allocations per step (a counting allocator: the steps must make none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "model/knot_arrays.h"
#include "tests/alloc/counting_allocator.h"
#include "tests/unit/output_capture.h"

namespace {

// The same multiply-adds as the perspective reprojection, written inline over the same records.
void plain_reprojection() {
    const double* V = view_matrix_4d.m;
    const double e = params.p4deye;
    SpinSegment4ds* r = spin_surface.records;
    for (int i = 0; i < spin_surface.count; i++, r++) {
        for (int k = 0; k < 4; k++) {
            const double* p = r->corners[k];
            // The matrix is stored by columns, so the entries of one row lie four apart: 0, 4, 8
            // and 12 give the first coordinate.
            double a = V[0] * p[0] + V[4] * p[1] + V[8] * p[2] + V[12] * p[3];
            double b = V[1] * p[0] + V[5] * p[1] + V[9] * p[2] + V[13] * p[3];
            double c = V[2] * p[0] + V[6] * p[1] + V[10] * p[2] + V[14] * p[3];
            double d = V[3] * p[0] + V[7] * p[1] + V[11] * p[2] + V[15] * p[3];
            // The fourth coordinate d sets the perspective scale: with e = 4, d = 0 leaves the
            // point unchanged and d = 2 doubles it.
            double s = e / (e - d);
            r->projected[k][0] = a * s, r->projected[k][1] = b * s, r->projected[k][2] = c * s;
        }
        const double(*P)[3] = r->projected;
        // The normal is the cross product of the two diagonals, from corner 1 to 3 and from corner
        // 2 to 0, scaled to unit length.
        double u0 = P[3][0] - P[1][0], u1 = P[3][1] - P[1][1], u2 = P[3][2] - P[1][2];
        double v0 = P[0][0] - P[2][0], v1 = P[0][1] - P[2][1], v2 = P[0][2] - P[2][2];
        double n0 = u1 * v2 - u2 * v1, n1 = u2 * v0 - u0 * v2, n2 = u0 * v1 - u1 * v0;
        double k = 1.0 / std::sqrt(n0 * n0 + n1 * n1 + n2 * n2);
        r->normal[0] = n0 * k, r->normal[1] = n1 * k, r->normal[2] = n2 * k;
    }
}

void BM_SpunSurfaceReprojection(benchmark::State& state) {
    if (!command_exists("spin")) register_all_commands();
    set_default_parameters();
    graphics_enabled = 0;
    if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
    if (knot.component_capacity < 1022) allocate_components(1022, 1);
    std::string setup_text;
    {
        CaptureOutput quiet;
        execute_command_line("4dto3d persp");
        execute_command_line("unknot 1000 5");
        execute_command_line("4dss = 60");
        execute_command_line("splane 0 500");
        execute_command_line("spin");
        setup_text = quiet.take();
    }
    // Room for 60 000 records (4dss x beads); the arc from bead 0 to bead 500 fills half of them.
    if (spin_surface.capacity != 60000 || spin_surface.count != 30000) {
        std::string why = "the surface is not the one of 60 000 records: " + std::to_string(spin_surface.count) + " of " +
                          std::to_string(spin_surface.capacity) + "; " + setup_text;
        state.SkipWithError(why.c_str());
        for (auto _ : state) {
        }
        return;
    }
    const int steps = 200;
    double spin_seconds = 0, plain_seconds = 0;
    long allocations = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        long before = allocations_so_far();
        for (int s = 0; s < steps; s++) {
            spin_theta[0] += M_PI / 180;
            spin_knot();
        }
        allocations += allocations_so_far() - before;
        auto t1 = std::chrono::steady_clock::now();
        for (int s = 0; s < steps; s++) {
            spin_theta[0] += M_PI / 180;
            build_view_matrix_4d();
            plain_reprojection();
            benchmark::ClobberMemory();
        }
        auto t2 = std::chrono::steady_clock::now();
        spin_seconds += std::chrono::duration<double>(t1 - t0).count();
        plain_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double corners = 4.0 * spin_surface.count * steps * static_cast<double>(state.iterations());
    state.counters["corners_per_s"] = corners / spin_seconds;
    state.counters["plain_corners_per_s"] = corners / plain_seconds;
    state.counters["speed_vs_plain"] = plain_seconds / spin_seconds;
    state.counters["allocations_per_step"] = static_cast<double>(allocations) / (steps * state.iterations());
}
BENCHMARK(BM_SpunSurfaceReprojection)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
