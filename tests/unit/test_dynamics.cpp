// Relaxation dynamics: the force laws against their formulas, the step functions, the collision
// test, the force terms and walls, the run loops and the commands' texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/random.h"
#include "dynamics/energy.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "dynamics/relax_services.h"
#include "knot_fixture.h"
#include "model/knot_arrays.h"
#include "render/scene/render_services.h"
#include "ui/modes/modes.h"

namespace {
using namespace relax_test;

class Dynamics : public HeadlessRelaxation {};

double length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void expect_vec_near(const Vec3& a, const Vec3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Runs steps the way go does, without the command.
void run_steps(int n) { run_relaxation_batch(n); }

// ---- Force laws.

TEST_F(Dynamics, CoefficientsFollowTheParameters) {
    params.hooke = 2.0;
    params.charge = 10.0;
    params.tinc = 4.0;
    params.power = 4.0;
    compute_force_coefficients();
    EXPECT_DOUBLE_EQ(kspring, 0.1);
    EXPECT_DOUBLE_EQ(kelec, 1.0);
    EXPECT_DOUBLE_EQ(dt, 0.2);
    EXPECT_DOUBLE_EQ(epow, 2.5);
}

TEST_F(Dynamics, SpringLawTable) {
    struct Case {
        Vec3 d;
        double hooke;
    } cases[] = {
        {{0.05, 0, 0}, 1.0},  // r2 0.0025 below the threshold: nothing
        {{0.2, 0, 0}, 1.0},   // 0.2^3 * 0.05 = 0.0004 along the line
        {{0, 0.1, 0}, 1.0},   // r2 exactly 0.01 counts
        {{1, 2, -2}, 3.0},    // |d| = 3: d * 9 * 0.15
        {{-0.5, 0.5, 0}, 1.0},
    };
    for (const Case& c : cases) {
        params.hooke = c.hooke;
        compute_force_coefficients();
        build_test_knot({chain({{1, 1, 1}, {1 + c.d.x, 1 + c.d.y, 1 + c.d.z}}, false)});
        Vec3 f;
        linear_spring_force(0, 1, f);
        double r2 = c.d.x * c.d.x + c.d.y * c.d.y + c.d.z * c.d.z;
        double s = r2 < 0.01 ? 0.0 : r2 * c.hooke * 0.05;
        expect_vec_near(f, Vec3{c.d.x * s, c.d.y * s, c.d.z * s}, 1e-13);
        Vec3 g;
        mechforce_vector(knot.bead_positions[0], knot.bead_positions[1], g);
        expect_vec_near(g, f, 0);
    }
    params.hooke = 1.0;
    compute_force_coefficients();
    build_test_knot({chain({{0, 0, 0}, {0.2, 0, 0}}, false)});
    Vec3 f;
    linear_spring_force(0, 1, f);
    EXPECT_NEAR(f.x, 0.0004, 1e-15);
}

TEST_F(Dynamics, ElectricLawTable) {
    struct Case {
        double power;
        double distance;
    } cases[] = {
        {5.0, 0.05}, {5.0, 0.1}, {5.0, 0.2}, {5.0, 1.7}, // the default: epow 3
        {4.0, 0.8},  {2.0, 1.3},                         // half-integer exponents
        {3.3, 0.9},  {7.0, 0.6},                         // a general and a larger whole exponent
    };
    for (const Case& c : cases) {
        params.power = c.power;
        compute_force_coefficients();
        build_test_knot({chain({{0, 0, 0}, {0, c.distance, 0}}, false)});
        Vec3 f;
        electric_pair_force(0, 1, f);
        double r2 = std::max(c.distance * c.distance, 0.01);
        double factor = 1.5 / std::pow(r2, (c.power + 1) / 2);
        EXPECT_NEAR(f.y, -c.distance * factor, 1e-12 * std::fabs(c.distance * factor)) << c.power << " " << c.distance;
        EXPECT_EQ(f.x, 0.0);
    }
    // Closer than 0.1 the factor is that of 0.1: the forces differ only by the length of d.
    params.power = 5.0;
    compute_force_coefficients();
    build_test_knot({chain({{0, 0, 0}, {0.05, 0, 0}}, false)});
    Vec3 near;
    electric_pair_force(1, 0, near);
    build_test_knot({chain({{0, 0, 0}, {0.1, 0, 0}}, false)});
    Vec3 at;
    electric_pair_force(1, 0, at);
    EXPECT_NEAR(near.x / 0.05, at.x / 0.1, 1e-6);
    EXPECT_NEAR(at.x, 0.1 * 1.5e6, 1e-6);
}

TEST_F(Dynamics, PowerSpringLawTable) {
    struct Case {
        double amfpower, distance;
    } cases[] = {{2.0, 1.0}, {2.0, 2.0}, {2.0, 1.4}, {3.0, 0.5}, {3.0, 2.4}, {2.5, 1.9}};
    for (const Case& c : cases) {
        params.amfpower = c.amfpower;
        build_test_knot({chain({{0, 0, 0}, {c.distance, 0, 0}}, false)});
        Vec3 f;
        power_spring_force(0, 1, f);
        double e = c.distance - 1.4;
        double expect = c.distance * (e < 0 ? -1 : 1) * 0.05 * std::pow(std::fabs(e), c.amfpower - 1);
        EXPECT_NEAR(f.x, expect, 1e-13) << c.amfpower << " " << c.distance;
    }
}

TEST_F(Dynamics, FieldAndPotential) {
    build_test_knot({chain({{1, 0, 0}, {0, 2, 0}}, false)});
    Vec3 field;
    electric_field_at_point(field, Vec3{0, 0, 0});
    // Each term points from the point to its bead: (1,0,0) 1.5/1 and (0,2,0) 1.5/64.
    expect_vec_near(field, Vec3{1.5, 2 * 1.5 / 64, 0}, 1e-12);
    EXPECT_DOUBLE_EQ(electric_potential_between_points(Vec3{0, 0, 0}, Vec3{0, 0, 2}), 0.75);
    EXPECT_DOUBLE_EQ(electric_potential_between_points(Vec3{0, 0, 0}, Vec3{0, 0, 0.01}), 15.0);
}

TEST_F(Dynamics, ResetRestoresDefaultsQuietly) {
    params.power = 2;
    params.charge = 1;
    params.verbose = 1;
    force_type = 1;
    collision_mode = kCollisionAllow;
    self_avoid_flags[3] = 0;
    relaxation_bead_limit = 5;
    captured_output.clear();
    capture_output = 1;
    reset_dynamics_parameters();
    capture_output = 0;
    EXPECT_EQ(captured_output, "");
    EXPECT_EQ(params.verbose, 1);
    EXPECT_EQ(params.power, 5.0);
    EXPECT_EQ(params.charge, 15.0);
    EXPECT_EQ(force_type, 2);
    EXPECT_EQ(collision_mode, kCollisionFast);
    EXPECT_EQ(self_avoid_flags[3], 1);
    EXPECT_EQ(relaxation_bead_limit, 3000);
    EXPECT_EQ(step_function, &get_test_location);
}

// ---- Step functions.

TEST_F(Dynamics, DisplacementIsClampedButVelocityIsNot) {
    build_test_knot({chain({{0, 0, 0}, {5, 0, 0}}, false)});
    compute_force_coefficients();
    // F dt = (0.15, 0.2, 0): length 0.25 becomes 0.1 along the same direction.
    knot.bead_forces[0] = Vec3{0.15 / dt, 0.2 / dt, 0};
    Vec3 p;
    get_test_location(0, p);
    expect_vec_near(p, Vec3{0.06, 0.08, 0}, 1e-12);
    get_test_location_zdir(0, p);
    expect_vec_near(p, Vec3{0, 0, 0}, 0);
    knot.bead_forces[0] = Vec3{0, 0, 0.25 / dt};
    get_test_location_zdir(0, p);
    expect_vec_near(p, Vec3{0, 0, 0.1}, 1e-12);
    // Second order: v += F dt, then v dt is clamped; the stored velocity keeps its full value.
    knot.bead_forces[0] = Vec3{1.0 / dt, 0, 0};
    get_test_location_newtonian(0, p);
    EXPECT_DOUBLE_EQ(knot.bead_velocities[0].x, 1.0);
    expect_vec_near(p, Vec3{0.1, 0, 0}, 1e-12);
    // r-mass 0 is immovable for the massive step.
    knot.bead_masses[0] = 0.0;
    knot.bead_forces[0] = Vec3{1, 1, 1};
    get_test_location_massive(0, p);
    expect_vec_near(p, Vec3{0, 0, 0}, 0);
}

TEST_F(Dynamics, UnitTriangleSpringStep) {
    // Springs only: each bead is pulled towards the centroid by 2 * 0.05 * cos 30.
    params.elecforce = 0;
    double h = std::sqrt(3.0) / 2;
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}}, true)});
    Vec3 centroid{0.5, h / 3, 0};
    run_steps(1);
    double pull = 2 * 0.05 * std::cos(M_PI / 6) * 0.75; // 0.065, inside max-dr
    double r0 = std::sqrt(1.0 / 3.0);
    for (int b = 0; b < 3; b++) {
        const Vec3& p = knot.bead_positions[b];
        double r = length(Vec3{p.x - centroid.x, p.y - centroid.y, 0});
        EXPECT_NEAR(r, r0 - pull, 1e-12);
    }
    EXPECT_EQ(params.iteration, 1);
}

