// Reidemeister simplification of signed Gauss code: diagrams whose reduced crossing counts are
// known, and the moves keep the code a diagram (every live crossing passed once over, once under,
// and a diagram in the plane). The third move is exercised by the braid closures and random
// polygons of the Regina oracle test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invariants/diagram_moves.h"

namespace {

// Components as lists of signed crossing numbers from 1: +c over, -c under.
GaussDiagram diagram(const std::vector<int>& signs, const std::vector<std::vector<int>>& components) {
    GaussDiagram d;
    d.sign = signs;
    for (const std::vector<int>& code : components) {
        d.components.emplace_back();
        for (int c : code) d.components.back().push_back({(c > 0 ? c : -c) - 1, c > 0});
    }
    return d;
}

bool well_formed(const GaussDiagram& d) {
    std::vector<int> over(d.sign.size()), under(d.sign.size());
    for (const std::vector<GaussPassage>& seq : d.components)
        for (const GaussPassage& g : seq) (g.over ? over : under)[g.crossing]++;
    for (size_t c = 0; c < d.sign.size(); c++)
        if ((d.sign[c] != 0) != (over[c] == 1 && under[c] == 1) || over[c] > 1 || under[c] > 1) return false;
    return true;
}

struct Case {
    const char* name;
    std::vector<int> signs;
    std::vector<std::vector<int>> components;
    int crossings;  // after simplification
};

const Case kCases[] = {
    {"trefoil", {1, 1, 1}, {{1, -2, 3, -1, 2, -3}}, 3},
    {"figure eight", {1, 1, -1, -1}, {{1, -2, 3, -4, 2, -1, 4, -3}}, 4},
    {"trefoil with a kink", {1, 1, 1, -1}, {{1, -2, 4, -4, 3, -1, 2, -3}}, 3},
    {"kink on a kink", {1, -1}, {{1, 2, -2, -1}}, 0},
    {"unlink with a bigon", {1, -1}, {{1, 2}, {-1, -2}}, 0},
    {"Hopf link", {1, 1}, {{1, -2}, {-1, 2}}, 2},
    {"Hopf link with a bigon", {1, 1, 1, -1}, {{1, -2, 3, 4}, {-1, 2, -3, -4}}, 2},
    // Two ellipses crossing at four points, the first over at two of them and under at the others.
    {"unlink with two bigons", {1, -1, -1, 1}, {{1, 2, -3, -4}, {-1, -2, 3, 4}}, 0},
};

TEST(DiagramMoves, ReducedCrossingCounts) {
    for (const Case& c : kCases) {
        GaussDiagram d = diagram(c.signs, c.components);
        EXPECT_TRUE(gauss_diagram_is_planar(d)) << c.name;
        EXPECT_EQ(simplify_gauss_diagram(&d), c.crossings) << c.name;
        EXPECT_TRUE(well_formed(d)) << c.name;
        compact_gauss_diagram(&d);
        EXPECT_EQ(static_cast<int>(d.sign.size()), c.crossings) << c.name;
        EXPECT_EQ(gauss_crossing_count(d), c.crossings) << c.name;
    }
}

}  // namespace

// Codes that no diagram in the plane has (the second circle meets the first's crossings in an
// order no two plane curves can have; a trefoil code with one sign flipped): nothing is moved.
TEST(DiagramMoves, CodesOfNoPlaneDiagramAreLeftAlone) {
    const Case bad[] = {
        {"circles meeting out of order", {1, -1, 1, -1}, {{1, 2, -3, -4}, {3, 4, -2, -1}}, 4},
        {"trefoil with a flipped sign", {1, 1, -1}, {{1, -2, 3, -1, 2, -3}}, 3},
    };
    for (const Case& c : bad) {
        GaussDiagram d = diagram(c.signs, c.components);
        EXPECT_FALSE(gauss_diagram_is_planar(d)) << c.name;
        EXPECT_EQ(simplify_gauss_diagram(&d), c.crossings) << c.name;
    }
}
