// The argument evaluator and the keyword matchers, as tables of words and what they must yield.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/text_pattern.h"

namespace {

// Gives each test default parameters, an empty knot and an empty capture buffer. TearDown resets
// the parameters but not the knot, so a test may change params freely, while one that changes the
// knot's counts has to put them back itself.
struct ArgumentsTest : ::testing::Test {
    void SetUp() override {
        set_default_parameters();
        build_test_knot({});  // the counts (\\cnb, \\cnc ...) are those of an empty knot
        // Capture is switched on and then cleared after the set-up calls, so the exact message
        // comparisons see only what the test itself caused to be printed.
        capture_output = 1;
        captured_output.clear();
    }
    void TearDown() override {
        capture_output = 0;
        captured_output.clear();
        set_default_parameters();
    }
};

// One word and what the evaluator must give when both values start at 0. A 0 in ival or dval can
// therefore mean either that 0 was stored or that nothing was; FormsThatLeaveValuesAlone tells the
// two apart by starting from other numbers.
struct ValueCase {
    const char* word;
    unsigned char type;
    int ival;
    double dval;
    const char* message; // what the reporter printed, "" for nothing
};

// Values start at 0, as the executor clears them before every line.
const ValueCase kValueCases[] = {
    {"", ARG_INT, 0, 0, ""},
    {"0", ARG_INT, 0, 0, ""},
    {"42", ARG_INT, 42, 42, ""},
    {"-7", ARG_INT, -7, -7, ""},
    {"+7", ARG_INT, 7, 7, ""},
    {"1e5", ARG_INT, 100000, 100000, ""}, // a whole number with an exponent is that number
    {"1e3", ARG_INT, 1000, 1000, ""},
    {"-2e+2", ARG_INT, -200, -200, ""},
    {"1e-3", ARG_REAL, 0, 0.001, ""},
    {"1e308", ARG_REAL, INT_MAX, 1e308, ""}, // whole, but past the int range
    {"1e999", ARG_BAD_NUMBER, 0, 0, " *** number out of range: 1e999\n"},
    {"1e", ARG_INT, 1, 1, ""},             // not a whole number: %d stops at the e
    {"e", ARG_INT, 0, 0, ""},
    {"1e5e", ARG_INT, 1, 1, ""},
    {"5-3", ARG_INT, 5, 5, ""},
    {"99999999999", ARG_INT, INT_MAX, INT_MAX, ""},
    {"-99999999999", ARG_INT, INT_MIN, INT_MIN, ""},
    {"1.e5", ARG_REAL, 100000, 100000, ""},
    {"2.5", ARG_REAL, 3, 2.5, ""},       // halves away from zero
    {"-2.5", ARG_REAL, -3, -2.5, ""},
    {"5.", ARG_REAL, 5, 5, ""},
    {".5", ARG_REAL, 1, 0.5, ""},
    // Beyond the largest double: refused, so no command ever sees an infinity typed in.
    {"1.5e999", ARG_BAD_NUMBER, 0, 0, " *** number out of range: 1.5e999\n"},
    {"1.e400", ARG_BAD_NUMBER, 0, 0, " *** number out of range: 1.e400\n"},
    {"-1.0e309", ARG_BAD_NUMBER, 0, 0, " *** number out of range: -1.0e309\n"},
    {"1.0e308", ARG_REAL, INT_MAX, 1.0e308, ""},
    {"1.0e-400", ARG_REAL, 0, 0, ""}, // an underflow is a plain zero, not an error
    {"1.2.3", ARG_TEXT, 0, 0, ""},
    {"E", ARG_TEXT, 0, 0, ""},
    {"1E5", ARG_INT, 100000, 100000, ""}, // an uppercase exponent reads like a lowercase one
    {"2.5E-1", ARG_REAL, 0, 0.25, ""},
    {"E5", ARG_TEXT, 0, 0, ""},
    {"2/4", ARG_REAL, 1, 0.5, ""},
    {"-3/4", ARG_REAL, -1, -0.75, ""},
    {"7/2", ARG_REAL, 4, 3.5, ""},
    {"1/2x", ARG_REAL, 1, 0.5, ""},     // a slash met before the scan stopped: still a fraction
    {"x1/2", ARG_TEXT, 0, 0, ""},
    {"2/0", ARG_TEXT, 0, 0, " *** bad fraction: 2/0\n"},
    {"1/", ARG_TEXT, 0, 0, ""},
    {"/2", ARG_TEXT, 0, 0, ""},
    {"99999999999/99999999999", ARG_REAL, 1, 1, ""},
    {"o", ARG_INT, 1, 1, ""},
    {"on", ARG_INT, 1, 1, ""},
    {"t", ARG_INT, 1, 1, ""},
    {"tr", ARG_INT, 1, 1, ""},
    {"tru", ARG_INT, 1, 1, ""},
    {"true", ARG_INT, 1, 1, ""},
    {"y", ARG_INT, 1, 1, ""},
    {"ye", ARG_INT, 1, 1, ""},
    {"yes", ARG_INT, 1, 1, ""},
    {"of", ARG_INT, 0, 0, ""},
    {"off", ARG_INT, 0, 0, ""},
    {"f", ARG_INT, 0, 0, ""},
    {"fa", ARG_INT, 0, 0, ""},
    {"false", ARG_INT, 0, 0, ""},
    {"n", ARG_INT, 0, 0, ""},
    {"no", ARG_INT, 0, 0, ""},
    {"On", ARG_TEXT, 0, 0, ""},
    {"truer", ARG_TEXT, 0, 0, ""},
    {"nope", ARG_TEXT, 0, 0, ""},
    {"offf", ARG_TEXT, 0, 0, ""},
    {"abc", ARG_TEXT, 0, 0, ""},
    {"\\pk", ARG_INT, 1000, 1000, ""},
    {"\\pscale", ARG_REAL, 0, 0.35, ""},
    {"\\pnew", ARG_INT, 1, 1, ""},
    {"\\pnosuch", ARG_INT, 0, 0, ""},
    {"\\pHVA", ARG_INT, 0, 0, ""},       // set-only: unknown to readers
    {"\\cnb", ARG_INT, 0, 0, ""},
    {"\\cnbm1", ARG_INT, -1, 0, ""},     // \c leaves the real value alone
    {"\\cnc", ARG_INT, 0, 0, ""},
    {"\\cncm1", ARG_INT, -1, 0, ""},
    {"\\cfoo", ARG_INT, 0, 0, " *** Unknown constant `foo'.\n"},
    {"\\ri[3/3]", ARG_INT, 3, 3, ""},
    {"\\ri[-2/-2]", ARG_INT, -1, -1, ""}, // truncation toward zero: lo itself is never drawn
    {"\\ri[x]", ARG_INT, 0, 0, ""},       // missing numbers count as 0
    {"\\rr[2/2]", ARG_REAL, 2, 2, ""},
    {"\\rr+-0", ARG_REAL, 0, 0, ""},
    {"\\rrm5s0", ARG_REAL, 5, 5, ""},
    {"\\rr", ARG_BAD_RANDOM, 0, 0, " *** badly formed random number specification\n"},
    {"\\rr[1]", ARG_BAD_RANDOM, 0, 0, " *** badly formed random number specification\n"},
    {"\\rrm1", ARG_BAD_RANDOM, 0, 0, " *** badly formed random number specification\n"},
    {"\\rl[1/1]", ARG_REAL, 1, 1, ""},
    {"\\rlx", ARG_REAL, 0, 0, " *** error setting parameter\n"},
    {"\\rl[0/1]", ARG_REAL, 0, 0, " *** values must be positive\n"},
    {"\\rb", ARG_INT, 0, 0, ""},
    {"\\rc", ARG_INT, 0, 0, ""},
    {"\\t0", ARG_REAL, 0, 0, ""},
    {"\\T5", ARG_REAL, 0, 0, ""},        // par0 is 0
    {"\\tnan", ARG_BAD_NUMBER, 0, 0, " *** number out of range: \\tnan\n"},
    {"\\Tinf", ARG_BAD_NUMBER, 0, 0, " *** number out of range: \\Tinf\n"},
    {"\\rr+nan", ARG_BAD_NUMBER, 0, 0, " *** number out of range: \\rr+nan\n"},
    {"\\rr[-1e308/1e308]", ARG_BAD_NUMBER, 0, 0, " *** number out of range: \\rr[-1e308/1e308]\n"},
    {"\\rrmnans1", ARG_BAD_NUMBER, 0, 0, " *** number out of range: \\rrmnans1\n"},
    {"\\E", ARG_TEXT, 0, 0, ""},
    {"\\q", ARG_TEXT, 0, 0, ""},
    {"\\", ARG_TEXT, 0, 0, ""},
    {"\\r", ARG_TEXT, 0, 0, ""},
};

// Uses EXPECT throughout, so one wrong row does not hide the rows after it, and each failure names
// its word.
TEST_F(ArgumentsTest, EveryFormGivesItsTypeAndValues) {
    for (const ValueCase& c : kValueCases) {
        // The message is compared whole, so text left from an earlier row, such as the range error
        // for 1e999, would fail the row after it.
        captured_output.clear();
        // Both values are made afresh for each row because some words write only one of them or
        // neither: \cnbm1 sets ival to -1 and must leave dval at 0.
        int ival = 0;
        double dval = 0;
        unsigned char type = parse_argument_value(c.word, &ival, &dval);
        EXPECT_EQ(type, c.type) << c.word;
        EXPECT_EQ(ival, c.ival) << c.word;
        // Allows a difference of a few units in the last place, since values such as 0.001 have no
        // exact binary form.
        EXPECT_DOUBLE_EQ(dval, c.dval) << c.word;
        EXPECT_EQ(captured_output, c.message) << c.word;
    }
}

// Starts from 9 and 4.5, which are neither zero nor equal, so the results show which of the two
// values a word writes and which it leaves or derives from the other.
TEST_F(ArgumentsTest, FormsThatLeaveValuesAlone) {
    int ival = 9;
    double dval = 4.5;
    EXPECT_EQ(parse_argument_value("", &ival, &dval), ARG_INT); // the real value follows the integer
    EXPECT_EQ(ival, 9);
    EXPECT_EQ(dval, 9.0);
    ival = 9;
    dval = 4.5;
    EXPECT_EQ(parse_argument_value("e", &ival, &dval), ARG_INT); // %d reads nothing
    EXPECT_EQ(ival, 9);
    EXPECT_EQ(dval, 9.0);
    ival = 9;
    dval = 4.5;
    // The same word gives ARG_INT in the table, where both values start at 0. For an unknown
    // parameter the type thus depends on the values passed in, and a caller that does not clear
    // them first can get a different type.
    EXPECT_EQ(parse_argument_value("\\pnosuch", &ival, &dval), ARG_REAL);
    EXPECT_EQ(ival, 9);
    EXPECT_EQ(dval, 4.5);
    ival = 9;
    dval = 4.5;
    // A count writes the integer only: ival goes from 9 to 0, while dval keeps its 4.5 even though
    // the type is ARG_INT.
    EXPECT_EQ(parse_argument_value("\\cnb", &ival, &dval), ARG_INT);
    EXPECT_EQ(ival, 0);
    EXPECT_EQ(dval, 4.5);
    ival = 9;
    // A failed \rl leaves dval alone but still sets ival from it. 4.6 rounds to 5 where truncation
    // would give 4, so the check also shows that the value is rounded.
    dval = 4.6;
    EXPECT_EQ(parse_argument_value("\\rlx", &ival, &dval), ARG_REAL);
    EXPECT_EQ(ival, 5);
    EXPECT_EQ(dval, 4.6);
}

TEST_F(ArgumentsTest, ParameterWordsReadTheParameterTheSetterResolves) {
    // "i" begins i, interrupt, itsave, ... itw: reading must give i, as setting does.
    params.i = 7;
    // Given a value other than 7 so that a wrong match shows: resolving "i" to itw would also be
    // ARG_INT, but would read 1.
    params.itw = 1;
    int ival = 0;
    double dval = 0;
    EXPECT_EQ(parse_argument_value("\\pi", &ival, &dval), ARG_INT);
    EXPECT_EQ(ival, 7);
    // A real parameter fills both values, and the integer is rounded with halves away from zero:
    // 2.5 gives 3.
    params.par0 = 2.5;
    EXPECT_EQ(parse_argument_value("\\ppar0", &ival, &dval), ARG_REAL);
    EXPECT_EQ(ival, 3);
    EXPECT_EQ(dval, 2.5);
    params.silent = 0;
    EXPECT_EQ(parse_argument_value("\\psilent", &ival, &dval), ARG_INT);
    EXPECT_EQ(ival, 0);
}

// Draws many times from each form and checks the smallest value, the largest value and the number
// of distinct values.
TEST_F(ArgumentsTest, RandomIntegersCoverTheirRange) {
    // lo and hi are the smallest and largest values that must turn up, not the numbers written in
    // the word: \ri+-3 has -2 as its low end, and [6/2] gives the same range as [2/6].
    struct RangeCase {
        const char* word;
        int lo, hi;
    } cases[] = {
        {"\\ri5", 0, 5}, {"\\ri+4", 0, 4}, {"\\ri[2/6]", 2, 6}, {"\\ri[6/2]", 2, 6},
        {"\\ri+-3", -2, 3}, // below zero the low end is never reached
    };
    for (const RangeCase& c : cases) {
        std::set<int> seen;
        // The widest ranges here hold six values, so with roughly even odds the chance that 3000
        // draws miss one is negligible.
        for (int n = 0; n < 3000; n++) {
            int ival = 0;
            double dval = 0;
            // ASSERT leaves the test at the first bad draw instead of reporting thousands. It also
            // means that the set is never empty when its first and last elements are read below.
            ASSERT_EQ(parse_argument_value(c.word, &ival, &dval), ARG_INT) << c.word;
            ASSERT_EQ(dval, ival);
            seen.insert(ival);
        }
        EXPECT_EQ(*seen.begin(), c.lo) << c.word;
        EXPECT_EQ(*seen.rbegin(), c.hi) << c.word;
        // With both ends already checked, the count rules out gaps: [2/6] must have given 6 - 2 +
        // 1 = 5 different integers.
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1) << c.word;
    }
}