TEST_F(Dynamics, TwentyBeadRingRadiusAfterOneStep) {
    const int n = 20;
    const double r = 3.0;
    build_test_knot({ring(n, r)});
    compute_force_coefficients();
    // The radial force on bead 0, by symmetry: springs pull in, non-neighbours push out.
    double radial = 0;
    Vec3 p0{r, 0, 0};
    for (int j : {1, n - 1}) {
        double t = 2 * M_PI * j / n;
        Vec3 d{r * std::cos(t) - r, r * std::sin(t), 0};
        double r2 = d.x * d.x + d.y * d.y;
        radial += d.x * r2 * kspring;
    }
    for (int j = 2; j <= n - 2; j++) {
        double t = 2 * M_PI * j / n;
        Vec3 d{p0.x - r * std::cos(t), -r * std::sin(t), 0};
        double r2 = d.x * d.x + d.y * d.y;
        radial += d.x * kelec / (r2 * r2 * r2);
    }
    double move = radial * dt;
    if (std::fabs(move) > 0.1) move = move > 0 ? 0.1 : -0.1;
    run_steps(1);
    for (int b = 0; b < n; b++) {
        const Vec3& p = knot.bead_positions[b];
        EXPECT_NEAR(std::hypot(p.x, p.y), r + move, 1e-9) << b;
    }
}

