// The random generator: the minimal standard sequence, seeding rules and their boundaries,
// the draw counts of every operation, push/pop of the seed and the weighted choice.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"

namespace {

constexpr int64_t kM = 2147483647;

// The reference step in 64-bit arithmetic: seed = 16807 seed mod m.
int reference_step(int64_t s) { return static_cast<int>((16807 * s) % kM); }

int reference_srand_start(int n) {
    // |n| + 2 for seeds away from the boundaries, stepped 51 times.
    int64_t s = std::llabs(static_cast<int64_t>(n)) + 2;
    for (int i = 0; i < 51; i++) s = reference_step(s);
    return static_cast<int>(s);
}

std::string run_captured(const char* line) {
    capture_output = 1;
    captured_output.clear();
    execute_command_line(line);
    capture_output = 0;
    return captured_output;
}

}  // namespace

TEST(Random, MinimalStandardCheckValue) {
    set_seed_raw(1);
    int v = 0;
    for (int i = 0; i < 10000; i++) v = next_random_int();
    EXPECT_EQ(v, 1043618065);
}

TEST(Random, SchrageStepMatches64BitProduct) {
    const int seeds[] = {1, 2, 16807, 127772, 127773, 127774, 2836, 1043618065, 2147483645, 2147483646};
    for (int s : seeds) {
        set_seed_raw(s);
        EXPECT_EQ(next_random_int(), reference_step(s)) << s;
    }
}

TEST(Random, UniformIsSeedOverModulus) {
    set_seed_raw(1);
    EXPECT_DOUBLE_EQ(rand_uniform(), 16807 / 2147483647.0);
    set_seed_raw(2147483646);  // the largest seed: the step gives m - 16807, still below 1
    double u = rand_uniform();
    EXPECT_GT(u, 0.0);
    EXPECT_LT(u, 1.0);
}

TEST(Random, SRandStartsFromAbsPlusTwoSteppedFiftyOneTimes) {
    for (int n : {0, 1, 5, -5, 12345, -99999, 2000000000}) {
        sRand(n);
        EXPECT_EQ(current_seed(), reference_srand_start(n)) << n;
    }
    sRand(5);
    double a = rand_uniform(), b = rand_uniform();
    sRand(-5);
    EXPECT_EQ(rand_uniform(), a);
    EXPECT_EQ(rand_uniform(), b);
}

// Seeds whose |n| + 2 reaches the modulus or wraps past 2^31 - 1 (and INT_MIN, whose absolute
// value overflows) must neither overflow nor leave the generator stuck at m (draws of exactly 1).
TEST(Random, SRandBoundarySeedsStayInRange) {
    const int seeds[] = {INT_MIN, INT_MIN + 1, INT_MIN + 2, INT_MIN + 3, INT_MAX, INT_MAX - 1, INT_MAX - 2,
                         INT_MAX - 3, -(INT_MAX - 1), -(INT_MAX - 2)};
    for (int n : seeds) {
        sRand(n);
        int s = current_seed();
        EXPECT_GE(s, 1) << n;
        EXPECT_LE(s, 2147483646) << n;
        for (int i = 0; i < 5; i++) {
            double u = rand_uniform();
            EXPECT_GT(u, 0.0) << n;
            EXPECT_LT(u, 1.0) << n;
        }
        Vec3 v;
        random_unit_vector(&v);  // would never end from a stuck generator
        EXPECT_TRUE(is_unit_vector(&v)) << n;
        EXPECT_TRUE(std::isfinite(random_gaussian())) << n;
    }
    // m - 1 wraps to -2^31 in 32-bit arithmetic, the same residue as m - 1: its sequence is
    // the one the wrapped computation gives.
    sRand(INT_MAX - 1);
    int wrapped = current_seed();
    int64_t s = kM - 1;
    for (int i = 0; i < 51; i++) s = reference_step(s);
    EXPECT_EQ(wrapped, s);
}

TEST(Random, RawSeedOutsideRangeIsBroughtIn) {
    for (int s : {0, INT_MAX, INT_MIN, -1}) {
        set_seed_raw(s);
        EXPECT_GE(current_seed(), 1) << s;
        EXPECT_LE(current_seed(), 2147483646) << s;
        double u = rand_uniform();
        EXPECT_LT(u, 1.0) << s;
    }
    set_seed_raw(-1);  // -1 is the residue m - 1
    EXPECT_EQ(current_seed(), 2147483646);
}

TEST(Random, RandIntegerRangeAndTruncation) {
    sRand(3);
    int counts[11] = {0};
    for (int i = 0; i < 20000; i++) {
        int r = rand_integer(0, 10);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 9);
    }
    for (int i = 0; i < 40000; i++) {
        int r = rand_integer(-5, 5);
        ASSERT_GE(r, -4);
        ASSERT_LE(r, 4);
        counts[r + 5]++;
    }
    // Truncation toward zero gathers (-1, 1) into 0: about twice any other value.
    double ratio = counts[5] / static_cast<double>(counts[7]);
    EXPECT_GT(ratio, 1.7);
    EXPECT_LT(ratio, 2.3);
    // The span of the whole int range does not overflow.
    for (int i = 0; i < 100; i++) (void)rand_integer(INT_MIN, INT_MAX);
}

