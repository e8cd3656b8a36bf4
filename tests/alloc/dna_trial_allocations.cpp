// The DNA loop search's failing trials make no heap allocation once the loop room is reserved: a
// counting allocator (this program's own operator new) around trials that build both loops and fail
// at the ACN test, as nearly every trial of a search does (a success stores the configurations,
// once per search). A program of its own, so the replacement touches no other test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/random.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "model/knot_arrays.h"
#include "model/world.h"

namespace {
std::atomic<long> allocation_count{0};
}

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Allocations made by `trials` trials after a warm-up that lets every lazily sized buffer grow.
long allocations_over_trials(int trials, int* successes) {
    knot.bead_count = knot.component_count = 0;
    EXPECT_TRUE(dna_reserve_loop_room());
    for (int t = 0; t < 50; t++) dna_random_trial();
    *successes = 0;
    long before = allocation_count.load();
    for (int t = 0; t < trials; t++) *successes += dna_random_trial() ? 1 : 0;
    return allocation_count.load() - before;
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