TEST_F(Dynamics, IterationTargetStopsTheRun) {
    build_test_knot({ring(8, 2.0)});
    params.ittarget = 5;
    run_steps(100);
    EXPECT_EQ(params.iteration, 5);
    EXPECT_EQ(relaxation_running, 0);
}

TEST_F(Dynamics, ForceTypeZMovesOnlyAlongZ) {
    TestComponent c = ring(10, 1.5);
    for (int k = 0; k < 10; k++) c.beads[k].z = 0.3 * std::sin(3.0 * k);
    build_test_knot({c});
    std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + 10);
    force_type = 64;
    run_steps(3);
    bool moved = false;
    for (int b = 0; b < 10; b++) {
        EXPECT_EQ(knot.bead_positions[b].x, before[b].x);
        EXPECT_EQ(knot.bead_positions[b].y, before[b].y);
        moved |= knot.bead_positions[b].z != before[b].z;
    }
    EXPECT_TRUE(moved);
}

// ---- The repulsion loop gives the plain double loop's sums, to rounding (the halves of each pair
// are added in another order).

TEST_F(Dynamics, RepulsionMatchesThePlainPairLoop) {
    for (double power : {5.0, 4.0, 3.3, 9.0}) {
        params.power = power;
        compute_force_coefficients();
        sRand(7);
        TestComponent a, b;
        for (int k = 0; k < 37; k++) a.beads.push_back(Vec3{rand_uniform() * 4, rand_uniform() * 4, rand_uniform() * 4});
        for (int k = 0; k < 5; k++) b.beads.push_back(Vec3{rand_uniform(), rand_uniform(), rand_uniform()});
        b.closed = false;
        build_test_knot({a, b, chain({{9, 9, 9}}, true)});
        int n = knot.bead_count;
        std::vector<Vec3> expect(n, Vec3{0.5, -0.25, 1.0});
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) {
                if (i == knot.next_bead[j] || i == knot.prev_bead[j]) continue;
                Vec3 f;
                electric_pair_force(i, j, f);
                expect[i] = Vec3{expect[i].x + f.x, expect[i].y + f.y, expect[i].z + f.z};
                expect[j] = Vec3{expect[j].x - f.x, expect[j].y - f.y, expect[j].z - f.z};
            }
        for (int i = 0; i < n; i++) knot.bead_forces[i] = Vec3{0.5, -0.25, 1.0};
        electrostatic_repulsion();
        double biggest = 0;
        for (const Vec3& f : expect) biggest = std::fmax(biggest, length(f));
        for (int i = 0; i < n; i++) expect_vec_near(knot.bead_forces[i], expect[i], 1e-12 * biggest);
        // The cutoff form takes only the pairs within aelmag.
        params.aelmag = 1.2;
        for (int i = 0; i < n; i++) knot.bead_forces[i] = Vec3{0, 0, 0};
        electrostatic_repulsion_within_cutoff();
        std::vector<Vec3> cut(n, Vec3{0, 0, 0});
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) {
                if (i == knot.next_bead[j] || i == knot.prev_bead[j]) continue;
                const Vec3& p = knot.bead_positions[i];
                const Vec3& q = knot.bead_positions[j];
                double r2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
                if (r2 > 1.44) continue;
                Vec3 f;
                electric_pair_force(i, j, f);
                cut[i] = Vec3{cut[i].x + f.x, cut[i].y + f.y, cut[i].z + f.z};
                cut[j] = Vec3{cut[j].x - f.x, cut[j].y - f.y, cut[j].z - f.z};
            }
        for (int i = 0; i < n; i++) expect_vec_near(knot.bead_forces[i], cut[i], 1e-12 * (1 + length(cut[i])));
    }
}

// ---- Collision test.

// Strand A (along x) is driven towards strand B (along z, across A's path) at max-dr per step.
void build_crossing_strands() {
    TestComponent a, b;
    for (int k = 0; k <= 8; k++) a.beads.push_back(Vec3{-2.0 + 0.5 * k, 0, 0});
    for (int k = 0; k <= 8; k++) b.beads.push_back(Vec3{0.25, 1.0, -2.0 + 0.5 * k});
    a.closed = b.closed = false;
    build_test_knot({a, b});
    for (int k = 0; k <= 8; k++) knot.bead_velocities[k] = Vec3{0, 1.0, 0};
}

// Where strand A's segment 4-5 (around x = 0.25) stands in y.
double strand_front() { return 0.5 * (knot.bead_positions[4].y + knot.bead_positions[5].y); }