TEST(Random, RandomBetweenReversedBounds) {
    sRand(11);
    for (int i = 0; i < 1000; i++) {
        double r = random_between(2, 1);
        ASSERT_GT(r, 1.0);
        ASSERT_LT(r, 2.0);
    }
}

TEST(Random, GaussianSpareAndItsReset) {
    sRand(21);
    int before = current_seed();
    double g1 = random_gaussian();
    int after_first = current_seed();
    EXPECT_NE(before, after_first);
    random_gaussian();  // the spare: no draw
    EXPECT_EQ(current_seed(), after_first);
    // sRand between the two calls discards the spare.
    sRand(21);
    EXPECT_EQ(random_gaussian(), g1);
    sRand(21);
    int reseeded = current_seed();
    random_gaussian();
    EXPECT_NE(current_seed(), reseeded);
    // The spare is unscaled and shared with random_normal.
    sRand(22);
    double a = random_gaussian();
    double spare = random_gaussian();
    sRand(22);
    EXPECT_DOUBLE_EQ(random_normal(10, 2), 10 + 2 * a);
    EXPECT_DOUBLE_EQ(random_normal(-1, 3), -1 + 3 * spare);
}

TEST(Random, UnitVectorUsesDrawsInThrees) {
    sRand(8);
    for (int k = 0; k < 200; k++) {
        int start = current_seed();
        Vec3 v;
        random_unit_vector(&v);
        EXPECT_TRUE(is_unit_vector(&v));
        // Walk the sequence from the start: the new seed lies a multiple of three steps on.
        int64_t s = start;
        int steps = 0;
        while (s != current_seed() && steps < 300) s = reference_step(s), steps++;
        ASSERT_EQ(steps % 3, 0);
        ASSERT_GT(steps, 0);
    }
    sRand(8);
    Vec3 a, b;
    random_unit_vector(&a);
    sRand(8);
    random_unit_vector(&b);
    EXPECT_TRUE(equal_vectors(&a, &b));
}

TEST(Random, PushAndPopOfTheSeed) {
    sRand(31);
    push_seed();
    double a = rand_uniform(), b = rand_uniform();
    pop_seed();
    EXPECT_EQ(rand_uniform(), a);
    EXPECT_EQ(rand_uniform(), b);
    push_seed();  // a second push replaces the first
    double c = rand_uniform();
    pop_seed();
    EXPECT_EQ(rand_uniform(), c);
}

struct WeightedCase {
    const char* tokens;
    const char* weights;
    const char* delimiter;
    const char* expect;
};

TEST(Random, ChooseWeightedErrors) {
    const WeightedCase cases[] = {
        {"", "1", " ", "bad data t"},
        {"a b", "1", "", "bad data t"},
        {"a b", "   ", " ", "bad data p"},
        {"a b", "1 0", " ", "non positive value"},
        {"a b", "1 -2", " ", "non positive value"},
        {"a b", "1 x", " ", "non positive value"},
        {"a b c", "1 2", " ", "size mismatch 2 != 3"},
        {"a", "5", " ", "a"},
    };
    for (const auto& c : cases) {
        std::string w = c.weights;
        EXPECT_EQ(choose_weighted(c.tokens, w, c.delimiter), c.expect) << c.tokens << "|" << c.weights;
    }
}

TEST(Random, ChooseWeightedProportions) {
    std::string w;
    sRand(41);
    int counts[3] = {0};
    for (int i = 0; i < 30000; i++) {
        std::string r = choose_weighted("a b c", w, " ");
        counts[r[0] - 'a']++;
    }
    EXPECT_EQ(w, "1 1 1");  // empty weights filled in the caller's string
    for (int c : counts) EXPECT_NEAR(c / 30000.0, 1.0 / 3, 0.02);
    std::string weights = "1,3";
    int b = 0;
    for (int i = 0; i < 20000; i++) b += choose_weighted("a,b", weights, ",") == "b";
    EXPECT_NEAR(b / 20000.0, 0.75, 0.02);
}

TEST(Random, SeedCommand) {
    register_random_commands();
    run_captured("seed 5");
    int s5 = current_seed();
    sRand(5);
    EXPECT_EQ(s5, current_seed());

    params.verbose = 2;
    EXPECT_EQ(run_captured("seed push"), "random number seed pushed\n");
    double a = rand_uniform();
    EXPECT_EQ(run_captured("seed pop"), "random number seed popped\n");
    EXPECT_EQ(rand_uniform(), a);
    params.verbose = 0;
    EXPECT_EQ(run_captured("seed push"), "");

    const std::string usage =
        "sets the seed for the random number generator\n\nusage:\n  seed INTEGER\n    to set the seed to "
        "INTEGER\n  seed push|pop\n    to push or pop the value of the seed\n";
    EXPECT_EQ(run_captured("seed"), usage);
    EXPECT_EQ(run_captured("seed sideways"), usage);
    EXPECT_EQ(run_captured("seed 2.5"), usage);
}
