// Filament edge editing: marks and runs, cutting at marks (with the closed splice), removing,
// rotating and raising edges, merging by angle, resampling, subdividing, splitting at corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/parameters.h"
#include "model/filament.h"
#include "tests/unit/output_capture.h"

namespace {

// A chain of n unit edges along x, or the closed polygon through the points.
Filament line_of(int n) {
    // Both ends count, so n edges take n + 1 points.
    std::vector<Vec3> pts;
    for (int i = 0; i <= n; i++) pts.push_back({static_cast<double>(i), 0, 0});
    return Filament(pts, 0);
}

// A closed chain of n edges: a regular polygon of unit circumradius.
Filament polygon_of(int n) {
    // The first point is not repeated at the end: with the closed flag, n points give n edges, the
    // last one leading back to point 0.
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) pts.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
    return Filament(pts, 1);
}

Filament chain_of(int n, bool closed) { return closed ? polygon_of(n) : line_of(n); }

// Four corners for four edges when closed; read as an open chain they would give three.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Places come out in ascending order, not in the order of marking, so a run that wraps from 3 to 0
// is expected as {0, 3}.
std::vector<int> marked_edges(const Filament& f, int m) {
    std::vector<int> out;
    for (int i = 0; i < f.numEdges(); i++)
        if (f.edges[i].mark == m) out.push_back(i);
    return out;
}

// The place of each edge of g in f, by edge id (-1 for an edge f does not have).
std::vector<int> edge_places(const Filament& f, const Filament& g) {
    // Ids tell the edges apart even where coordinates coincide. This works because a copied chain,
    // and the pieces cut from one, keep the ids of their edges.
    std::vector<int> out;
    for (const Edge& e : g.edges) {
        int place = -1;
        for (int i = 0; i < f.numEdges(); i++)
            if (f.edges[i].id == e.id) place = i;
        out.push_back(place);
    }
    return out;
}

// Only start points are listed, so the far end of an open chain does not appear.
std::vector<double> a_xs(const Filament& f) {
    std::vector<double> xs;
    for (const Edge& e : f.edges) xs.push_back(e.a.point.x);
    return xs;
}

void expect_a_xs(const Filament& f, const std::vector<double>& xs) {
    // The sizes must agree before the loop indexes both lists. ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(f.edges.size(), xs.size());
    for (size_t i = 0; i < xs.size(); i++) EXPECT_NEAR(f.edges[i].a.point.x, xs[i], 1e-12) << i;
}

}  // namespace

TEST(FilamentMarks, MarkRunWrapsOnlyOnClosedChains) {
    // A negative count runs backwards and includes the start: from 0 with -2 a closed chain of
    // four marks 0 and 3, while an open one stops at its end and marks only 0. A start of 6 on
    // four edges becomes 2. A count larger than the chain, in either direction, marks nothing at
    // all and is not cut down to fit.
    struct Row {
        bool closed;
        int edges, start, count;
        std::vector<int> marked;
    } rows[] = {
        {false, 4, 3, 2, {3}},
        {true, 4, 3, 2, {0, 3}},
        {true, 4, 0, -2, {0, 3}},
        {false, 4, 0, -2, {0}},
        {false, 4, 6, 2, {2, 3}},      // start taken mod n
        {true, 4, -1, 1, {3}},         // a negative start counts from the end
        {true, 4, 1, 4, {0, 1, 2, 3}},
        {true, 4, 1, 5, {}},           // more than the chain: nothing
        {false, 4, 1, -5, {}},
        {true, 4, 2, 0, {}},
        {false, 0, 0, 0, {}},
    };
    for (const Row& r : rows) {
        Filament f = chain_of(r.edges, r.closed);
        // line_of(0) would still hand one point to the constructor; the default chain stands for
        // the truly empty case.
        if (r.edges == 0) f = Filament();
        // Clearing first means that a 7 found afterwards can only come from markRun.
        for (Edge& e : f.edges) e.mark = 0;
        f.markRun(r.start, r.count, 7);
        EXPECT_EQ(marked_edges(f, 7), r.marked) << r.closed << " " << r.start << " " << r.count;
    }
}