TEST_F(Dynamics, CollisionTestRefusesPassingThroughAStrand) {
    params.mechforce = 0;
    params.elecforce = 0;
    force_type = 1; // the velocities carry strand A; no force changes them
    build_crossing_strands();
    ASSERT_EQ(position_is_safe(), 1);
    int refused = 0;
    for (int s = 0; s < 30; s++) {
        run_steps(1);
        refused += rejection_count;
        ASSERT_EQ(position_is_safe(), 1) << "step " << s;
        ASSERT_GE(minimum_segment_distance(), params.close - 1e-12);
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(strand_front(), 1.0);
    // Allowing collisions, the same drive carries A through B.
    build_crossing_strands();
    collision_mode = kCollisionAllow;
    run_steps(30);
    EXPECT_GT(strand_front(), 2.0);
}

TEST_F(Dynamics, MoveKeepsClearanceTable) {
    // A square loop of side 2 at z = 0 and a straight strand at z = 0.5 above the middle.
    TestComponent sq = chain({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true);
    TestComponent line = chain({{-3, 0, 0.5}, {0, 0, 0.5}, {3, 0, 0.5}}, false);
    build_test_knot({sq, line});
    struct Case {
        Vec3 p;
        int bead, neighbour, component;
        int expect;
    } cases[] = {
        {{0, 0, 0.55}, 5, 4, 1, 1},   // the strand's middle bead moves a little: clear
        {{0, 0, 0.05}, 5, 4, 1, 1},   // down into the square's hole, far from its sides
        {{0, -0.95, 0.1}, 5, 4, 1, 0}, // onto the side y = -1
        {{1.05, 1, 0}, 2, 1, 0, 1},   // a corner of the square slides along its own side
        {{-1.05, 0.0, 0.5}, 1, 0, 0, 0}, // the side 0-1 moved up to touch the strand
    };
    for (const Case& c : cases)
        EXPECT_EQ(move_keeps_clearance(c.p, c.bead, c.neighbour, c.component), c.expect)
            << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(position_is_safe(), 1);
    // A strand lying on the square's side is unsafe.
    build_test_knot({sq, chain({{-3, -1, 0.05}, {3, -1, 0.05}}, false)});
    EXPECT_EQ(position_is_safe(), 0);
}

TEST_F(Dynamics, SelfAvoidFlagsChooseOwnComponent) {
    // A closed chain folded so that segment 0-1 and segment 3-4 nearly touch.
    TestComponent c = chain({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0.05}, {1, -1, 0.05}, {0, -1, 0}}, true);
    build_test_knot({c});
    EXPECT_EQ(position_is_safe(), 0);
    self_avoid_flags[0] = 0;
    EXPECT_EQ(position_is_safe(), 1);
    // The other components are still avoided.
    build_test_knot({c, chain({{1.5, 1, -0.05}, {1.5, 1, 3}}, false)});
    self_avoid_flags[0] = 0;
    self_avoid_flags[1] = 1;
    EXPECT_EQ(position_is_safe(), 1);
    build_test_knot({c, chain({{0.5, -0.5, 0.0}, {0.5, 0.5, 0.0}}, false)});
    EXPECT_EQ(position_is_safe(), 0);
}

TEST_F(Dynamics, RelaxingAnUnknotLowersItsEnergyAndKeepsClearance) {
    // A crumpled 24-bead loop: a circle with a wobble in radius and height.
    TestComponent c;
    for (int k = 0; k < 24; k++) {
        double t = 2 * M_PI * k / 24;
        double r = 2.5 + 0.6 * std::sin(3 * t);
        c.beads.push_back(Vec3{r * std::cos(t), r * std::sin(t), 0.8 * std::cos(2 * t)});
    }
    build_test_knot({c});
    ASSERT_EQ(position_is_safe(), 1);
    double before = md_energy();
    for (int s = 0; s < 60; s++) {
        run_steps(5);
        ASSERT_GE(minimum_segment_distance(), params.close) << "after " << 5 * (s + 1) << " steps";
    }
    EXPECT_LT(md_energy(), before);
}

TEST_F(Dynamics, ClusterBeadsMoveUntested) {
    build_test_knot({ring(6, 2.0)});
    static int8_t ids[16];
    for (int8_t& id : ids) id = 0;
    ids[2] = -1;
    int8_t* const owned = knot.cluster_ids;  // the knot's own array, put back below
    knot.cluster_ids = ids;
    knot.cluster_count = 1;
    collision_mode = kCollisionNone;
    params.mechforce = 0;
    params.elecforce = 0;
    params.gravity = 1;
    params.grastrength = 0.1;
    Vec3 before = knot.bead_positions[2];
    run_steps(1);
    // Bead 2 moved by its own force at once (0.1 * 0.75 down); the force was then cleared, so the
    // main move left it there.
    EXPECT_NEAR(knot.bead_positions[2].y, before.y - 0.075, 1e-12);
    EXPECT_NEAR(knot.bead_positions[0].y, -0.075, 1e-12);
    knot.cluster_ids = owned;
    knot.cluster_count = 0;
}

// ---- Force terms and walls.

TEST_F(Dynamics, BendingAmplifiesKinksOnly) {
    compute_force_coefficients();
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0.5, 0}, {4, 0, 0}}, false)});
    for (int b = 0; b < 5; b++) knot.bead_forces[b] = Vec3{0, 0, 0};
    do_bend_forces();
    expect_vec_near(knot.bead_forces[1], Vec3{0, 0, 0}, 0);  // straight: d = 0
    EXPECT_GT(knot.bead_forces[3].y, 0.0);                   // the kink is pushed further out
    // d = (0, 0.5, 0): force bencon * d * 0.25 * kspring.
    EXPECT_NEAR(knot.bead_forces[3].y, 0.5 * 0.25 * 0.05, 1e-15);
}

