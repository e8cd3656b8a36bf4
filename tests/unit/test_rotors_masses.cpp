// Rotors, reciprocal masses and the guarded bead deletion: where a rotor's point stands on closed
// and open paths, what the step does to what it holds, the mass setters with their own scratch,
// a pinned bead staying put through a relaxation, and a deletion that keeps every per-bead array
// and the tangle holders in step with the beads.
#include <cmath>
#include <vector>

#include "dynamics/bead_deletion.h"
#include "dynamics/masses.h"
#include "dynamics/rotors.h"
#include "knot_fixture.h"
#include "model/knot_flags.h"
#include "model/tangle_holders.h"

using namespace relax_test;

namespace {

class RotorTest : public HeadlessRelaxation {
  protected:
    void TearDown() override {
        rotor_init();
        HeadlessRelaxation::TearDown();
    }
};

Rotor make_rotor(std::vector<Vec3>& path, bool closed, double phase) {
    Rotor r;
    r.path = path.data();
    r.count = static_cast<int>(path.size());
    r.flags = (closed ? ROTOR_CLOSED : 0) | ROTOR_ENABLED;
    r.phase = phase;
    return r;
}

void expect_point(const Vec3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

TEST_F(RotorTest, PointOnClosedAndOpenPaths) {
    std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Case {
        bool closed;
        double phase;
        Vec3 want;
    } cases[] = {
        {true, 0.0, {0, 0, 0}},
        {true, 0.25, {1, 0, 0}},
        {true, 0.9, {0, 0.4, 0}},      // 60% of the way from path[3] back to path[0]
        {false, 0.5, {1, 0.5, 0}},     // an open path spans count - 1 edges
        {false, 0.999, {0.003, 1, 0}},
    };
    for (const Case& c : cases) {
        Rotor r = make_rotor(square, c.closed, c.phase);
        update_rotor_pos(&r);
        expect_point(r.point, c.want.x, c.want.y, c.want.z);
        r.path = nullptr;
    }
    // A one-point open path is a fixed point, quietly.
    std::vector<Vec3> one = {{2, 3, 4}};
    Rotor r = make_rotor(one, false, 0.7);
    std::string out = run_and_capture("");  // registers the commands
    captured_output.clear();
    capture_output = 1;
    update_rotor_pos(&r);
    capture_output = 0;
    EXPECT_EQ(captured_output, "");
    expect_point(r.point, 2, 3, 4);
    r.path = nullptr;
}

TEST_F(RotorTest, PhaseStepsWrapBothWays) {
    std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    build_test_knot({chain(square, true)});
    Rotor r = make_rotor(square, true, 0);
    r.flags |= ROTOR_ON;
    r.frequency = 0.25;
    std::vector<double> seen;
    for (int k = 0; k < 5; k++) {
        advance_rotor(&r);
        seen.push_back(r.phase);
    }
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 0.0, 0.25}));
    r.flags |= ROTOR_REVERSE;
    seen.clear();
    for (int k = 0; k < 3; k++) {
        advance_rotor(&r);
        seen.push_back(r.phase);
    }
    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.75, 0.5}));
    r.path = nullptr;
}

TEST_F(RotorTest, MoveDragsABeadAndAComponent) {
    std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    build_test_knot({chain(square, true), chain({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}}, false)});
    Rotor r = make_rotor(square, true, 0.5);
    update_rotor_pos(&r);  // at (1, 1, 0)
    r.flags |= ROTOR_MOVE;
    r.attachment = ROTOR_LAST_BEAD;
    r.attachment_index = 1;
    advance_rotor(&r);
    expect_point(knot.bead_positions[6], 1, 1, 0);
    EXPECT_EQ(r.attached_bead, 6);
    // The whole component moves so that its centre sits on the point.
    r.attachment = ROTOR_COMPONENT;
    r.attachment_index = 0;
    advance_rotor(&r);
    Vec3 mean{0, 0, 0};
    for (int b = 0; b < 4; b++) mean = Vec3{mean.x + knot.bead_positions[b].x / 4, mean.y + knot.bead_positions[b].y / 4, 0};
    expect_point(mean, 1, 1, 0);
    // An index outside the knot is skipped.
    r.attachment = ROTOR_BEAD;
    r.attachment_index = 99;
    Vec3 before = knot.bead_positions[0];
    advance_rotor(&r);
    expect_point(knot.bead_positions[0], before.x, before.y, before.z);
    r.path = nullptr;
}

TEST_F(RotorTest, CommandsBuildAndSteerRotors) {
    build_test_knot({ring(8, 3.0), ring(6, 1.0, 4.0)});
    std::string out = run_and_capture("rotor add R");
    ASSERT_NE(first_rotor, nullptr);
    EXPECT_STREQ(first_rotor->name, "R0");
    ASSERT_NE(first_rotor->next, nullptr);
    EXPECT_STREQ(first_rotor->next->name, "R1");
    EXPECT_EQ(first_rotor->count, 8);
    // The clearing word wins within a pair.
    run_and_capture("rotor on R0 off R0");
    EXPECT_FALSE(first_rotor->flags & ROTOR_ON);
    // A missing value stops the scan: nothing deferred runs.
    out = run_and_capture("rotor disable R1 change R1 2");
    EXPECT_NE(out.find("Missing parameters"), std::string::npos);
    EXPECT_TRUE(first_rotor->next->flags & ROTOR_ENABLED);
    // Pulling the nearest component end.
    run_and_capture("rotor let R1 pull open 0");
    EXPECT_TRUE(first_rotor->next->flags & ROTOR_PULL);
    EXPECT_TRUE(first_rotor->next->attachment == ROTOR_FIRST_BEAD || first_rotor->next->attachment == ROTOR_LAST_BEAD);
    run_and_capture("rotor delete R0");
    EXPECT_STREQ(first_rotor->name, "R1");
    EXPECT_EQ(first_rotor->previous, nullptr);
    run_and_capture("reset");
    EXPECT_EQ(first_rotor, nullptr);
    EXPECT_EQ(rotors_active, 0);
}