TEST(FilamentMarks, MarkEdgesCountsWhatThePredicateChose) {
    Filament f = line_of(5);
    // The edges start at x = 0 to 4, so 2.5 selects those starting at 3 and 4. Edge 2 reaches past
    // 2.5 but is judged by its start here.
    int marked = f.markEdges([](Edge e) { return e.a.point.x >= 2.5; }, 3);
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(marked_edges(f, 3), (std::vector<int>{3, 4}));
}

TEST(FilamentMarks, CutAtMarksGivesTheFragmentsBetweenMarkedEdges) {
    // Marked edges are dropped and what lies between them becomes the fragments. Once cut_mark
    // occurs, edges with another nonzero mark cut as well, but only those equal to cut_mark are
    // counted: marks 2 and 1 on edges 1 and 3 leave {0}, {2}, {4} with a count of 1. If cut_mark
    // is absent, nothing is cut and the list is empty. On a closed chain the piece running over
    // the seam is joined and comes first: cuts at 1 and 3 of five edges give {4, 0}, then {2}.
    struct Row {
        const char* what;
        bool closed;
        int edges;
        std::vector<std::pair<int, int>> marks; // (edge, mark); the others get 0
        int cut_mark;
        int count;
        std::vector<std::vector<int>> fragments; // places of the fragment edges in the original
    } rows[] = {
        {"middle of five", false, 5, {{2, 1}}, 1, 1, {{0, 1}, {3, 4}}},
        {"first edge", false, 4, {{0, 1}}, 1, 1, {{1, 2, 3}}},
        {"two adjacent", false, 5, {{1, 1}, {2, 1}}, 1, 2, {{0}, {3, 4}}},
        {"closed, one cut", true, 4, {{0, 1}}, 1, 1, {{1, 2, 3}}},
        {"closed, spliced round", true, 4, {{2, 1}}, 1, 1, {{3, 0, 1}}},
        {"closed, two cuts", true, 5, {{1, 1}, {3, 1}}, 1, 2, {{4, 0}, {2}}},
        {"other marks also cut", false, 5, {{1, 2}, {3, 1}}, 1, 1, {{0}, {2}, {4}}},
        {"mark not present", false, 4, {{1, 2}}, 1, 0, {}},
        {"everything marked", false, 3, {{0, 1}, {1, 1}, {2, 1}}, 1, 3, {}},
    };
    for (const Row& r : rows) {
        Filament f = chain_of(r.edges, r.closed);
        for (Edge& e : f.edges) e.mark = 0;
        for (auto& m : r.marks) f.edges[m.first].mark = m.second;
        // Starting from -1 shows that cutAtMarks writes the count even when it is 0.
        int count = -1;
        FragmentList pieces = f.cutAtMarks(r.cut_mark, count);
        EXPECT_EQ(count, r.count) << r.what;
        ASSERT_EQ(pieces.size(), r.fragments.size()) << r.what;
        for (size_t i = 0; i < pieces.size(); i++) {
            EXPECT_EQ(edge_places(f, pieces[i]), r.fragments[i]) << r.what << " fragment " << i;
            EXPECT_EQ(pieces[i].closed, 0) << r.what;
            // Each fragment is open, even one cut from a closed chain, so it has one element more
            // than edges.
            EXPECT_EQ(pieces[i].numElements(), pieces[i].numEdges() + 1) << r.what;
            EXPECT_EQ(pieces[i].sanityCheck(), 0) << r.what;
            // A fragment is a new chain with an id of its own, although its edges keep theirs.
            EXPECT_NE(pieces[i].id, f.id) << r.what;
        }
    }
}