TEST_F(Dynamics, WallsTable) {
    struct Case {
        int index;
        double walvalue;
        Vec3 p, v;
        Vec3 expect_p, expect_v;
    } cases[] = {
        {2, -10, {0, 0, -10.5}, {0, 0, -1}, {0, 0, -9.5}, {0, 0, 1}},
        {0, 1.0, {0.5, 3, 3}, {-2, 1, 1}, {1.5, 3, 3}, {2, 1, 1}},
        {1, -10, {0, -5, 0}, {0, -1, 0}, {0, -5, 0}, {0, -1, 0}},     // above the wall: untouched
        {101, 0, {8, 0, 0}, {0, 0, 0}, {5.99, 0, 0}, {0, 0, 0}},       // kept inside the sphere of 6
        {102, 0, {3, 4, 0}, {0, 0, 0}, {3.606, 4.808, 0}, {0, 0, 0}},  // kept outside
        {103, 0, {0, 7, 0}, {1, 2, 3}, {0, 7, 0}, {-1, -2, -3}},
        {50, -10, {0, 0, -11}, {1, 1, -1}, {0, 0, -9}, {-1, -1, -1}},  // sphere rule 103, then the z plane
    };
    for (const Case& c : cases) {
        build_test_knot({chain({c.p, {0, 0, 100}}, false)});
        knot.bead_velocities[0] = c.v;
        params.walindex = c.index;
        params.walvalue = c.walvalue;
        fix_beads_wrt_wall();
        SCOPED_TRACE(c.index);
        expect_vec_near(knot.bead_positions[0], c.expect_p, 1e-12);
        expect_vec_near(knot.bead_velocities[0], c.expect_v, 1e-12);
    }
    // Sphere wall 101 leaves an immovable bead outside the sphere where it is.
    build_test_knot({chain({{8, 0, 0}, {0, 0, 0}}, false)});
    knot.bead_masses[0] = 0;
    params.walindex = 101;
    fix_beads_wrt_wall();
    expect_vec_near(knot.bead_positions[0], Vec3{8, 0, 0}, 0);
}

TEST_F(Dynamics, GravityAndFloorLineUp) {
    // Beads fall under gravity onto the floor y = -1 and stay above it.
    params.mechforce = 0;
    params.elecforce = 0;
    params.gravity = 1;
    params.grastrength = 0.1;
    params.wall = 1;
    params.walindex = 1;
    params.walvalue = -1.0;
    build_test_knot({chain({{-2, 0, 0}, {-1, 0.3, 0}, {0, 0.6, 0}, {1, 0.9, 0}}, false)});
    run_steps(40);
    for (int b = 0; b < 4; b++) {
        EXPECT_GE(knot.bead_positions[b].y, -1.0);
        EXPECT_LT(knot.bead_positions[b].y, -0.85);
    }
}

TEST_F(Dynamics, PinwheelForcesOnATwoBeadKnotAreFinite) {
    params.symmforce = 1;
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}}, true)});
    run_steps(1);
    for (int b = 0; b < 2; b++) {
        EXPECT_TRUE(std::isfinite(knot.bead_positions[b].x));
        EXPECT_TRUE(std::isfinite(knot.bead_positions[b].y));
    }
    Vec3 E, F;
    EXPECT_EQ(symmetrical_energy_force(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 0}, E, F, 1), 0.0);
    expect_vec_near(E, Vec3{0, 0, 0}, 0);
}

TEST_F(Dynamics, PinwheelLaw) {
    // p along x at the origin, q along z at distance 2 on y: alpha 90 degrees, beta 90 degrees.
    Vec3 E, F;
    double v = symmetrical_energy_force(Vec3{-0.5, 0, 0}, Vec3{0.5, 0, 0}, Vec3{0, 2, -0.5}, Vec3{0, 2, 0.5}, E, F, 1);
    // K = 1 * 1 * 1 / 4; radial K / rho = 0.125 along +y on both ends, times 0.01; no turning part.
    expect_vec_near(E, Vec3{0, 0.00125, 0}, 1e-15);
    expect_vec_near(F, Vec3{0, 0.00125, 0}, 1e-15);
    EXPECT_DOUBLE_EQ(v, 0.25);
    // Tilt q towards rhat: the turning part appears with opposite signs on its two ends.
    symmetrical_energy_force(Vec3{-0.5, 0, 0}, Vec3{0.5, 0, 0}, Vec3{0, 1.8, -0.4}, Vec3{0, 2.2, 0.4}, E, F, 0);
    EXPECT_NEAR(E.z + F.z, 0.0, 1e-15);
    EXPECT_NE(F.z, 0.0);
}

TEST_F(Dynamics, EndAttractionPullsTheEndsTogether) {
    compute_force_coefficients();
    params.par0 = 0.5;
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false)});
    for (int b = 0; b < 4; b++) knot.bead_forces[b] = Vec3{0, 0, 0};
    do_end_forces();
    EXPECT_LT(knot.bead_forces[3].x, 0.0);
    EXPECT_GT(knot.bead_forces[0].x, 0.0);
    EXPECT_DOUBLE_EQ(knot.bead_forces[0].x, -knot.bead_forces[3].x);
    expect_vec_near(knot.bead_forces[1], Vec3{0, 0, 0}, 0);
}

