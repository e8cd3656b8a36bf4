// Fraction utilities of rational tangles: odd-length continued fractions (both term limits),
// calculator strings, the matrix of convergents, inverses modulo m, the closure tests and the
// recorded error texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "output_capture.h"
#include "tangles/tangle_fractions.h"

namespace {

// Copies out just the n terms reported by FractionExpand, so an expansion that fails with length 0
// shows up in the tests as an empty vector. The one buffer serves both modes and so must hold the
// 39 terms the calculator accepts.
std::vector<int> expand(int p, int q, FractionMode mode = FractionMode::Solver) {
    int terms[kFractionTermRoom];
    int n = FractionExpand(p, q, terms, mode);
    return std::vector<int>(terms, terms + n);
}

// Ratios of neighbouring Fibonacci numbers give the longest expansions for their size: 13/8 is
// 1,1,1,1,2, and F(k+1)/F(k) has k-1 quotients. That lets a test hit a term limit exactly. The
// loop keeps b one step ahead of a, so n may not exceed 45, or b overflows int.
int fibonacci(int n) {
    int a = 0, b = 1;
    for (int k = 0; k < n; k++) {
        int t = a + b;
        a = b;
        b = t;
    }
    return a;
}

TEST(FractionExpand, OddLengthExpansionsWithSignsAndInfinity) {
    struct Row {
        int p, q;
        std::vector<int> terms;
    };
    // An even-length expansion is made odd by splitting its last term: 5/2 = [2,2] becomes 2,1,1
    // and 7/3 = [2,3] becomes 2,2,1. A negative fraction carries its sign on each nonzero term,
    // wherever the minus was written. 1/0 comes out as 0,-1,1 because -1 + 1/1 is 0, whose
    // reciprocal is infinity.
    const Row rows[] = {{3, 1, {3}},          {5, 2, {2, 1, 1}},     {12, 5, {2, 2, 2}},   {2, 5, {0, 2, 2}},
                        {-2, 5, {0, -2, -2}}, {3, -7, {0, -2, -3}},  {-3, -7, {0, 2, 3}},  {1, 0, {0, -1, 1}},
                        {-1, 0, {0, 1, -1}},  {0, 7, {0}},           {7, 3, {2, 2, 1}},    {13, 8, {1, 1, 1, 1, 2}}};
    for (const Row& r : rows) EXPECT_EQ(expand(r.p, r.q), r.terms) << r.p << "/" << r.q;
}

TEST(FractionExpand, TermLimitsOfSolverAndCalculator) {
    solver_error_text.clear();
    // F(31)/F(30) has 29 quotients and fits; the next pair has 30, which the odd-length rule would
    // stretch to 31.
    EXPECT_EQ(expand(fibonacci(31), fibonacci(30)).size(), 29u);
    EXPECT_TRUE(solver_error_text.empty());
    EXPECT_TRUE(expand(fibonacci(32), fibonacci(31)).empty());
    // rfind with position 0 is a prefix test, which leaves the line number in the message free to
    // change.
    EXPECT_EQ(solver_error_text.rfind("array length exceeded (line ", 0), 0u) << solver_error_text;
    EXPECT_NE(solver_error_text.find(" file velmora/Velmora-util)"), std::string::npos);

    // The calculator takes 39 quotients and prints "error" (not a report) beyond.
    CaptureOutput out;
    EXPECT_EQ(expand(fibonacci(41), fibonacci(40), FractionMode::Calculator).size(), 39u);
    EXPECT_EQ(out.take(), "");
    EXPECT_TRUE(expand(fibonacci(42), fibonacci(41), FractionMode::Calculator).empty());
    EXPECT_EQ(out.take(), "error\n");
}

TEST(FractionExpand, MostNegativeIntegerIsRefusedNotNegated) {
    solver_error_text.clear();
    // Negating INT_MIN overflows int, so this input has to end in a recorded error and no terms,
    // while INT_MAX still expands normally.
    EXPECT_TRUE(expand(INT_MIN, 3).empty());
    EXPECT_FALSE(solver_error_text.empty());
    EXPECT_EQ(expand(INT_MAX, 1), std::vector<int>{INT_MAX});
}

TEST(RationalToTcalcString, TermsLastToFirstWithMirrorAndFlatZeros) {
    struct Row {
        int p, q;
        const char* plain;
        const char* flat;
    };
    // Terms are written last to first, with a star after each but the first written: 5/2 has terms
    // 2,1,1 and gives 1, 1*, 2*. Values of ten or more go in parentheses, and a negative fraction
    // is spelled by its absolute terms plus a final z. 1/0 is written i instead of being expanded.
    const Row rows[] = {{5, 2, "11*2*", "11*2*"},       {7, 3, "12*2*", "12*2*"},   {2, 5, "22*0*", "22*_*"},
                        {-2, 5, "22*0*z", "22*_*z"},    {3, -7, "32*0*z", "32*_*z"}, {13, 8, "21*1*1*1*", "21*1*1*1*"},
                        {10, 1, "(10)", "(10)"},        {1, 10, "19*0*", "19*_*"},  {1, 0, "i", "i"},
                        {0, 5, "0", "_"},               {100, 1, "(100)", "(100)"}, {-12, 1, "(12)z", "(12)z"}};
    for (const Row& r : rows) {
        zero_as_flat = false;
        EXPECT_EQ(rational_to_tcalc_string(r.p, r.q).value_or("none"), r.plain) << r.p << "/" << r.q;
        zero_as_flat = true;
        EXPECT_EQ(rational_to_tcalc_string(r.p, r.q).value_or("none"), r.flat) << r.p << "/" << r.q;
        // The calculator's version never writes flat zeros.
        EXPECT_EQ(rational_to_tcalc_string(r.p, r.q, FractionMode::Calculator).value_or("none"), r.plain);
    }
    // The flag is global, so it is put back before the sum string and the tests that follow.
    zero_as_flat = false;
    EXPECT_EQ(sum_tcalc_string(5, 2, 1, 0).value_or("none"), "11*2*is");
}

TEST(RationalToTcalcString, FailuresAreRecordedForTheSolverAndReportedForTheCalculator) {
    solver_error_text.clear();
    EXPECT_FALSE(rational_to_tcalc_string(0, 0));
    EXPECT_EQ(solver_error_text.rfind("rational_to_tcalc_string () called with arguments (0,0) (line ", 0), 0u);
    CaptureOutput out;
    EXPECT_FALSE(rational_to_tcalc_string(0, 0, FractionMode::Calculator));
    EXPECT_EQ(out.take(), " *** rational_to_tcalc_string () called with arguments (0,0)\n");
    EXPECT_FALSE(rational_to_tcalc_string(fibonacci(42), fibonacci(41), FractionMode::Calculator));
    // Two messages appear in order: the expansion prints its own error, then the string builder
    // reports the unusable length. The 0/0 text is gone because the earlier take() drained it.
    EXPECT_EQ(out.take(), "error\n *** rational_to_tcalc_string (): bad value for length\n");
}

TEST(ContinuedFractionMatrix, ConvergentsWithUnitDeterminant) {
    struct Row {
        std::vector<int> terms;
        int a, b, x, y;
    };
    // y/x is the value of the whole fraction and a/b the convergent without its last term. For
    // 2,1,1 these are 5/2 and 3/1, and 3*2 - 1*5 = 1.
    const Row rows[] = {{{2, 1, 1}, 3, 1, 2, 5}, {{4}, 1, 0, 1, 4}, {{2, 2, 2}, 5, 2, 5, 12}, {{0, -2, -2}, 1, -2, 5, -2}};
    for (const Row& r : rows) {
        solver_error_text.clear();
        int a = 0, b = 0, x = 0, y = 0;
        continued_fraction_matrix(r.terms.data(), static_cast<int>(r.terms.size()), &a, &b, &x, &y);
        EXPECT_EQ(std::vector<int>({a, b, x, y}), std::vector<int>({r.a, r.b, r.x, r.y}));
        EXPECT_EQ(static_cast<long long>(a) * x - static_cast<long long>(b) * y, 1);
        EXPECT_TRUE(solver_error_text.empty()) << solver_error_text;
    }
    solver_error_text.clear();
    // The determinant changes sign with each added term, so an even count would give -1 instead of
    // 1.
    const int even[] = {1, 2};
    int a = 0, b = 0, x = 0, y = 0;
    continued_fraction_matrix(even, 2, &a, &b, &x, &y);
    EXPECT_EQ(solver_error_text.rfind("n must be odd \n (line ", 0), 0u);
    // Convergents that leave 32 bits are an error, not a wrapped result.
    solver_error_text.clear();
    const int big[] = {100000, 100000, 100000};
    continued_fraction_matrix(big, 3, &a, &b, &x, &y);
    EXPECT_FALSE(solver_error_text.empty());
}

TEST(InverseMod, LastSolutionInRangeOrMinusNine) {
    struct Row {
        int a, m, inverse;
    };
    // -9 means no inverse exists, as for 2 mod 4. Modulus 0 demands a*x = 1 exactly, which just 1
    // and -1 satisfy, and modulus 1 yields 1, not 0. The sign of m is ignored: 3 has inverse 5 for
    // both 7 and -7.
    const Row rows[] = {{3, 7, 5},  {2, 4, -9}, {5, 1, 1},   {1, 0, 1},       {-1, 0, -1},
                        {2, 0, -9}, {-3, 7, 2}, {3, -7, 5},  {10, 7, 5},      {0, 5, -9},
                        {2, 1, 1},  {4, 9, 7},  {1, 2, 1},   {INT_MAX, 2, 1}, {7, INT_MIN, 920350135}};
    for (const Row& r : rows) {
        int x = inverse_mod(r.a, r.m);
        EXPECT_EQ(x, r.inverse) << r.a << " mod " << r.m;
        // Skips the -9 and -1 results and avoids a remainder by zero; the product is widened
        // because INT_MAX times x may not fit an int.
        if (x > 0 && r.m != 0) {
            EXPECT_EQ((static_cast<long long>(x) * r.a - 1) % r.m, 0);
        }
    }
}

// N(p/q + r/s) against N(A/B): two-bridge links are equal when B = B'^(+-1) mod A, and mirror
// images (B -> -B) differ.
TEST(CheckRationalSum, NumeratorClosuresOfSums) {
    struct Row {
        int p, q, r, s, A, B, result;
    };
    // Result 1 means the closures match and -8 that they differ. A must equal ps + qr up to a
    // common sign of A and B: 1/3 + 1/2 gives 1*2 + 3*1 = 5. Then B decides: 4 and -1 agree mod 5,
    // but 1 does not.
    const Row rows[] = {
        {1, 1, 1, 1, 2, 1, 1},    // Hopf link
        {1, 1, 1, 1, 3, 1, -8},   // not the trefoil
        {2, 1, 1, 1, 3, 1, 1},    // 2 + 1 = 3: the trefoil
        {2, 1, 1, 1, -3, -1, 1},  // the same fraction written with both signs negative
        {2, 1, 1, 1, 3, -1, -8},  // its mirror image
        {1, 3, 1, 2, 5, -1, 1},   // 1/3 + 1/2: the torus knot N(5/4) = N(5/-1)
        {1, 3, 1, 2, 5, 1, -8},   //   but not its mirror
        {5, 2, 3, 1, 11, 2, 1},   // 5/2 + 3 = 11/2
        {1, 1, -1, 1, 0, 1, 1},   // 1 - 1: the unlink
    };
    for (const Row& r : rows)
        EXPECT_EQ(check_rational_sum(r.p, r.q, r.r, r.s, r.A, r.B), r.result)
            << r.p << "/" << r.q << " + " << r.r << "/" << r.s << " vs " << r.A << "/" << r.B;
}

TEST(CheckRationalSum, InconsistentFirstTangleIsAVelmoraMistake) {
    solver_error_text.clear();
    // With p = 4 and q = 2, pd - qj is even for any d and j, so it cannot be -1. The result is 0
    // with a recorded error, distinct from the -8 of a plain mismatch.
    EXPECT_EQ(check_rational_sum(4, 2, 1, 1, 5, 1), 0);  // 4/2 is not reduced: no inverse of 2 mod 4
    EXPECT_EQ(solver_error_text.rfind("Velmora mistake:  pd-qj != -1\n (line ", 0), 0u) << solver_error_text;
}

TEST(CheckNonrationalSum, FailingExpansionFailsTheTest) {
    solver_error_text.clear();
    const int terms[] = {1};
    // F(32)/F(31) is one step past the solver's term limit, so the failure inside the expansion
    // has to surface as result 0 with its message kept.
    EXPECT_EQ(check_nonrational_sum(1, 1, 1, 1, 0, terms, 1, fibonacci(32), fibonacci(31), 3, 1), 0);
    EXPECT_EQ(solver_error_text.rfind("array length exceeded", 0), 0u);
}

TEST(SolverErrors, TextLineAndFile) {
    record_solver_error("bad", 12, "velmora/Velmora");
    EXPECT_EQ(solver_error_text, "bad (line 12 file velmora/Velmora)");
    // The new text replaces the earlier one instead of being appended, and a mistake gets a prefix
    // and a line break before the location.
    report_solver_mistake("check addition", 7, "velmora/Velmora");
    EXPECT_EQ(solver_error_text, "Velmora mistake: check addition\n (line 7 file velmora/Velmora)");
    char* slot = nullptr;
    set_owned_text(&slot, "a");
    // Covers replacement by a longer text after the first fill from null; the last call clears the
    // slot back to null.
    set_owned_text(&slot, "bc");
    EXPECT_STREQ(slot, "bc");
    set_owned_text(&slot, nullptr);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