TEST(FilamentEdges, RemoveEndEdgeAndRemoveEdge) {
    // at_end 1 takes the last edge and 0 the first, so in the second row the old edge 1 becomes
    // the front. Closed and empty chains are left as they are, with result 0.
    struct Row {
        bool closed;
        int edges, at_end, result, left;
        int first_place; // place in the original of the first remaining edge (-1: none left)
    } rows[] = {
        {false, 3, 1, 1, 2, 0}, {false, 3, 0, 1, 2, 1}, {false, 1, 1, 1, 0, -1},
        {true, 4, 1, 0, 4, 0},  {false, 0, 1, 0, 0, -1},
    };
    for (const Row& r : rows) {
        Filament f = r.edges ? chain_of(r.edges, r.closed) : Filament();
        Filament before = f;
        EXPECT_EQ(f.removeEndEdge(r.at_end), r.result);
        EXPECT_EQ(f.numEdges(), r.left);
        // front() on an empty list is undefined, so rows that leave no edge skip this check.
        if (r.first_place >= 0) {
            EXPECT_EQ(f.edges.front().id, before.edges[r.first_place].id);
        }
        if (r.edges == 1) {
            EXPECT_EQ(f.numElements(), 0); // the lone edge takes its elements with it
        }
    }
    Filament f = line_of(3);
    // Both places just outside 0 to 2 are refused without changing the chain, which the count of 2
    // after the one valid removal confirms.
    EXPECT_EQ(f.removeEdge(-1), 0);
    EXPECT_EQ(f.removeEdge(3), 0);
    uint32_t last = f.edges[2].id;
    EXPECT_EQ(f.removeEdge(1), 1);
    EXPECT_EQ(f.numEdges(), 2);
    EXPECT_EQ(f.edges[1].id, last);
    EXPECT_EQ(f.numElements(), 4); // the element list is left for the caller to rebuild
}

TEST(FilamentEdges, RotateIsACyclicShiftOfClosedChains) {
    // After rotate(k), place i holds the old edge (i - k) mod n, so k = 1 brings the last edge to
    // the front. -409 is -103 * 4 + 3, the same as -1. 2147483647 leaves 3 mod 4, which is also
    // the same shift as -1; being the largest int, it would overflow if anything were added to it
    // before reducing.
    struct Row {
        int k;
        std::vector<int> order;
    } rows[] = {
        {1, {3, 0, 1, 2}},  {-1, {1, 2, 3, 0}}, {4, {0, 1, 2, 3}},       {2, {2, 3, 0, 1}},
        {0, {0, 1, 2, 3}},  {-409, {1, 2, 3, 0}},                          // far below -102 n
        {2147483647, {1, 2, 3, 0}},
    };
    for (const Row& r : rows) {
        Filament f = polygon_of(4);
        Filament before = f;
        f.rotate(r.k);
        EXPECT_EQ(edge_places(before, f), r.order) << r.k;
        EXPECT_EQ(f.sanityCheck(), 0) << r.k;
    }
    Filament open = line_of(4);
    Filament before = open;
    // An open chain has no edge joining its end to its start, so rotating leaves its order alone.
    open.rotate(1);
    EXPECT_EQ(edge_places(before, open), (std::vector<int>{0, 1, 2, 3}));
}

TEST(FilamentEdges, RaiseEndsAndReverse) {
    Filament f = line_of(2);
    // Only the two outer end points of the chain move; the inner vertex keeps z = 0.
    f.raiseEnds(-0.5);
    EXPECT_DOUBLE_EQ(f.edges.front().a.point.z, -0.5);
    EXPECT_DOUBLE_EQ(f.edges.back().b.point.z, -0.5);
    EXPECT_DOUBLE_EQ(f.edges.front().b.point.z, 0.0);
    Filament one = line_of(1);
    one.raiseEnds(1.0);
    EXPECT_DOUBLE_EQ(one.edges.front().a.point.z, 0.0); // fewer than two edges: unchanged
    Filament sq(kSquare, 1);
    sq.raiseEnds(1.0);
    EXPECT_DOUBLE_EQ(sq.edges.front().a.point.z, 0.0);

    Filament r = line_of(3);
    r.reverse();
    // Reversing swaps the ends of every edge as well as their order. Turning round the order alone
    // would give start points 2, 1, 0 instead of 3, 2, 1.
    EXPECT_EQ(a_xs(r), (std::vector<double>{3, 2, 1}));
    r.rebuildElements();
    EXPECT_EQ(r.sanityCheck(), 0);
}