TEST_F(Dynamics, AnchorsHoldTheirBeads) {
    params.anchor = 1;
    params.mechforce = 0;
    params.elecforce = 0;
    params.gravity = 1;
    params.grastrength = 0.01;
    build_test_knot({ring(6, 2.0)});
    run_steps(200);
    // The anchors were taken from the start; the spring to them balances gravity a little below.
    for (int b = 0; b < 6; b++) {
        EXPECT_LT(knot.bead_positions[b].y, 2.0 * std::sin(2 * M_PI * b / 6));
        EXPECT_GT(knot.bead_positions[b].y, 2.0 * std::sin(2 * M_PI * b / 6) - 1.0);
    }
}

// ---- Commands.

TEST_F(Dynamics, CommandTexts) {
    build_test_knot({ring(8, 2.0)});
    struct Case {
        const char* line;
        const char* expect;
    } cases[] = {
        {"collision n", "Collision constraint set to: no collisions.\n"},
        {"collision zzz", " *** Unknown collision constraint.\nCollision constraint set to: no collisions.\n"},
        {"coll allow", "Collision constraint set to: allow collisions.\n"},
        {"collision f", "Collision constraint set to: fast no collisions.\n"},
        {"force 1", "Force type is 1.\n"},
        {"force", "Force type is 1.\n"},
        {"force sideways", " *** Unknown option `sideways'\n"},
        {"force 2", "Force type is 2.\n"},
        {"selfavoid 0", "0 1 1 1 1 1\n"},
        {"self", "0 1 1 1 1 1\n"},
        {"self 1 2 3 4 5 6 7", ""},
        {"self 1", "1 1 1 1 1 1\n"},
        {"safe", "Current position is safe.\n"},
        {"safe -s", "true\n"},
        {"rocket strength 2", "Pinwheel Rockets: strength 2.00           orientation (1.00, 0.00, 0.00),  centre "
                              "(0.00, 0.00, 0.00)\n"},
        {"rocket c 1 2 3", "Pinwheel Rockets: strength 2.00           orientation (1.00, 0.00, 0.00),  centre "
                           "(1.00, 2.00, 3.00)\n"},
        {"bswap l x", " *** Unknown or bad arguments.\n"},
        {"bswap l l", " *** Unknown or bad arguments.\n"},
        {"go beadlimit 5000", ""},
        {"rmsgo timeout 10", "rmsgo timeout set to 10.00 seconds\n"},
        {"rmsgo timeout", "rmsgo timeout set to 10.00 seconds\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run_and_capture(c.line), c.expect) << c.line;
    EXPECT_EQ(relaxation_bead_limit, 5000);
    params.verbose = 2;
    EXPECT_EQ(run_and_capture("go beadlimit 3000"), "relaxation bead limit set to 3000\n");
    EXPECT_EQ(run_and_capture("collision"), "\nCollision constraint modes:  a(llow)\n"
                                            "                             n(one)\n"
                                            "                             f(ast)\n"
                                            "Collision constraint set to: fast no collisions.\n");
}

TEST_F(Dynamics, FmaxAndBswap) {
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false)});
    knot.bead_forces[1] = Vec3{3, 4, 0};
    knot.bead_forces[2] = Vec3{0, 5, 0}; // equal, not larger: bead 1 stays
    EXPECT_EQ(run_and_capture("fmax"), "Maximum force of 5.000000 on bead 1.\n");
    EXPECT_EQ(run_and_capture("fmax s"), "Maximum force of 5.000000 on bead 1 (`fmax' set).\n");
    EXPECT_EQ(params.fmax, 5.0);
    // Velocities at rest are no knot: the positions keep their array.
    Vec3* pos = knot.bead_positions;
    Vec3* vel = knot.bead_velocities;
    EXPECT_NE(run_and_capture("bswap v l").find("holds no knot"), std::string::npos);
    EXPECT_EQ(knot.bead_positions, pos);
    for (int b = 0; b < 3; b++) knot.bead_velocities[b] = Vec3{0, 1.0 * b, 0};
    run_and_capture("bswap v l");
    EXPECT_EQ(knot.bead_positions, vel);
    EXPECT_EQ(knot.bead_velocities, pos);
    run_and_capture("bswap l v");
    EXPECT_EQ(knot.bead_positions, pos);
    build_test_knot({});
    EXPECT_EQ(run_and_capture("fmax"), "Maximum force of -1.000000 on bead -102.\n");
}

TEST_F(Dynamics, GoAndAgoRunStepsHeadless) {
    build_test_knot({ring(10, 2.0)});
    run_and_capture("ago");
    EXPECT_EQ(params.iteration, 1);
    run_and_capture("go 7");
    EXPECT_EQ(params.iteration, 8);
    run_and_capture("ago 3");
    EXPECT_EQ(params.iteration, 11);
    run_and_capture("go 100 x 10"); // three words, the second not "limit": nothing runs
    EXPECT_EQ(params.iteration, 11);
    run_and_capture("go 4 limit 1000");
    EXPECT_EQ(params.iteration, 15);
    params.verbose = 1;
    EXPECT_EQ(run_and_capture("go until 2 100"), "Relaxing for 2 iterations or 100.0 seconds, whichever is less\n");
    EXPECT_EQ(params.iteration, 17);
    EXPECT_EQ(relaxation_running, 0);
}

