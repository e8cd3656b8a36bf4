// The tangle-equation solver against the mathematics of two-bridge knots: every equation member it
// writes is checked here with an independent closure formula, and crossing changes from the unknot
// exist exactly for the two-bridge knots of unknotting number one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tangles/tangle_fractions.h"
#include "velmora/solution_records.h"
#include "velmora/tangle_solver.h"

namespace {

long long floor_mod(long long x, long long m) { return ((x % m) + m) % m; }

// N(a/b) and N(c/d) are the same two-bridge link (mirror images kept apart): |a| = |c| and
// b = d^{+-1} mod a after putting a's sign into b (Schubert). The unlink: a = 0, b = +-1.
bool same_two_bridge(long long a, long long b, long long c, long long d) {
    if (a < 0) a = -a, b = -b;
    if (c < 0) c = -c, d = -d;
    if (a != c) return false;
    if (a == 0) return std::llabs(b) == 1 && std::llabs(d) == 1;
    return floor_mod(b - d, a) == 0 || floor_mod(b * d - 1, a) == 0;
}

// N(p/q + r/s) = N((ps + qr)/(p's + q'r)) with p q' - p' q = -1 (the matrix of p/q); the sign is fixed by
// N(2/1 + 1/1) = N(3/1), three twists of one hand.
bool closure_is(long long p, long long q, long long r, long long s, long long A, long long B) {
    long long pp = 0, qq = 0;
    // The extended Euclid solution of p q' - p' q = -1.
    long long old_r = p, rr = q, old_s = 1, ss = 0, old_t = 0, tt = 1;
    while (rr != 0) {
        long long k = old_r / rr, t;
        t = old_r - k * rr, old_r = rr, rr = t;
        t = old_s - k * ss, old_s = ss, ss = t;
        t = old_t - k * tt, old_t = tt, tt = t;
    }
    // old_s p + old_t q = old_r = +-1
    if (std::llabs(old_r) != 1) return false;
    qq = -old_s * old_r, pp = old_t * old_r; // p qq - pp q = -1
    long long num = p * s + q * r, other = pp * s + qq * r;
    return same_two_bridge(num, other, A, B);
}

// Every rational member annotation "N(a/b + c/d) = N(e/f)" of a script holds.
int check_member_lines(const std::vector<std::string>& lines) {
    int checked = 0;
    for (const std::string& line : lines) {
        long long a, b, c, d, e, f;
        char tail;
        if (std::sscanf(line.c_str(), "tsolver annote \"N(%lld/%lld + %lld/%lld) = N(%lld/%lld)\"%c", &a, &b, &c, &d, &e,
                        &f, &tail) == 6) {
            EXPECT_TRUE(closure_is(a, b, c, d, e, f)) << line;
            checked++;
        }
    }
    return checked;
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(TangleSolver, UnknotToTrefoilGivesNineRecordsLedByPrintRat) {
    ASSERT_TRUE(solve_tangle_equations({1, 1, 3, 1, 0, 1, 2, 1, 0, 0, 0, 0})) << solver_error_text;
    const auto& recs = solver_context.records;
    ASSERT_EQ(recs.size(), 9u);
    const SolutionRecord& r = recs[0];
    EXPECT_EQ(r.free_count, 2);
    EXPECT_EQ(r.letter1, 'i');
    ASSERT_GE(r.top_annotations.size(), 2u);
    EXPECT_EQ(r.top_annotations[0], "N((1 - 0k)/(1 + 1k) + 0/1) = N(1/1)");
    EXPECT_EQ(r.top_annotations[1], "N(1/1 + 0/1) = N(1/1)");
    EXPECT_EQ(r.bottom_annotations.back(), "N(1/1 + 2/1) = N(3/1)");
    const auto& out = solver_context.solver_output_lines;
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], "% A=1 B=1 Z=3 V=1 f1=0 g1=1 filter=0 f2=2 g2=1 N=0 i=0 j=0 flags=0");
    EXPECT_EQ(out[2], "tsolver new 9 2 i k");
    EXPECT_EQ(out[3], "tsolver title \"Solution #1 of 9 for i = 0, k = 0: A = 1, B = 1, Z = 3, V = 1\"");
    EXPECT_GT(check_member_lines(out), 0);
}

