// The turtle and the L-system production: exact points of the symbol table, closing, branches,
// the stack and the limits; productions and the size limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "construct/lsystem.h"
#include "construct/turtle.h"

namespace {

std::vector<Vec3> points_of(const Filament& f) {
    std::vector<Vec3> pts;
    for (const Edge& e : f.edges) pts.push_back(e.a.point);
    if (!f.closed && !f.edges.empty()) pts.push_back(f.edges.back().b.point);
    return pts;
}

void expect_near(const Vec3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

TEST(Turtle, SymbolTablePoints) {
    struct Case {
        const char* text;
        std::vector<Vec3> points;
    } cases[] = {
        {"F", {{0, 0, 0}, {0, 1, 0}}},                                   // heading 90
        {"NE", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}},                       // lattice steps
        {"UW", {{0, 0, 0}, {0, 0, 1}, {-1, 0, 1}}},
        {"1", {{0, 0, 0}, {1, 1, 0}}},
        {"3", {{0, 0, 0}, {-1, -1, 0}}},
        {"5", {{0, 0, 0}, {1.0 / 3, 1.0 / 3, 1}, {2.0 / 3, 2.0 / 3, 1}, {1, 1, 0}}},
        {"&N", {}},                                                      // N ignored in three-D mode
        {"eN", {{1, 0, 0}, {1, 1, 0}}},                                  // a move lifts the pen
        {"-F", {{0, 0, 0}, {-std::sqrt(3.0) / 2, 0.5, 0}}},              // '-' adds the turn
    };
    for (const Case& c : cases) {
        Turtle t;
        Knot k = t.interpret(c.text, 90, 60);
        if (c.points.empty()) {
            EXPECT_EQ(k.numFilaments(), 0) << c.text;
            continue;
        }
        ASSERT_EQ(k.numFilaments(), 1) << c.text;
        std::vector<Vec3> pts = points_of(k.filaments[0]);
        ASSERT_EQ(pts.size(), c.points.size()) << c.text;
        for (size_t i = 0; i < pts.size(); i++) expect_near(pts[i], c.points[i].x, c.points[i].y, c.points[i].z);
    }
}

TEST(Turtle, ThreeDimensionalModeFollowsTheOrientation) {
    // Entering three-D mode heads along the orientation's first column: (1, 0, 0) pitched by 90.
    Turtle t;
    Knot k = t.interpret("&F", 90, 90);
    ASSERT_EQ(k.numFilaments(), 1);
    std::vector<Vec3> pts = points_of(k.filaments[0]);
    expect_near(pts[1], 0, 0, 1);
    EXPECT_TRUE(t.three_d);
}

TEST(Turtle, ClosingBranchesAndTheStack) {
    Turtle hexagon;
    Knot k = hexagon.interpret("F-F-F-F-F-F", 90, 60);
    ASSERT_EQ(k.numFilaments(), 1);
    EXPECT_TRUE(k.filaments[0].closed);
    EXPECT_EQ(k.numVertices(), 6);
    EXPECT_EQ(k.filaments[0].numEdges(), 6);

    Turtle branch;
    k = branch.interpret("F[+F]F", 90, 60);
    ASSERT_EQ(k.numFilaments(), 3);
    expect_near(points_of(k.filaments[2])[0], 0, 1, 0);  // the trunk goes on from the saved place

    Turtle under;
    k = under.interpret("]F", 90, 60);
    EXPECT_EQ(k.name, "stack underflow");
    EXPECT_EQ(k.numFilaments(), 0);
    Turtle recovers;
    k = recovers.interpret("][F]F", 90, 60);
    EXPECT_EQ(k.numFilaments(), 2);
    EXPECT_EQ(k.name, "stack underflow");
}

TEST(Turtle, LimitsAtTheEnd) {
    Turtle t;
    Knot k = t.interpret(std::string(1022, 'F'), 90, 60);  // 1023 points
    EXPECT_EQ(k.name, "too many edges (1023)");
    EXPECT_EQ(k.numFilaments(), 0);
    Turtle ok;
    k = ok.interpret(std::string(1021, 'F'), 90, 60);
    EXPECT_EQ(k.numVertices(), 1022);
    std::string many;
    for (int i = 0; i < 103; i++) many += "Ff";
    Turtle f;
    k = f.interpret(many, 90, 60);
    EXPECT_EQ(k.name, "too many filaments (103)");
    // Both limits: the edge text wins.
    Turtle both;
    both.point_limit = 10;
    k = both.interpret(many, 90, 60);
    EXPECT_EQ(k.name, "too many edges (206)");
}

TEST(LSystem, ProductionAndTheSizeLimit) {
    LSystem l;
    l.axiom = "F";
    l.rules['F'] = "F+F";
    std::string out;
    ASSERT_TRUE(lsystem_produce(l, 3, &out));
    EXPECT_EQ(out, "F+F+F+F+F+F+F+F");
    EXPECT_TRUE(lsystem_produce(l, -2, &out));
    EXPECT_EQ(out, "F");
    l.size_limit = 15;
    EXPECT_TRUE(lsystem_produce(l, 3, &out));
    l.size_limit = 14;
    EXPECT_FALSE(lsystem_produce(l, 3, &out));
    EXPECT_EQ(out, "");
    // A rule of 100 letters on a text at the limit stops at once.
    l.rules['F'] = std::string(100, 'F');
    l.size_limit = 1000000;
    EXPECT_FALSE(lsystem_produce(l, 4, &out));
}

}  // namespace
