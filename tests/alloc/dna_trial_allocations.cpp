// The DNA loop search's failing trials make no heap allocation once the loop room is reserved: a
// counting allocator (this program's own operator new) around trials that build both loops and fail
// at the ACN test, as nearly every trial of a search does (a success stores the configurations,
// once per search). A program of its own, so the replacement touches no other test.
#include <gtest/gtest.h>

#include <new>

#include "core/random.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "model/knot_arrays.h"
#include "model/world.h"
#include "tests/alloc/counting_allocator.h"

namespace {

// Allocations made by `trials` trials after a warm-up that lets every lazily sized buffer grow.
long allocations_over_trials(int trials, int* successes) {
    knot.bead_count = knot.component_count = 0;
    EXPECT_TRUE(dna_reserve_loop_room());
    for (int t = 0; t < 50; t++) dna_random_trial();
    *successes = 0;
    long before = allocations_so_far();
    for (int t = 0; t < trials; t++) *successes += dna_random_trial() ? 1 : 0;
    return allocations_so_far() - before;
}

// A count of none means something only if the program's operator new is the counting one.
TEST(CountingAllocator, CountsEveryFormOfNew) {
    const long before = allocations_so_far();
    int* volatile one = new int(1);
    int* volatile many = new int[8];
    int* volatile quiet = new (std::nothrow) int(2);
    struct alignas(64) Line {
        char bytes[64];
    };
    Line* volatile line = new Line;
    Line* volatile lines = new Line[3];
    delete one;
    delete[] many;
    delete quiet;
    delete line;
    delete[] lines;
    EXPECT_EQ(allocations_so_far() - before, 5);
}

TEST(DnaTrialAllocations, NoneInTrialsThatFailAtTheAcnTest) {
    ASSERT_TRUE(allocate_beads(1000, 1));
    ASSERT_TRUE(allocate_components(20, 1));
    utility_sphere_radius = 6.0;
    utility_sphere_centre = Vec3{0, 0, 0};
    sRand(3);
    int successes = 0;
    // `ldna acnI 50 60` and the default direct window: every trial builds the loops of a
    // configuration and fails at its ACN test.
    dna_params.acni_min = 50;
    dna_params.acni_max = 60;
    EXPECT_EQ(allocations_over_trials(2000, &successes), 0);
    EXPECT_EQ(successes, 0);
    // The planar method's trials too.
    dna_params.method = 2;
    EXPECT_EQ(allocations_over_trials(2000, &successes), 0);
    EXPECT_EQ(successes, 0);
}

}  // namespace