TEST_F(ArgumentsTest, RandomRealsStayInRange) {
    // Record which signs \rr{1/2} has produced. The braces bound the magnitude, so the result lies
    // in [-2, -1] or [1, 2], and both halves must occur.
    bool negative = false, positive = false;
    for (int n = 0; n < 2000; n++) {
        int ival = 0;
        double dval = 0;
        ASSERT_EQ(parse_argument_value("\\rr{1/2}", &ival, &dval), ARG_REAL);
        ASSERT_GE(std::fabs(dval), 1.0);
        ASSERT_LE(std::fabs(dval), 2.0);
        (dval < 0 ? negative : positive) = true;
        ASSERT_EQ(parse_argument_value("\\rr+-3", &ival, &dval), ARG_REAL);
        ASSERT_GE(dval, -3.0);
        ASSERT_LE(dval, 3.0);
        ASSERT_EQ(parse_argument_value("\\rl[1/100]", &ival, &dval), ARG_REAL);
        ASSERT_GE(dval, 1.0);
        ASSERT_LE(dval, 100.0);
        // The integer that goes with a random real is its nearest whole number, not its
        // truncation: 41.7 must come with 42.
        ASSERT_EQ(ival, static_cast<int>(std::lround(dval)));
    }
    EXPECT_TRUE(negative && positive);
}