TEST_F(HeadlessRelaxation, MassSettersByComponentAndNeighbours) {
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false), ring(3, 1.0, 5.0)});
    set_rmasses_by_component("ends", 0, 1, 0.0);
    // Open ends pinned, the closed component left alone.
    EXPECT_EQ(std::vector<double>(knot.bead_masses, knot.bead_masses + 7),
              (std::vector<double>{0, 1, 1, 0, 1, 1, 1}));
    set_rmasses_by_component("inside", 1, 1, 2.0);
    EXPECT_EQ(knot.bead_masses[4], 2.0);
    EXPECT_EQ(knot.bead_masses[6], 2.0);
    // Averaging 1, 0, 1 around a closed triangle gives 2/3 everywhere, and the saved positions
    // (the reference of rmsgo and the drags) are untouched.
    knot.bead_masses[4] = 1, knot.bead_masses[5] = 0, knot.bead_masses[6] = 1;
    for (int b = 0; b < knot.bead_count; b++) knot.saved_bead_positions[b] = Vec3{b * 1.0, 7, 7};
    function_bead_rmasses_with_neighbours([](double a, double b, double c) { return (a + b + c) / 3; });
    for (int b = 4; b < 7; b++) EXPECT_NEAR(knot.bead_masses[b], 2.0 / 3, 1e-15);
    // The open component's first bead counts itself as its missing left neighbour: (0 + 0 + 1) / 3.
    EXPECT_NEAR(knot.bead_masses[0], 1.0 / 3, 1e-15);
    for (int b = 0; b < knot.bead_count; b++) EXPECT_EQ(knot.saved_bead_positions[b].x, b * 1.0);
}

TEST_F(HeadlessRelaxation, PinnedBeadStaysWhileRelaxingWithMasses) {
    TestComponent c = ring(12, 3.0);
    for (int k = 0; k < 12; k += 2) c.beads[k].z = 0.8;  // a crown the forces flatten
    build_test_knot({c});
    run_and_capture("rmass 3 0");
    run_and_capture("rmass on");
    Vec3 pinned = knot.bead_positions[3];
    Vec3 free = knot.bead_positions[4];
    run_and_capture("go 30");
    EXPECT_EQ(knot.bead_positions[3].x, pinned.x);
    EXPECT_EQ(knot.bead_positions[3].y, pinned.y);
    EXPECT_EQ(knot.bead_positions[3].z, pinned.z);
    EXPECT_GT(distance_squared(&knot.bead_positions[4], &free), 0.0);
    run_and_capture("rmass off");
}

TEST_F(HeadlessRelaxation, SlideToBaseAndDeletion) {
    params.dbmin = 3;
    // The middle bead of a wide zigzag slides to its neighbours' midpoint when nothing is near.
    build_test_knot({ring(8, 3.0)});
    Vec3 mid;
    midpoint(&mid, &knot.bead_positions[1], &knot.bead_positions[7]);
    EXPECT_EQ(move_bead_to_base(0, 0), 1);
    // A strand lying across the path of the slide stops it, and the bead goes back.
    TestComponent blocker = chain({{2.6, -1, 0}, {2.6, 1, 0}}, false);
    build_test_knot({ring(8, 3.0), blocker});
    Vec3 before = knot.bead_positions[0];
    EXPECT_EQ(move_bead_to_base(0, 0), 0);
    EXPECT_EQ(knot.bead_positions[0].x, before.x);
    EXPECT_EQ(delete_bead_checked(0, 0), 0);
    EXPECT_EQ(knot.bead_count, 10);

    // Deleting moves every per-bead array and the holders' indices with the beads.
    build_test_knot({ring(8, 3.0), ring(6, 1.0, 4.0)});
    for (int b = 0; b < knot.bead_count; b++) {
        knot.bead_masses[b] = 10 + b;
        knot.saved_bead_positions[b] = Vec3{100.0 + b, 0, 0};
    }
    allocate_tangle_holders(102);
    tangle_holder_count = 1;
    tangle_holders[0].beads[0] = 2, tangle_holders[0].beads[1] = 9, tangle_holders[0].beads[2] = 10,
    tangle_holders[0].beads[3] = 11;
    EXPECT_EQ(delete_bead_checked(9, 0), 0);  // named by the holder
    EXPECT_EQ(delete_bead_checked(5, 1), 1);
    EXPECT_EQ(knot.bead_count, 13);
    EXPECT_EQ(knot.bead_masses[5], 16);
    EXPECT_EQ(knot.saved_bead_positions[5].x, 106);
    EXPECT_EQ(knot.component_table[1].first_bead, 7);
    EXPECT_EQ(tangle_holders[0].beads[0], 2);
    EXPECT_EQ(tangle_holders[0].beads[1], 8);
    tangle_holder_count = 0;
    // A component of dbmin beads (last - first below dbmin) keeps them.
    build_test_knot({ring(3, 1.0)});
    EXPECT_EQ(delete_bead_checked(1, 1), 0);
    build_test_knot({ring(4, 1.0)});
    EXPECT_EQ(delete_bead_checked(1, 1), 1);
}

}  // namespace