TEST_F(Dynamics, IdleCallbackDrivesTheRun) {
    // The idle-driven loop, as the GLUT idle callback would run it.
    build_test_knot({ring(10, 2.0)});
    relaxation_running = 1;
    steps_remaining = 3;
    set_interaction_mode(1);
    EXPECT_EQ(current_idle_callback(), &relax_knot);
    for (int k = 0; k < 10 && interaction_mode == 1; k++) run_idle_callback();
    EXPECT_EQ(params.iteration, 3);
    EXPECT_EQ(interaction_mode, 0);
    EXPECT_EQ(relaxation_running, 0);
    EXPECT_EQ(current_idle_callback(), nullptr);
}

TEST_F(Dynamics, ComponentsSeparated) {
    struct Case {
        double gap; // distance between the centres of two unit circles
        int expect;
    } cases[] = {{5.0, 1}, {2.0, 1}, {1.5, 0}, {0.0, 0}};
    for (const Case& c : cases) {
        TestComponent a = ring(8, 1.0), b = ring(8, 1.0);
        for (Vec3& p : b.beads) p.x += c.gap;
        build_test_knot({a, b});
        EXPECT_EQ(components_separated(), c.expect) << c.gap;
    }
    build_test_knot({ring(8, 1.0)});
    EXPECT_EQ(components_separated(), 1);
}

TEST_F(Dynamics, RmsgoStopsAtTheDistance) {
    build_test_knot({ring(12, 1.0)});
    EXPECT_EQ(run_and_capture("rmsgo init"), "");
    std::string out = run_and_capture("rmsgo 0.5");
    EXPECT_GE(rms_distance_from_spare(), 0.5);
    int steps = params.iteration;
    EXPECT_EQ(out, std::to_string(steps) + (steps == 1 ? " step\n" : " steps\n"));
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}}, false)});
    EXPECT_EQ(run_and_capture("rmsgo 0.5"), " *** too few beads!\n");
}

TEST_F(Dynamics, VelocityCommand) {
    build_test_knot({ring(4, 1.0), ring(3, 1.0, 2.0)});
    struct Case {
        const char* line;
        const char* output;
        int first, last; // beads that get v (others stay 0)
        Vec3 v;
    } cases[] = {
        {"velocity 1 0 0 comp last", "", 4, 6, {1, 0, 0}},
        {"velo 0 2 0", "", 0, 6, {0, 2, 0}},
        {"veloc 0 0 3 bead 5 2", "", 2, 5, {0, 0, 3}},
        {"velocity 1 1 1 comp 0 1 bead 1", "", 1, 1, {1, 1, 1}},
        {"velocity 1 1 1 comp 3", " *** Component numbers 3 to 3 out of range\n", -1, -1, {}},
        {"velocity 1 1 1 bead 2 9", " *** Bead numbers 2 to 9 out of range\n", -1, -1, {}},
        {"velocity 1 1 1 sideways", " *** Unknown option `sideways'\n", -1, -1, {}},
        {"velocity 1 1 1 comp", " *** Missing a parameter\n", -1, -1, {}},
    };
    for (const Case& c : cases) {
        for (int b = 0; b < 7; b++) knot.bead_velocities[b] = Vec3{0, 0, 0};
        EXPECT_EQ(run_and_capture(c.line), c.output) << c.line;
        for (int b = 0; b < 7; b++) {
            Vec3 want = (b >= c.first && b <= c.last) ? c.v : Vec3{0, 0, 0};
            expect_vec_near(knot.bead_velocities[b], want, 0);
        }
    }
    run_and_capture("velocity radial 0.5");
    for (int b = 0; b < 4; b++) EXPECT_NEAR(length(knot.bead_velocities[b]), 0.5, 1e-12);
    const Vec3& p = knot.bead_positions[5];
    EXPECT_NEAR(knot.bead_velocities[5].z, 0.5 * p.z / length(p), 1e-12);
}

TEST_F(Dynamics, AnchorCommandRanges) {
    build_test_knot({ring(12, 1.0)});
    run_and_capture("anchor");
    for (int b = 0; b < 12; b++) knot.bead_positions[b].z = 5;
    run_and_capture("anchor beads 0 10 3");
    for (int b = 0; b < 12; b++) EXPECT_EQ(anchor_points[b].z, (b % 3 == 0 && b < 10) ? 5.0 : 0.0) << b;
    for (int b = 0; b < 12; b++) knot.bead_positions[b].z = 7;
    run_and_capture("anchor beads 4"); // a start alone anchors nothing
    for (int b = 0; b < 12; b++) EXPECT_NE(anchor_points[b].z, 7.0);
    run_and_capture("anchor beads -3 2");
    EXPECT_EQ(anchor_points[0].z, 7.0);
    EXPECT_EQ(anchor_points[1].z, 7.0);
    EXPECT_EQ(anchor_points[2].z, 0.0);
}