// Sets only the counts and builds no beads to match, so nothing that walks the knot may be called
// until the saved counts are back.
TEST_F(ArgumentsTest, RandomBeadsAndComponentsFollowTheKnotCounts) {
    int saved_beads = knot.bead_count, saved_comps = knot.component_count;
    knot.bead_count = 10;
    knot.component_count = 3;
    std::set<int> beads, comps;
    for (int n = 0; n < 1000; n++) {
        int ival = 0;
        double dval = 0;
        // Bead and component numbers start at 0, so 10 beads give 0 to 9 and 3 components give 0
        // to 2.
        parse_argument_value("\\rb", &ival, &dval);
        beads.insert(ival);
        parse_argument_value("\\rc", &ival, &dval);
        comps.insert(ival);
    }
    int ival = 0;
    double dval = 0;
    // The m1 suffix takes one from the count: 10 beads give 9, and the empty knot in the table
    // gives -1.
    parse_argument_value("\\cnbm1", &ival, &dval);
    EXPECT_EQ(ival, 9);
    // Restored before the checks. An ASSERT placed above this point could return early and leave
    // the false counts behind.
    knot.bead_count = saved_beads;
    knot.component_count = saved_comps;
    EXPECT_EQ(*beads.begin(), 0);
    EXPECT_EQ(*beads.rbegin(), 9);
    EXPECT_EQ(*comps.rbegin(), 2);
}

