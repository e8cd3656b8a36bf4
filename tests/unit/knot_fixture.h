// Relaxation test knots built straight into the knot arrays (reciprocal masses 1, at rest), and a
// run of a command line with its output caught.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"

namespace relax_test {

struct TestComponent {
    std::vector<Vec3> beads;
    bool closed = true;
};

// Replaces the current knot by the given components; reciprocal masses 1, no velocities or forces.
inline void build_test_knot(const std::vector<TestComponent>& comps) {
    int total = 0;
    for (const auto& c : comps) total += static_cast<int>(c.beads.size());
    if (knot.bead_capacity < total) allocate_beads(total, 1);
    if (knot.component_capacity < static_cast<int>(comps.size())) allocate_components(static_cast<int>(comps.size()), 1);
    int b = 0;
    for (size_t c = 0; c < comps.size(); c++) {
        ComponentRecord& r = knot.component_table[c];
        r.first_bead = b;
        for (const Vec3& p : comps[c].beads) {
            knot.bead_positions[b] = p;
            knot.bead_velocities[b] = Vec3{0, 0, 0};
            knot.bead_forces[b] = Vec3{0, 0, 0};
            knot.bead_masses[b] = 1.0;
            b++;
        }
        r.last_bead = b - 1;
        r.closed = comps[c].closed ? 1 : 0;
        // A fresh component: no cross-section, name or selection of its own, whatever an earlier test left.
        r.cross_section[0] = '\0';
        r.name[0] = '\0';
        r.attributes = 0;
    }
    knot.bead_count = total;
    knot.component_count = static_cast<int>(comps.size());
    knot.cluster_count = 0;
    set_knot_name(nullptr);  // a fresh knot has no name, whatever an earlier test loaded
    rebuild_bead_links();
    knot_changed();
}

// n beads on a circle of radius r about the z axis.
inline TestComponent ring(int n, double r, double z = 0.0) {
    TestComponent c;
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n;
        c.beads.push_back(Vec3{r * std::cos(t), r * std::sin(t), z});
    }
    return c;
}

inline TestComponent chain(const std::vector<Vec3>& beads, bool closed) {
    TestComponent c;
    c.beads = beads;
    c.closed = closed;
    return c;
}

// Runs one command line and returns what it printed (messages included).
inline std::string run_and_capture(const std::string& line) {
    static bool registered = false;
    if (!registered) {
        register_all_commands();
        registered = true;
    }
    captured_output.clear();
    capture_output = 1;
    execute_command_line(line.c_str());
    capture_output = 0;
    return captured_output;
}

// The relaxation tests run headless (no window to draw in, every run loop a batch) from the
// default parameters, with masses, a running relaxation and clusters off.
class HeadlessRelaxation : public ::testing::Test {
  protected:
    int saved_graphics = 0;
    void SetUp() override {
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        set_default_parameters();
        reset_dynamics_parameters();
        masses_enabled = 0;
        relaxation_running = 0;
        knot.cluster_count = 0;
    }
    void TearDown() override { graphics_enabled = saved_graphics; }
};

} // namespace relax_test
