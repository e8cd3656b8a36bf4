// Conway notation to tangle-calculator strings: the polyhedra table, every result and message of
// the translation (prefix, polyhedron choice, normaliser, grammar and its bindings, the merging of
// ramifications), the parser's stack limits and the release of the parse pool.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "invariants/conway_notation.h"
#include "invariants/parse_pool.h"
#include "output_capture.h"

namespace {

struct Conversion {
    bool ok;
    std::string result;  // the calculator string, or the messages printed
};

Conversion convert(const std::string& notation) {
    std::vector<char> word(notation.begin(), notation.end());
    word.push_back('\0');
    CaptureOutput out;
    std::optional<std::string> r = conway_to_tangle_string(word.data());
    std::string printed = out.take();
    if (r) return Conversion{true, *r + printed};
    return Conversion{false, printed};
}

TEST(PolyhedraTable, LettersNamesAndVertexCounts) {
    struct Row {
        char letter;
        int vertices;
        const char* name;
    };
    const Row rows[] = {{'N', 1, "1*"},   {'S', 3, "3*"},    {'a', 6, "6*"},    {'b', 6, "6**"},
                        {'c', 6, "6***"}, {'f', 8, "8*"},    {'g', 9, "9*"},    {'h', 10, "10*"},
                        {'j', 10, "10**"}, {'k', 10, "10***"}, {'m', 11, "11*"}};
    for (const Row& r : rows) {
        char name[7] = "xxxxxx";
        EXPECT_EQ(polyhedron_by_letter(name, r.letter), r.vertices) << r.letter;
        EXPECT_STREQ(name, r.name) << r.letter;
        EXPECT_EQ(polyhedron_by_letter(nullptr, r.letter), r.vertices) << r.letter;
    }
    char untouched[7] = "same";
    EXPECT_EQ(polyhedron_by_letter(untouched, 'd'), 0);
    EXPECT_EQ(polyhedron_by_letter(nullptr, 'i'), 0);
    EXPECT_STREQ(untouched, "same");
    // Filled once: a second initialisation adds nothing.
    init_polyhedra_table();
    init_polyhedra_table();
    EXPECT_EQ(polyhedron_table.count, 11);
}

// Each row: the notation and its calculator string. The products that the normaliser makes
// explicit, the rational-tangle ramifications (3,2 is 3r2r#, a left ramification merges unless
// bracketed), postfix + and - binding tighter than ',' and '.', and the vertices of the polyhedron
// filled with the tangle 1 where the notation leaves them empty.
TEST(ConwayNotation, Results) {
    const std::pair<const char*, const char*> rows[] = {
        {"3", "3N"},
        {"23", "23*N"},
        {"212", "21*2*N"},
        {"3,2", "3r2r#N"},
        {"3,2,2", "3r2r#2r#N"},
        {"(3,2),2", "3r2r#r2r#N"},
        {"3,(2,2)", "3r2r2r#r#N"},
        {"21,2", "21*r2r#N"},
        {"2-", "2-N"},
        {"2-3", "2-3*N"},
        {"(3,2)2", "3r2r#2*N"},
        {"2(3,2)", "23r2r#*N"},
        {"[2,3]2", "2r3r#2*N"},
        {"(2,3)+", "2r3r#+N"},
        {"2,3+", "2r3+r#N"},
        {"6*", "111111a"},
        {"6**", "111111b"},
        {"6**2.3.2", "232111b"},
        {".2.2", "221111b"},
        {"2.2", "221111a"},
        {"2:2", "212111a"},
        {"2..2", "212111a"},
        {"8*2.2", "22111111f"},
        {"3*2.2", "221S"},
        {"10***", "1111111111k"},
        {"i", "iN"},
        {"A2", "A2*N"},
        // The binding of '*' with the postfix signs: one level, left to right (a leading 2* would
        // be a polyhedron prefix, hence the brackets).
        {"(2)*3-", "23*-N"},
        {"2-*3", "2-3*N"},
        // ',' binds tighter than '.', and a ramification inside a vertex stays whole.
        {"3,2.2", "3r2r#21111a"},
        {"2.3,2", "23r2r#1111a"},
        // Spaces are skipped by the lexer; ':' after ':' is two empty vertices.
        {"2 ,3", "2r3r#N"},
        {"11*2::2", "21112111111m"},
    };
    for (const auto& row : rows) {
        Conversion c = convert(row.first);
        EXPECT_TRUE(c.ok) << row.first << ": " << c.result;
        EXPECT_EQ(c.result, row.second) << row.first;
    }
}

// Each row: the notation and everything printed. A scan error stops the conversion before the
// tangle part is normalised or parsed, so no "parse error" follows it; the scan itself reports
// every error it sees.
TEST(ConwayNotation, Errors) {
    const std::pair<const char*, const char*> rows[] = {
        {"*2", "conway: Invalid polyhedron specification\n"},
        {"*2)#", "conway: Invalid polyhedron specification\n"},
        {"7*", "conway: Unknown polyhedron.\n"},
        {"2*i", "conway: Unknown polyhedron.\n"},
        {"6*1.2.3.4.5.6.7", "conway: Too many dots for indicated polyhedron type\n"},
        {"1.2.3.4.5.6.7", "conway: Too many dots for indicated polyhedron type\n"},
        {"7*1.2.3.4.5.6.7.8", "conway: Too many dots for indicated polyhedron type\nconway: Unknown polyhedron.\n"},
        {"2 2", "conway: parse error\n"},
        {"2i", "conway: parse error\n"},
        {"a", "conway: parse error\n"},
        {"2.2.", "conway: parse error\n"},
        {"2:", "conway: parse error\n"},
        {"-2", "conway: parse error\n"},
        {"..2", "conway: parse error\n"},
        {"6*.2", "conway: parse error\n"},
        {"(3,2", "conway: parse error\n"},
        {"3,2)", "conway: parse error\n"},
        {"2#3", "conway: parse error\n"},
        {"()", "conway: parse error\n"},
    };
    for (const auto& row : rows) {
        Conversion c = convert(row.first);
        EXPECT_FALSE(c.ok) << row.first;
        EXPECT_EQ(c.result, row.second) << row.first;
    }
}

TEST(ConwayNotation, SeparatorRunsOfAnyLengthAreScannedNotNormalised) {
    // 2 x 120 separators are far too many for any polyhedron; only the scan's message appears.
    Conversion c = convert("1" + std::string(120, ':') + "2");
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.result, "conway: Too many dots for indicated polyhedron type\n");
    // Every empty vertex between separators is a tangle 1, however the separators are written.
    EXPECT_EQ(convert("10*2:..2").result, convert("10*2.1.1.1.2").result);
    EXPECT_EQ(convert("10*2:..2").result, "2111211111h");
}