// Equal range ends and a sigma of 0 leave one possible result for each traced draw, so the trace
// can be compared as exact text.
TEST_F(ArgumentsTest, DebugTracesTheRandomForms) {
    params.Debug = 1;
    int ival = 0;
    double dval = 0;
    parse_argument_value("\\ri[4/4]", &ival, &dval);
    parse_argument_value("\\rr[1/1]", &ival, &dval);
    parse_argument_value("\\rrm2s0", &ival, &dval);
    parse_argument_value("\\rl[1/1]", &ival, &dval);
    parse_argument_value("\\rb", &ival, &dval);
    // Five words give four lines: \rb adds none, and \rl reports in the same wording as \rr.
    EXPECT_EQ(captured_output,
              "random integer in range [4, 4] is 4\n"
              "random real in range [1.000000, 1.000000] is 1.000000\n"
              "random gaussian with mean = 2.000000, sigma = 0.000000 is 2.000000\n"
              "random real in range [1.000000, 1.000000] is 1.000000\n");
}

TEST_F(ArgumentsTest, ElapsedTimeFormsMeasureFromTheLastQuery) {
    int ival = 0;
    double dval = 0;
    parse_argument_value("\\t", &ival, &dval);
    double first = dval;
    EXPECT_GE(first, 0.0);
    // The number after \t is the units per second, so 1000 reads in milliseconds. The upper bound
    // below is five seconds in that unit, which leaves room for a slow machine.
    parse_argument_value("\\t1000", &ival, &dval); // milliseconds since the previous query
    EXPECT_GE(dval, 0.0);
    EXPECT_LT(dval, 1000.0 * 5);
    // With par0 at 0, \T1000 must give exactly 0. dval still holds the previous reading, so the
    // word has to overwrite it.
    params.par0 = 0;
    parse_argument_value("\\T1000", &ival, &dval);
    EXPECT_EQ(dval, 0.0);
}

