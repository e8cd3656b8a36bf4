// The small effects without a window: DLA growth with a seeded generator (sticking, flat mode,
// radius), the wavefront emission cursor on a fake clock, and the particles' lifespans.
#include <gtest/gtest.h>

#include "core/random.h"
#include "model/knot_arrays.h"
#include "scenery/dla.h"
#include "scenery/particles.h"
#include "scenery/wavefront.h"

namespace {

TEST(Dla, GrowthNeedsWalkersAndSteps) {
    reset_dla(0);
    dla_add_segment(Vec3{0, 0, 0}, Vec3{1, 0, 0}, -1);
    grow_dla(100);
    EXPECT_EQ(dla.segments.size(), 1u);
    dla.walkers.push_back(Vec3{0.5, 0.01, 0});
    grow_dla(0);
    EXPECT_EQ(dla.segments.size(), 1u);
    reset_dla(0);
}

// A walker that sticks adds one segment from the nearest point of the aggregate to where the
// walker stood, and then starts again on the sphere 1.08 times the radius.
TEST(Dla, StickingAddsOneSegmentEndingAtTheWalker) {
    reset_dla(0);
    dla_add_segment(Vec3{-2, 0, 0}, Vec3{2, 0, 0}, -1);
    dla.stepsize = 1e-9;  // the walker stays put to within rounding
    dla.threshold = 0.1;
    dla.prefilter = 9.0;  // the segment's midpoint is far from the walker: look anyway
    const Vec3 start{1.5, 0.05, 0.02};
    dla.walkers = {start};
    sRand(4);
    grow_dla(1);
    ASSERT_EQ(dla.segments.size(), 2u);
    const DlaSegment& s = dla.segments[1];
    EXPECT_NEAR(s.start.x, 1.5, 1e-6);
    EXPECT_NEAR(s.start.y, 0, 1e-12);
    EXPECT_NEAR(s.end.x, start.x, 1e-6);
    EXPECT_NEAR(s.end.y, start.y, 1e-6);
    EXPECT_EQ(s.parent, -1);
    EXPECT_EQ(s.generation, 0);
    // the radius follows the largest midpoint distance; the walker went to the 1.08 sphere
    EXPECT_NEAR(dla.radius, vector_length(&s.middle), 1e-12);
    EXPECT_NEAR(vector_length(&dla.walkers[0]), 1.08 * dla.radius, 1e-9);
    reset_dla(0);
}

TEST(Dla, FlatModeKeepsEveryWalkerInItsPlane) {
    reset_dla(0);
    dla.flat = true;
    dla_add_segment(Vec3{0, 0, 0}, Vec3{0, 0, 0}, -1);  // a one-point seed: length 0, middle the point
    EXPECT_EQ(dla.segments[0].middle.x, 0);
    dla.stepsize = 0.3;
    dla.threshold = 0.4;
    dla.prefilter = 0.36;
    dla.walkers = {Vec3{0.5, 0, 0.75}, Vec3{0, 0.3, 0}, Vec3{-0.2, 0.1, 0}};
    sRand(9);
    grow_dla(400);
    EXPECT_GT(dla.segments.size(), 1u);
    EXPECT_EQ(dla.walkers[0].z == 0.75 || dla.walkers[0].z == 0, true);  // moved in its plane or respawned
    for (const Vec3& w : dla.walkers) EXPECT_TRUE(w.z == 0 || w.z == 0.75);
    for (size_t k = 1; k < dla.segments.size(); k++) EXPECT_TRUE(dla.segments[k].end.z == 0 || dla.segments[k].end.z == 0.75);
    reset_dla(0);
    EXPECT_FALSE(dla.flat);
    EXPECT_EQ(dla.threshold, 0.1);
    EXPECT_EQ(dla.prefilter, 0.0225);
}

class WavefrontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        knot.bead_count = knot.component_count = 0;
        ASSERT_TRUE(allocate_beads(100, 1));
        for (int i = 0; i < 12; i++) knot.bead_positions[i] = Vec3{double(i), 0, 0};
        knot.bead_count = 12;
        init_wavefront_defaults();
        wavefront.rings.assign(5, WaveRing{});
        wavefront.initialised = false;
    }
    void TearDown() override {
        wavefront.rings.clear();
        knot.bead_count = 0;
    }
};