TEST(ConwayNotation, BracketsBecomeParenthesesInThePlace) {
    char word[] = "[2,3]2";
    CaptureOutput out;
    ASSERT_TRUE(conway_to_tangle_string(word));
    EXPECT_STREQ(word, "(2,3)2");
}

TEST(ConwayNotation, StackGrowsFromTwoHundredToTenThousandEntries) {
    // 4000 nested brackets need the stack doubled several times; the markers of the brackets are
    // dropped from the result.
    Conversion deep = convert(std::string(4000, '(') + "3" + std::string(4000, ')'));
    EXPECT_TRUE(deep.ok) << deep.result.substr(0, 80);
    EXPECT_EQ(deep.result, "3N");
    Conversion too_deep = convert(std::string(10000, '(') + "3" + std::string(10000, ')'));
    EXPECT_FALSE(too_deep.ok);
    EXPECT_EQ(too_deep.result, "conway: parser stack overflow\n");
}

TEST(ConwayNotation, PoolIsReleasedAfterEveryConversion) {
    for (const char* notation : {"(3,2),2", "2 2", "*2", "6**2.3.2"}) {
        convert(notation);
        EXPECT_EQ(parse_pool_block_count(), 0) << notation;
    }
}

TEST(ParsePool, BuffersAreZeroFilledAndAllReleased) {
    char* a = parse_pool_alloc(16);
    char* b = parse_pool_alloc(1000);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(parse_pool_block_count(), 2);
    for (int k = 0; k < 16; k++) EXPECT_EQ(a[k], 0);
    for (int k = 0; k < 1000; k++) ASSERT_EQ(b[k], 0);
    std::memset(a, 'x', 16);
    parse_pool_free_all();
    EXPECT_EQ(parse_pool_block_count(), 0);
    EXPECT_EQ(parse_pool_alloc(static_cast<std::size_t>(-1)), nullptr);
    EXPECT_EQ(parse_pool_block_count(), 0);
}

}  // namespace