// ---- The services a step asks of the layers above: which slots a step calls, in which order, under
// which parameters; and that an empty table is the headless step.

namespace services {
std::string calls;
int dragged = -1;
bool pushing = false;
void note(const char* what) { calls += calls.empty() ? what : std::string(" ") + what; }
void graph(unsigned) { note("graph"); }
void camera() { note("camera"); }
void script(int phase) { note(phase ? "script1" : "script0"); }
void plugin() { note("plugin"); }
void magnet(int on) { note(on ? "magnet1" : "magnet0"); }
int dragged_bead() { return dragged; }
bool push(Vec3* ray, int* sign) {
    *ray = Vec3{0, 0, 1};
    *sign = 1;
    return pushing;
}
void drag_point() { note("drag-point"); }
void scenery_moves() { note("scenery"); }
bool reflects() { return true; }
int inside(const Vec3& p) { return p.x > 1.5; }  // only the bead at (2, 0, 0) of the ring
void exhibit() { note("exhibit"); }
void proximity() { note("proximity"); }

RelaxServices recording() {
    RelaxServices r;
    r.relax_vertex_graph = graph;
    r.step_begins = camera;
    r.step_phase = script;
    r.outside_forces = plugin;
    r.enable_magnet = magnet;
    r.dragged_bead = dragged_bead;
    r.magnet_push = push;
    r.drag_point_moved = drag_point;
    r.move_obstacles = scenery_moves;
    r.obstacles_reflect = reflects;
    r.inside_obstacle = inside;
    r.unattended_step = exhibit;
    r.step_ended = proximity;
    return r;
}
}  // namespace services

TEST_F(Dynamics, StepCallsTheServicesInOrder) {
    struct Case {
        const char* what;
        int drag, extforce, exhibit, hva;
        const char* calls;
    } cases[] = {
        {"plain step", 0, 0, 0, 0, "camera script0 magnet0 scenery script1 proximity"},
        {"drag on, no bead dragged", 1, 0, 0, 0, "camera script0 magnet1 scenery script1 proximity"},
        {"plug-in forces", 0, 1, 0, 0, "camera script0 plugin magnet0 scenery script1 proximity"},
        {"exhibit", 0, 0, 1, 0, "camera script0 magnet0 scenery script1 exhibit proximity"},
        {"graph mode relaxes instead", 0, 0, 0, 1, "graph"},
    };
    const RelaxServices saved = relax_services;
    const int saved_exhibit = unattended_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build_test_knot({ring(8, 2.0)});
        params.drag = c.drag;
        params.extforce = c.extforce;
        params.HVA = c.hva;
        unattended_run = c.exhibit;
        relax_services = services::recording();
        services::calls.clear();
        services::dragged = -1;
        relaxation_running = 1;
        relax_knot_one_step();
        relax_services = saved;
        unattended_run = saved_exhibit;
        EXPECT_EQ(services::calls, c.calls);
    }
    params.HVA = params.drag = params.extforce = 0;
}

TEST_F(Dynamics, ServicesDragReflectAndStayEmpty) {
    const RelaxServices saved = relax_services;
    // The dragged bead is pulled towards the drag point (the spare slot); pushing along the ray
    // moves the drag point and tells the view.
    build_test_knot({ring(8, 2.0)});
    relax_services = services::recording();
    services::calls.clear();
    services::dragged = 0;
    services::pushing = true;
    params.dragmag = 3.0;
    const Vec3 p0 = knot.bead_positions[0];
    knot.bead_positions[knot.bead_capacity] = Vec3{p0.x + 1, p0.y, p0.z};
    knot.bead_forces[0] = Vec3{0, 0, 0};
    do_magnet_forces();
    EXPECT_EQ(services::calls, "magnet1 drag-point");
    EXPECT_NEAR(knot.bead_forces[0].x, 3.0 * 0.33333, 1e-12);  // dragmag times the law's third
    // Beads inside scenery turn their velocity; the others keep it.
    for (int b = 0; b < knot.bead_count; b++) knot.bead_velocities[b] = Vec3{1, 2, 3};
    fix_beads_wrt_obstacles();
    for (int b = 0; b < knot.bead_count; b++) {
        double sign = knot.bead_positions[b].x > 1.5 ? -1 : 1;
        expect_vec_near(knot.bead_velocities[b], Vec3{sign, 2 * sign, 3 * sign}, 0);
    }
    services::pushing = false;
    services::dragged = -1;
    relax_services = saved;

    // With the table empty a step is the headless step: it moves the knot as the wired one does
    // and drags, reflects and calls nothing.
    build_test_knot({ring(8, 2.0)});
    relaxation_running = 1;
    run_steps(1);
    std::vector<Vec3> wired(knot.bead_positions, knot.bead_positions + knot.bead_count);
    build_test_knot({ring(8, 2.0)});
    params.iteration = 0;
    relax_services = RelaxServices{};
    params.drag = 1;
    params.extforce = 1;
    relaxation_running = 1;
    run_steps(1);
    relax_services = saved;
    params.drag = params.extforce = 0;
    for (int b = 0; b < knot.bead_count; b++) expect_vec_near(knot.bead_positions[b], wired[b], 0);
    EXPECT_EQ(params.iteration, 1);
}

} // namespace