TEST(FilamentEdges, RemoveShortEdgesKeepsTheLongerOnes) {
    Filament f({{0, 0, 0}, {1, 0, 0}, {1.1, 0, 0}, {3, 0, 0}}, 0);
    // The edge lengths are 1, 0.1 and 1.9, so only the middle one falls below 0.5. Its neighbours
    // are not stretched to meet: one still ends at 1 and the other starts at 1.1.
    EXPECT_EQ(f.removeShortEdges(0.5), 1);
    EXPECT_EQ(a_xs(f), (std::vector<double>{0, 1.1}));
    EXPECT_EQ(f.numElements(), 3);
    EXPECT_EQ(f.sanityCheck(), 6); // the gap left by the inner edge
    EXPECT_EQ(f.removeShortEdges(0.5), 0);
}

TEST(FilamentReshape, MergeEdgesByAngle) {
    // result is 1 only when the chain really changed. A merge that would go too far, such as a
    // straight line shrinking to a single edge, is given up and the points stay as they were. In
    // the row about the run's first edge, the directions are about 0, 5.7, 11.3, 16.7 and 21.8
    // degrees. Neighbours differ by less than 10 throughout, but 11.3 is too far from 0 and 21.8
    // too far from 11.3, so runs start at x = 0, 2 and 4.
    struct Row {
        const char* what;
        std::vector<Vec3> points;
        bool closed;
        double degrees;
        int result;
        std::vector<double> xs; // a points of the edges afterwards
        const char* tail;       // what is printed after the first line
    } rows[] = {
        {"corner in the middle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, false, 10, 1, {0, 2},
         "merged from 4 to 2 edges\n"},
        {"square, below 90", kSquare, true, 89, 0, {0, 1, 1, 0}, "nothing merged\n"},
        {"square, 100", kSquare, true, 100, 0, {0, 1, 1, 0}, " *** too much merging went on!\n"},
        {"straight line to one edge", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, 5, 0, {0, 1},
         " *** too much merging went on!\n"},
        {"compared with the run's first edge", {{0, 0, 0}, {1, 0, 0}, {2, 0.1, 0}, {3, 0.3, 0}, {4, 0.6, 0}, {5, 1.0, 0}},
         false, 10, 1, {0, 2, 4}, "merged from 5 to 3 edges\n"},
        // A zero-length edge makes 90 degrees with everything; its run still takes it.
        {"zero-length edge", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, false, 10, 0, {0, 1, 1, 2},
         "nothing merged\n"},
    };
    for (const Row& r : rows) {
        Filament f(r.points, r.closed ? 1 : 0);
        CaptureOutput out;
        int result = f.mergeEdgesByAngle(r.degrees);
        std::string text = out.take();
        EXPECT_EQ(result, r.result) << r.what;
        EXPECT_EQ(a_xs(f), r.xs) << r.what;
        char first[80];
        std::snprintf(first, sizeof first, "merging edges with angle less than %f\n", r.degrees);
        // The whole output is compared, so an extra or missing line fails too. The %f prints six
        // decimals, as in 10.000000.
        EXPECT_EQ(text, std::string(first) + r.tail) << r.what;
        EXPECT_EQ(f.sanityCheck(), 0) << r.what;
    }
}

