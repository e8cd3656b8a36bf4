// Checked counts, output sizes and factors: the bounds every command applies before it sizes or
// changes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "output_capture.h"

TEST(ArgumentBounds, ProductsAreCheckedInSixtyFourBits) {
    struct Row {
        std::initializer_list<int64_t> factors;
        int64_t limit, product;
    } rows[] = {
        {{12, 2}, 100, 24},
        {{12, INT_MAX}, INT_MAX, -1},                    // 12 N past the int range
        {{12, 178956971}, INT_MAX, -1},                  // the first N whose 12 N wraps an int
        {{12, 178956970}, INT_MAX, 2147483640},
        {{INT_MAX, INT_MAX, INT_MAX}, INT64_MAX, -1},    // past what 64 bits hold
        {{3, -1}, 100, -1},                              // a negative count is no count
        {{0, INT_MAX}, 10, 0},
        {{}, 10, 1},
    };
    for (const Row& r : rows) EXPECT_EQ(checked_product(r.factors, r.limit), r.product);
}

TEST(ArgumentBounds, OutputsPastTheCapOrTheDiskAreRefused) {
    CaptureOutput capture;
    EXPECT_TRUE(output_size_allowed(1000, kOutputCapBytes, "x.ppm"));
    EXPECT_EQ(captured_output, "");
    EXPECT_FALSE(output_size_allowed(515396075280.0, kOutputCapBytes, "x.ppm"));
    // The limit is the cap, or the disk's free room when that is less.
    const double limit = std::min(static_cast<double>(kOutputCapBytes), static_cast<double>(free_disk_bytes("x.ppm")));
    char expected[128];
    std::snprintf(expected, sizeof expected, " *** output of 515396075280 bytes is too large (limit %.0f)\n", limit);
    EXPECT_EQ(captured_output, expected);
    captured_output.clear();
    EXPECT_FALSE(output_size_allowed(NAN, kOutputCapBytes, ""));
    EXPECT_FALSE(output_size_allowed(-1, kOutputCapBytes, ""));
    const int64_t free_here = free_disk_bytes("");
    ASSERT_GT(free_here, 0);
    // Below the cap but past the free space: the disk is the limit.
    EXPECT_FALSE(output_size_allowed(static_cast<double>(free_here) * 2, 1e300, ""));
}

TEST(ArgumentBounds, AFactorIsAFiniteNonZeroNumber) {
    CaptureOutput capture;
    struct Row {
        const char* word;
        unsigned char type;
        double value;
        bool usable;
    } rows[] = {
        {"2", ARG_INT, 2, true},     {"-0.5", ARG_REAL, -0.5, true}, {"0", ARG_INT, 0, false},
        {"nan", ARG_TEXT, 0, false}, {"abc", ARG_TEXT, 0, false},    {"", ARG_INT, 0, false},
        {"x", ARG_REAL, INFINITY, false},
    };
    for (const Row& r : rows) {
        captured_output.clear();
        EXPECT_EQ(usable_factor(r.word, r.type, r.value), r.usable) << r.word;
        EXPECT_EQ(captured_output, r.usable ? "" : " *** `" + std::string(r.word) + "' is not a finite, non-zero number\n")
            << r.word;
    }
}
