// The Alexander converter's arithmetic against polynomials known by hand, its refusals of bad
// crossing files, and the polynomial table's line format.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "invariants/alexander.h"
#include "programs/alex/alexander_matrix.h"

namespace {

std::vector<alex::ArcCrossing> parse(const std::string& text, std::string* error = nullptr) {
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<alex::ArcCrossing> c;
    std::string e;
    bool ok = alex::read_arc_crossings(f, &c, &e);
    std::fclose(f);
    if (error) *error = ok ? "" : e;
    return c;
}

long value_at(const std::vector<alex::ArcCrossing>& c, long k) {
    mpz_t v;
    mpz_init(v);
    EXPECT_TRUE(alex::alexander_value(c, k, v));
    long r = mpz_get_si(v);
    mpz_clear(v);
    return r;
}

// Arc crossing files of the standard diagrams: the trefoil (every crossing under the arc two
// ahead) and the figure-eight (as the table file of 4.1 gives it).
const char* kTrefoil = "\n3\n3 1\n1 1\n2 1\n";
const char* kFigureEight = "\n4\n3 -1\n4 1\n1 -1\n2 1\n";

TEST(AlexanderMatrix, ValuesOfKnownPolynomials) {
    // Delta = t^2 - t + 1 and -t^2 + 3t - 1, normalised to a non-zero constant term.
    struct Case {
        const char* file;
        long k, want;
    } cases[] = {{kTrefoil, -1, 3}, {kTrefoil, -2, 7}, {kTrefoil, 2, 3}, {kTrefoil, 3, 7}, {kTrefoil, 1, 1},
                 {kFigureEight, -1, 5}, {kFigureEight, -2, 11}, {kFigureEight, 3, 1}, {kFigureEight, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(value_at(parse(c.file), c.k), c.want) << c.file << " at " << c.k;
    // Fewer than two crossings: the trivial polynomial.
    EXPECT_EQ(value_at(parse("0"), -2), 1);
}

TEST(AlexanderMatrix, ValuationOfThePencil) {
    alex::Pencil p;
    p.size = 2;
    p.a = {0, 0, 0, 1};  // det(A + tB) = t * (1 + 2t)
    p.b = {1, 0, 0, 2};
    EXPECT_EQ(alex::pencil_valuation(p), 1);
    p.a = {0, 0, 0, 0};
    p.b = {1, 0, 0, 1};  // t^2
    EXPECT_EQ(alex::pencil_valuation(p), 2);
    p.b = {0, 0, 0, 0};  // the zero matrix
    EXPECT_EQ(alex::pencil_valuation(p), -1);
}

TEST(AlexanderMatrix, RefusesBadCrossingFiles) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {{"", "no crossing count"},
                 {"-1", "out of range"},
                 {"1001", "out of range"},
                 {"3\n3 1\n1 1\n", "missing"},
                 {"3\n3 1\n1 1\n4 1\n", "names arc 4"},
                 {"3\n3 1\n0 1\n2 1\n", "names arc 0"},
                 {"3\n3 1\n1 2\n2 1\n", "has sign 2"},
                 {"3\n3 1\n1 1\n2 1\n9", "more data"}};
    for (const Case& c : cases) {
        std::string error;
        parse(c.text, &error);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(AlexanderMatrix, AlgebraInputNamesTheMarker) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    alex::write_maple_input(parse(kTrefoil), f);
    alex::write_mathematica_input(parse(kTrefoil), f);
    std::fclose(f);
    std::string text(buf, len);
    std::free(buf);
    EXPECT_NE(text.find("Matrix([[t,-1],\n [1-t,t]])"), std::string::npos) << text;
    EXPECT_NE(text.find("printf(\"Quixoran poly is ["), std::string::npos);
    EXPECT_NE(text.find("Print[\"Quixoran Det = \""), std::string::npos);
}

TEST(KnotPolynomials, LineFormat) {
    std::map<std::string, std::vector<std::string>> table;
    std::istringstream in("a|b,c,,d\n,|,\nkey|x\nkey|y,z\n");
    read_polynomial_lines(in, &table);
    EXPECT_EQ(table["a"], (std::vector<std::string>{"b", "c", "d"}));
    ASSERT_TRUE(table.count(""));
    EXPECT_TRUE(table[""].empty());
    EXPECT_EQ(table["key"], (std::vector<std::string>{"y", "z"}));  // a later line replaces
}

}  // namespace