TEST(FilamentReshape, ResamplePlacesPointsAlongTheChain) {
    // The chain's length divided by the step is rounded to a whole number of edges, and the edges
    // are then spaced evenly. Length 3 with step 1.4 gives 2.14, so two edges of 1.5. Step 6.5
    // gives 0.46, which rounds to 0 and is refused, and 1e-300 asks for far more edges than an int
    // can count. A refused chain keeps its old edges; a step of 0 does the same without a message.
    struct Row {
        const char* what;
        Filament f;
        double length;
        int edges;            // afterwards
        std::vector<Vec3> as; // the edges' a points afterwards
        const char* text;
    } rows[] = {
        {"open line of four", line_of(4), 1.0, 4, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, ""},
        {"open line, half steps", line_of(2), 0.5, 4, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}, ""},
        {"closed square", Filament(kSquare, 1), 1.0, 4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, ""},
        {"closed square, thirds", Filament(kSquare, 1), 1.0 / 3, 12, {{0, 0, 0}, {1.0 / 3, 0, 0}, {2.0 / 3, 0, 0}, {1, 0, 0},
                                                                     {1, 1.0 / 3, 0}, {1, 2.0 / 3, 0}, {1, 1, 0}, {2.0 / 3, 1, 0},
                                                                     {1.0 / 3, 1, 0}, {0, 1, 0}, {0, 2.0 / 3, 0}, {0, 1.0 / 3, 0}}, ""},
        {"rounded count", line_of(3), 1.4, 2, {{0, 0, 0}, {1.5, 0, 0}}, ""},
        {"length equal to the chain", line_of(3), 3.0, 1, {{0, 0, 0}}, ""},
        {"too long a step", line_of(3), 6.5, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, " *** too few edges!\n"},
        {"no step", line_of(3), 0.0, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, ""},
        {"empty chain", Filament(), 1.0, 0, {}, " *** too few edges!\n"},
        {"absurd count", line_of(1), 1e-300, 1, {{0, 0, 0}}, " *** too many edges!\n"},
    };
    // The reference is not const because resample works on the row's own chain.
    for (Row& r : rows) {
        int closed = r.f.closed;
        CaptureOutput out;
        r.f.resample(r.length);
        EXPECT_EQ(out.take(), r.text) << r.what;
        // This has to stop the test on a mismatch, since the loop below indexes both lists up to
        // r.edges.
        ASSERT_EQ(r.f.numEdges(), r.edges) << r.what;
        for (int i = 0; i < r.edges; i++) {
            EXPECT_NEAR(r.f.edges[i].a.point.x, r.as[i].x, 1e-12) << r.what << " " << i;
            EXPECT_NEAR(r.f.edges[i].a.point.y, r.as[i].y, 1e-12) << r.what << " " << i;
        }
        EXPECT_EQ(r.f.closed, closed) << r.what;
    }
}

TEST(FilamentReshape, ResampledChainsKeepTheirEnds) {
    // Open: the last point is the end. Closed: n edges whose last one ends at the start, a
    // vertex of its own there.
    Filament open = line_of(4);
    open.resample(1.0);
    EXPECT_EQ(open.edges.back().b.point.x, 4);
    EXPECT_EQ(open.numElements(), 5);
    EXPECT_EQ(open.sanityCheck(), 0);
    Filament sq(kSquare, 1);
    sq.resample(1.0);
    EXPECT_EQ(sq.edges.back().b.point.x, 0);
    EXPECT_EQ(sq.edges.back().b.point.y, 0);
    EXPECT_EQ(sq.numElements(), 4);
    // The last edge ends on the coordinates of the start but not on the start's own vertex, and
    // the check answers 4 for that. The open chain above gives 0.
    EXPECT_EQ(sq.sanityCheck(), 4);
}

