// Owns the Lorenz trajectory's state (point, parameters, offset, ring buffer, trial counter), which
// lives for the whole run: the reset never touches it, every stretch and trial moves the point on.
#include "construct/lorenz.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"

namespace {

struct LorenzState {
    Vec3 point{1, 0, 0};
    double sigma = 10;
    double b = 2.666666666;
    double r = 28;
    double dt = 0.001;
    int skip = 20;
    Vec3 offset{0, 0, 0};
    // Left uninitialised on allocation, so a large buffer costs memory only as points arrive.
    std::unique_ptr<Vec3[]> ring;  // null: no buffer
    std::size_t ring_size = 0;
    std::size_t write_index = 0;
    std::size_t recorded = 0;  // points stored so far, at most ring_size
    int trials = 0;
};
LorenzState lorenz;

bool finite_vector(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One explicit Euler step of dx/dt = sigma (y - x), dy/dt = x (r - z) - y, dz/dt = x y - b z: all
// three increments from the old point, then added.
inline void euler_step(Vec3& p, double sigma, double r, double b, double dt) {
    const double dx = dt * sigma * (p.y - p.x);
    const double dy = dt * (p.x * (r - p.z) - p.y);
    const double dz = dt * (p.x * p.y - b * p.z);
    p.x += dx;
    p.y += dy;
    p.z += dz;
}

void record_point(const Vec3& p) {
    if (!lorenz.ring) return;
    lorenz.ring[lorenz.write_index] = p;
    lorenz.write_index = (lorenz.write_index + 1) % lorenz.ring_size;
    if (lorenz.recorded < lorenz.ring_size) lorenz.recorded++;
}

Vec3 bead_of(const Vec3& p) { return Vec3{p.x - lorenz.offset.x, p.y - lorenz.offset.y, p.z - lorenz.offset.z}; }

void print_state() {
    const LorenzState& L = lorenz;
    print_format("Lorenz attractor:\n             initial: (%f, %f, %f)\n             par: sigma = %f, b = %f, r = %f\n"
                 "             iter: skip = %d, dt = %f\n             offset: (%f, %f, %f)\n",
                 L.point.x, L.point.y, L.point.z, L.sigma, L.b, L.r, L.skip, L.dt, L.offset.x, L.offset.y,
                 L.offset.z);
}

// A stretch of n beads from the current point as one open component. The trajectory is computed
// first, so one that leaves the finite numbers (a large dt) changes neither the knot nor the state.
void build_stretch(int n) {
    if (!reserve_for_construction(n, 1, params.new_)) return;
    std::vector<Vec3> points;
    try {
        points.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        report_message("!not enough memory for the stretch");
        return;
    }
    Vec3 end = lorenz.point;
    bool finite = true;
    for (int i = 0; i < n; i++) {
        points[i] = end;
        for (int s = 0; s < lorenz.skip; s++) euler_step(end, lorenz.sigma, lorenz.r, lorenz.b, lorenz.dt);
        finite = finite && finite_vector(end);
    }
    if (!finite) {
        report_message("!the trajectory leaves the finite numbers: choose a smaller dt");
        return;
    }
    save_undo_state();
    if (params.new_) delete_component(0, "all", 1);
    Vec3* beads = knot.bead_positions + knot.bead_count;
    for (int i = 0; i < n; i++) {
        beads[i] = bead_of(points[i]);
        record_point(points[i]);
    }
    lorenz.point = end;
    append_component(n, 0);
}

void set_buffer(int n) {
    if (n <= 1) {
        report_message("buffer size too small");
        return;
    }
    std::unique_ptr<Vec3[]> ring(new (std::nothrow) Vec3[static_cast<std::size_t>(n)]);
    if (!ring) {
        report_message("couldn't get memory for buffer");
        return;
    }
    lorenz.ring = std::move(ring);
    lorenz.ring_size = static_cast<std::size_t>(n);
    lorenz.write_index = 0;
    lorenz.recorded = 0;
}

// The K-th most recent recorded point (K = 1 the last) sits K slots behind the write index.
void set_back(int k) {
    if (!lorenz.ring) {
        report_message("!no buffer allocated");
        return;
    }
    if (k < 1) {
        report_message("!parameter too small");
        return;
    }
    const std::size_t size = lorenz.ring_size;
    if (static_cast<std::size_t>(k) >= size || static_cast<std::size_t>(k) > lorenz.recorded) {
        report_message("!parameter too large");
        return;
    }
    lorenz.point = lorenz.ring[(lorenz.write_index + size - static_cast<std::size_t>(k)) % size];
}

}  // namespace

void lorenz_parameters(double* sigma, double* b, double* r) {
    *sigma = lorenz.sigma;
    *b = lorenz.b;
    *r = lorenz.r;
}

// Writes n beads (the point minus the offset, then skip Euler steps) at bead_count onward, without
// counting them; the point is left where the stretch ends.
static void lorenz_walk(int n, int skip, Vec3& point, double sigma, double r, double b, double dt) {
    Vec3* beads = knot.bead_positions + knot.bead_count;
    for (int i = 0; i < n; i++) {
        beads[i] = bead_of(point);
        record_point(point);
        for (int s = 0; s < skip; s++) euler_step(point, sigma, r, b, dt);
    }
}

// The gap of a trial is |bead 0 - bead n-1|; trials run on along the one trajectory.
void find_closed_orbit(int trials, int n, int skip, Vec3& point, double tolerance, double sigma, double r, double b,
                       double dt) {
    if (n < 1) n = knot.bead_count;
    if (n < 2) {
        report_message("!too few beads");
        return;
    }
    if (!reserve_for_construction(n, 1, 1) || trials < 1) return;
    save_undo_state();
    delete_component(0, "all", 1);
    print_format("ntrials = %d, nbeads = %d, tolerance = %f, skip = %d\n", trials, n, tolerance, skip);
    bool found = false;
    const Vec3* pos = knot.bead_positions;
    for (int m = trials; m >= 1 && !found; m--) {
        knot.bead_count = 0;
        lorenz_walk(n, skip, point, sigma, r, b, dt);
        const double gap = std::sqrt((pos[0].x - pos[n - 1].x) * (pos[0].x - pos[n - 1].x) +
                                     (pos[0].y - pos[n - 1].y) * (pos[0].y - pos[n - 1].y) +
                                     (pos[0].z - pos[n - 1].z) * (pos[0].z - pos[n - 1].z));
        if (m % 1000 == 0) {
            if (m % 10000 == 0)
                print_format("%d", m / 1000);
            else
                print_text("*\t");
        }
        lorenz.trials++;
        found = gap < tolerance;
    }
    print_text("\n");
    if (found) {
        append_component(n, 0);
        return;
    }
    print_format("can't find a closed orbit after %d trials with tolerance %f\n", trials, tolerance);
    delete_component(0, "all", 1);
}

void construct_lorenz_command(const char* word1, int int1, int int2, int int3, int argc, double real2, double real3,
                              double real4) {
    LorenzState& L = lorenz;
    if (argc < 1) {
        print_state();
    } else if (!std::strcmp(word1, "par")) {
        if (argc < 4)
            print_format("sigma = %f, b = %f, r = %f\n", L.sigma, L.b, L.r);
        else
            L.sigma = real2, L.b = real3, L.r = real4;
    } else if (!std::strcmp(word1, "initial")) {
        L.point = Vec3{real2, real3, real4};
    } else if (!std::strcmp(word1, "offset")) {
        L.offset = Vec3{real2, real3, real4};
    } else if (!std::strcmp(word1, "iter")) {
        if (int2 < 1 || real3 == 0) {
            report_message("!bad values for skip (must be > 0) or dt (must be != 0)");
            return;
        }
        L.skip = int2;
        L.dt = real3;
    } else if (!std::strcmp(word1, "buffer")) {
        set_buffer(int2);
    } else if (!std::strcmp(word1, "setback")) {
        set_back(int2);
    } else if (!std::strcmp(word1, "search")) {
        find_closed_orbit(int2, int3, L.skip, L.point, real4, L.sigma, L.r, L.b, L.dt);
    } else if (!std::strcmp(word1, "count")) {
        if (argc == 2) L.trials = int2;
        print_format("%d\n", L.trials);
    } else if (int1 >= 5) {
        build_stretch(int1);
    }
}

LorenzControlBindings lorenz_control_bindings() {
    return {&lorenz.point.x, &lorenz.point.y, &lorenz.point.z, &lorenz.sigma, &lorenz.b, &lorenz.r};
}