TEST_F(ArgumentsTest, StopwatchWordIsRewrittenOnlyInAnArgumentSlot) {
    timer_mark = elapsed_seconds();  // a stopwatch just started: the time reads in seconds however old the process
    // The slot needs the full word size because the time text written into it is longer than
    // \Elap; an array sized by the literal would hold only six bytes.
    char slot[kWordSize] = "\\Elap";
    int ival = 0;
    double dval = 0;
    EXPECT_EQ(parse_argument_slot(slot, &ival, &dval), ARG_TEXT);
    EXPECT_TRUE(matches_pattern(slot, "#.# seconds")) << slot;
    EXPECT_EQ(ival, 0);
    EXPECT_EQ(dval, 0.0);
    // Points at a string literal, which must not be written to, so this entry point has to return
    // ARG_TEXT and leave the word as it is.
    const char* word = "\\Elap";
    EXPECT_EQ(parse_argument_value(word, &ival, &dval), ARG_TEXT);
    EXPECT_STREQ(word, "\\Elap");
}

// exact is the result expected of both match_abbrev and match_abbrev_warn, nocase that of
// match_abbrev_nocase.
struct AbbrevCase {
    const char* word;
    const char* keyword;
    bool exact, nocase;
};

// A match needs a non-empty word that is a prefix of the keyword, up to its whole length. An empty
// or null word or keyword matches nothing, and only the nocase form lets "ec" match "Echo".
const AbbrevCase kAbbrevCases[] = {
    {"e", "echo", true, true},
    {"echo", "echo", true, true},
    {"echoo", "echo", false, false},
    {"", "echo", false, false},
    {"E", "echo", false, true},
    {"ECHO", "echo", false, true},
    {"ec", "Echo", false, true},
    {"x", "echo", false, false},
    {"echo", "", false, false},
    {nullptr, "echo", false, false},
    {"e", nullptr, false, false},
};

TEST(MatchAbbrev, PrefixTable) {
    for (const AbbrevCase& c : kAbbrevCases) {
        const char* w = c.word ? c.word : "(null)";
        EXPECT_EQ(match_abbrev(c.word, c.keyword), c.exact) << w << " / " << (c.keyword ? c.keyword : "(null)");
        // Only the result is compared, not anything the call may print.
        EXPECT_EQ(match_abbrev_warn(c.word, c.keyword), c.exact) << w;
        EXPECT_EQ(match_abbrev_nocase(c.word, c.keyword), c.nocase) << w;
    }
}

// n is the fewest characters accepted: with 3, "ec" fails and "ech" passes. "ECH" passes too, so
// case is ignored, and an n of 0 still does not let an empty word match.
TEST(MatchAbbrev, MinimumLengthTable) {
    struct {
        const char* word;
        const char* keyword;
        int n;
        bool expected;
    } cases[] = {
        {"ec", "echo", 3, false}, {"ech", "echo", 3, true}, {"ECH", "echo", 3, true},
        {"echo", "echo", 4, true}, {"echoo", "echo", 2, false}, {"", "echo", 0, false},
        {"e", "echo", 0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(match_abbrev_min(c.word, c.keyword, c.n), c.expected) << c.word << " " << c.n;
}

}  // namespace