TEST(FilamentReshape, SubdivideAndSplitEdge) {
    Filament tri({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, 1);
    // Each edge becomes three, 9 in all, and a closed chain has as many elements as edges. The
    // start points run 0, 1, 2 along the base, 3, 2, 1 down the slanted side and 0, 0, 0 along the
    // y axis.
    tri.subdivideEdges(3);
    EXPECT_EQ(tri.numEdges(), 9);
    EXPECT_EQ(tri.numElements(), 9);
    EXPECT_EQ(tri.sanityCheck(), 0);
    expect_a_xs(tri, {0, 1, 2, 3, 2, 1, 0, 0, 0});
    Filament open = line_of(2);
    open.subdivideEdges(2);
    EXPECT_EQ(open.numEdges(), 4);
    EXPECT_EQ(open.numElements(), 5);
    expect_a_xs(open, {0, 0.5, 1, 1.5});
    // Comparing ids shows that the edges were not even replaced by equal new ones.
    uint32_t id = open.edges[0].id;
    open.subdivideEdges(1);
    EXPECT_EQ(open.edges[0].id, id); // nothing for n < 2

    Edge e(Vertex(0, 0, 0), Vertex(0, 0, 4));
    // The outer vertices are reused, ids included, so the parts still join the edge's neighbours.
    // Only the inner ones are new: part 2 starts at 2 * 4 / 4 = 2.
    EdgeList parts = split_edge(e, 4);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts.front().a.id, e.a.id);
    EXPECT_EQ(parts.back().b.id, e.b.id);
    EXPECT_DOUBLE_EQ(parts[2].a.point.z, 2.0);
    EXPECT_TRUE(split_edge(e, 0).empty());
    // One point has no partner to form an edge with, so the result is empty.
    EXPECT_TRUE(edges_from_points({{1, 1, 1}}).empty());
    EXPECT_EQ(edges_from_points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}).size(), 2u);
}

TEST(FilamentReshape, SplitEdgesAtCorners) {
    // Parallel neighbours (a square) meet nowhere: nothing is split.
    Filament sq(kSquare, 1);
    EXPECT_EQ(sq.splitEdgesAtCorners(), 0);
    EXPECT_EQ(sq.numEdges(), 4);
    // A square with its corners cut off: every edge's neighbours meet; the diagonal from (2, 0)
    // to (3, 1) is split at the corner (3, 0) that was cut away.
    Filament oct({{1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {3, 2, 0}, {2, 3, 0}, {1, 3, 0}, {0, 2, 0}, {0, 1, 0}}, 1);
    EXPECT_EQ(oct.splitEdgesAtCorners(), 1);
    // All eight edges are split, and edge i turns into places 2i and 2i + 1. Edge 1, the diagonal,
    // is therefore found at 2 and 3.
    ASSERT_EQ(oct.numEdges(), 16);
    EXPECT_DOUBLE_EQ(oct.edges[2].a.point.x, 2.0);
    EXPECT_NEAR(oct.edges[2].b.point.x, 3.0, 1e-12);
    EXPECT_NEAR(oct.edges[2].b.point.y, 0.0, 1e-12);
    // Edge 0 runs from (1, 0) to (2, 0). Its neighbours lie on x + y = 1 and y = x - 2, which meet
    // at (1.5, -0.5), so the new vertex lies off the edge itself.
    EXPECT_NEAR(oct.edges[0].b.point.x, 1.5, 1e-12);
    EXPECT_NEAR(oct.edges[0].b.point.y, -0.5, 1e-12);
    EXPECT_EQ(oct.numElements(), 8); // the element list is not rebuilt
    oct.rebuildElements();
    EXPECT_EQ(oct.sanityCheck(), 0);
    Filament open = line_of(3);
    EXPECT_EQ(open.splitEdgesAtCorners(), 0);

    // The before and after listings are checked at this verbosity. It is put back to 0 ahead of
    // the expectations, so later tests run quietly.
    params.verbose = 3;
    Filament tri({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
    CaptureOutput out;
    tri.splitEdgesAtCorners();
    std::string text = out.take();
    params.verbose = 0;
    // Position 0 means the output starts with this heading, with nothing printed ahead of it.
    EXPECT_EQ(text.find("before:\n"), 0u);
    EXPECT_NE(text.find(" split into "), std::string::npos);
    EXPECT_NE(text.find("after:\n"), std::string::npos);
}