// With 5 slots and 12 beads, five frames fill every slot; the sixth reuses slot 0 at bead 5.
TEST_F(WavefrontTest, SlotsAreReusedInRingOrder) {
    for (int f = 0; f < 5; f++) emit_wave_ring(10.0 + f);
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(wavefront.rings[size_t(k)].active, 1);
        EXPECT_EQ(wavefront.rings[size_t(k)].centre.x, k);
        EXPECT_EQ(wavefront.rings[size_t(k)].birth, 10.0 + k);
    }
    emit_wave_ring(15.0);
    EXPECT_EQ(wavefront.rings[0].centre.x, 5);
    EXPECT_EQ(wavefront.rings[0].birth, 15.0);
    EXPECT_EQ(wavefront.next_slot, 1);
}

TEST_F(WavefrontTest, ABeadCountChangeRestartsTheCursorAtTheStartBead) {
    wavefront.start = 14;  // taken modulo the bead count
    wavefront.skip = 3;
    for (int f = 0; f < 3; f++) emit_wave_ring(f);
    EXPECT_EQ(wavefront.rings[1].centre.x, 5);
    knot.bead_count = 10;
    emit_wave_ring(3);
    EXPECT_EQ(wavefront.rings[0].centre.x, 4);
    for (int k = 1; k < 5; k++) EXPECT_EQ(wavefront.rings[size_t(k)].active, 0);
}

TEST_F(WavefrontTest, HueModeCyclesTheEmissionColour) {
    wavefront.mode = 1;
    wavefront.cmode[3] = 120;  // degrees per second
    emit_wave_ring(1.0);       // hue 120: green
    EXPECT_NEAR(wavefront.rings[0].colour.g, 1, 1e-5);
    EXPECT_NEAR(wavefront.rings[0].colour.r, 0, 1e-5);
    emit_wave_ring(2.0);  // hue 240: blue
    EXPECT_NEAR(wavefront.rings[1].colour.b, 1, 1e-5);
}

TEST(Particles, ReleasedPerComponentAndRemovedAfterTheirLifespan) {
    knot.bead_count = knot.component_count = 0;
    ASSERT_TRUE(allocate_beads(100, 1));
    ASSERT_TRUE(allocate_components(10, 1));
    for (int c = 0; c < 3; c++) {
        knot.component_table[c].first_bead = 4 * c;
        knot.component_table[c].last_bead = 4 * c + 3;
        knot.bead_positions[4 * c] = Vec3{double(c), 0, 0};
        knot.bead_velocities[4 * c] = Vec3{0, 0.01, 0};
    }
    knot.bead_count = 12;
    knot.component_count = 3;
    particle_state.particles.clear();
    particle_state.lifespan = 2.0;
    release_particles_at_ends(100.0);
    release_particles_at_ends(101.0);
    EXPECT_EQ(particle_state.particles.size(), 6u);
    EXPECT_TRUE(particle_state.shown);
    // The first step is measured from birth: 0.5 s at 0.01 per unit time, times 102.2.
    step_particles(100.5);
    EXPECT_NEAR(particle_state.particles.front().position.y, 0.01 * 0.5 * 102.2, 1e-12);
    step_particles(101.0);
    EXPECT_NEAR(particle_state.particles.front().position.y, 0.01 * 1.0 * 102.2, 1e-12);
    step_particles(102.5);  // the first release has expired
    EXPECT_EQ(particle_state.particles.size(), 3u);
    step_particles(103.0);
    EXPECT_TRUE(particle_state.particles.empty());
    EXPECT_TRUE(particle_state.shown);
    particle_state.lifespan = 0;
    release_particles_at_ends(200.0);
    step_particles(200.0);
    EXPECT_TRUE(particle_state.particles.empty());
    particle_state = ParticleState();
    knot.bead_count = knot.component_count = 0;
}

}  // namespace