TEST(TangleSolver, EverySolutionShownHoldsItsEquations) {
    struct Case {
        int A, B, Z, V, f1, g1, f2, g2;
    } cases[] = {{1, 1, 3, 1, 0, 1, 2, 1}, {1, 1, 5, 2, 0, 1, 2, 1}, {3, 1, 5, 1, 0, 1, 2, 1}, {1, 1, 7, 3, 0, 1, 2, 1},
                 {5, 2, 7, 2, 1, 1, 1, -1}, {1, 1, 9, 2, 1, 1, 1, -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(solve_tangle_equations({c.A, c.B, c.Z, c.V, c.f1, c.g1, c.f2, c.g2, 0, 0, 0, 0})) << solver_error_text;
        size_t count = solver_context.records.size();
        for (size_t k = 0; k < count; k++)
            for (int i = -1; i <= 1; i++) {
                ASSERT_TRUE(solve_tangle_equations({c.A, c.B, c.Z, c.V, c.f1, c.g1, c.f2, c.g2, int(k), i, i, 0}))
                    << solver_error_text << " case " << c.A << "/" << c.B << " -> " << c.Z << "/" << c.V;
                check_member_lines(solver_context.solver_output_lines);
            }
    }
}

TEST(TangleSolver, UnknotToFigureEightHasBothRepresentativesOfV) {
    ASSERT_TRUE(solve_tangle_equations({1, 1, 5, 2, 0, 1, 2, 1, 0, 0, 0, 0})) << solver_error_text;
    const auto& recs = solver_context.records;
    ASSERT_EQ(recs.size(), 14u);
    EXPECT_NE(recs[0].bottom_annotations.back().find("+ 3/2) = N(5/2)"), std::string::npos)
        << recs[0].bottom_annotations.back();
    EXPECT_NE(recs[1].bottom_annotations.back().find("+ 2/3) = N(5/3)"), std::string::npos)
        << recs[1].bottom_annotations.back();
}

// Velmora-X: N(U + 1/1) = unknot and N(U + 1/-1) = K is one crossing change. Two-bridge knots of
// unknotting number one (3_1, 4_1, 5_2, 6_1, 6_2, 6_3, 7_2) have a solution; 5_1, 7_1, 7_3, 7_4
// and 7_5 (unknotting numbers 2, 3, 2, 2, 2) get the error screen.
TEST(TangleSolver, CrossingChangesFromTheUnknotFollowUnknottingNumber) {
    struct Case {
        int Z, V;
        bool one;
    } cases[] = {{3, 1, true},  {5, 2, true},  {7, 3, true},  {9, 2, true},  {11, 3, true}, {13, 5, true},
                 {11, 2, true}, {5, 1, false}, {7, 1, false}, {13, 3, false}, {15, 4, false}, {17, 5, false}};
    for (const Case& c : cases) {
        bool ok = solve_tangle_equations({1, 1, c.Z, c.V, 0, 1, 2, 1, 0, 0, 0, 4 | 8 | 1});
        const auto& out = solver_context.solver_output_lines;
        if (c.one) {
            EXPECT_TRUE(ok) << c.Z << "/" << c.V << ": " << solver_error_text;
            EXPECT_TRUE(contains(out, "tsolver new")) << c.Z << "/" << c.V;
            check_member_lines(out);
        } else {
            EXPECT_FALSE(ok) << c.Z << "/" << c.V;
            EXPECT_TRUE(contains(out, "via a single crossing change.")) << c.Z << "/" << c.V;
            EXPECT_TRUE(contains(out, "find path between N(1/1) and N(" + std::to_string(c.Z)))
                << c.Z << "/" << c.V;
            EXPECT_FALSE(contains(out, "history delete")) << c.Z << "/" << c.V; // the user's history stays
            EXPECT_EQ(out.back().rfind("nstring cm -20 \"Velmora-X Redux", 0), 0u) << out.back();
        }
    }
}

TEST(TangleSolver, VelmoraXHasNoFamilyAnnotationsAndFixedMoves) {
    solve_tangle_equations({1, 1, 3, 1, 0, 1, 2, 1, 0, 0, 0, 4});
    ASSERT_FALSE(solver_context.records.empty());
    for (const SolutionRecord& r : solver_context.records) {
        for (const std::string& t : r.top_annotations) EXPECT_EQ(t.find('k'), std::string::npos) << t;
        for (const std::string& t : r.top_annotations) EXPECT_EQ(t.find("h"), std::string::npos) << t;
    }
    EXPECT_NE(solver_context.solver_output_lines[0].find("f1=1 g1=1 filter=1 f2=1 g2=-1"), std::string::npos);
}

TEST(TangleSolver, ErrorsAreRecordedAndReturnFalse) {
    EXPECT_FALSE(solve_tangle_equations({2, 4, 3, 1, 0, 1, 2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(solver_error_text.rfind("A (2) and B (4) must be relatively prime", 0), 0u) << solver_error_text;
    EXPECT_TRUE(solver_context.records.empty());
    EXPECT_FALSE(solve_tangle_equations({0, 1, 3, 1, 0, 1, 2, 1, 0, 0, 0, 1}));
    EXPECT_NE(solver_error_text.find("filter does not yet work when A = 0 or Z = 0"), std::string::npos);
    EXPECT_FALSE(solve_tangle_equations({1, 1, 3, 1, 0, 1, 2, 1, 0, 0}));
    EXPECT_EQ(solver_error_text.rfind("too few arguments", 0), 0u);
}

TEST(TangleSolver, OutOfRangeAndNoSolutionScreens) {
    solve_tangle_equations({1, 1, 3, 1, 0, 1, 2, 1, 0, 0, 0, 8});
    int count = 0;
    for (const SolutionRecord& r : solver_context.records) count += r.duplicate == 0;
    EXPECT_FALSE(solve_tangle_equations({1, 1, 3, 1, 0, 1, 2, 1, count, 0, 0, 8}));
    EXPECT_TRUE(contains(solver_context.solver_output_lines,
                         "Solution requested (" + std::to_string(count + 1) + ") out of range 1 to " +
                             std::to_string(count)));
    // Nothing found with d = g1 f2 - f1 g2 = 2: the move itself cannot do it.
    clear_solution_records();
    solver_context.solver_output_lines.clear();
    solver_context.crossing_change = false;
    solver_context.move_f1 = 0, solver_context.move_g1 = 1, solver_context.move_f2 = 2, solver_context.move_g2 = 1;
    emit_solution_script(0, 0, 0);
    EXPECT_TRUE(contains(solver_context.solver_output_lines,
                         "It is not possible to convert N(1/1) into N(3/1) by an (0/1, 2/1) move."));
    EXPECT_FALSE(solver_context.script_ok);
}

TEST(TangleSolver, RecordTextLimitsRefuseTheSurplus) {
    clear_solution_records();
    solver_error_text.clear();
    SolutionRecord& r = new_solution_record(1, 1, 3, 1, 1, 'h', '?');
    for (int k = 0; k < kMaxRecordTexts; k++) add_solution_title(r, "t" + std::to_string(k));
    EXPECT_TRUE(solver_error_text.empty());
    add_version_title(&r);
    EXPECT_EQ(r.titles.size(), size_t(kMaxRecordTexts));
    EXPECT_EQ(solver_error_text.rfind("too many titles", 0), 0u);
}

TEST(TangleSolver, LargeNumeratorsReturnAndStayCorrect) {
    // Members that leave 32 bits are refused as an overflow, never as a wrong closure.
    if (!solve_tangle_equations({1, 1, 2147483647, 1, 0, 1, 2, 1, 0, 0, 0, 0})) {
        EXPECT_NE(solver_error_text.find("integer overflow"), std::string::npos) << solver_error_text;
    }
    check_member_lines(solver_context.solver_output_lines);
    EXPECT_FALSE(solve_tangle_equations({1, 1, 2147483647, 1, 0, 1, 2, 1, 0, 0, 0, 4}));
    EXPECT_TRUE(contains(solver_context.solver_output_lines, "via a single crossing change."));
    solve_tangle_equations({1, 1, 1000001, 2, 1, 1, 1, -1, 0, 0, 0, 0});
    check_member_lines(solver_context.solver_output_lines);
}
