// Whole-knot operations: the sorts and reorderings, tags, bounding box, the cut protocol,
// edge-pair walks, the open ends around tangle sites and the knot-wide edge edits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

// Builds small knots whose lengths, centres and edge counts are easy to work out by hand, runs
// whole-knot operations on them and compares filament order, edge counts or printed text with the
// expected values. Output checks raise the shared params.verbose, capture what is printed and set
// the parameter back to 0 before moving on. The tangle tests take a different path:
// build_test_knot fills the global knot first, and a Knot then copies itself from it.
Filament named(const std::vector<Vec3>& pts, int close, const char* name) {
    Filament f(pts, close);
    f.name = name;
    return f;
}

// A: open, 3 edges, length 3, centre (1.5, 0, 2), angle 0.
// B: closed square, 4 edges, length 4, centre (0.5, 0.5, -1), angle 45 degrees.
// C: open, 1 edge, length 5, centre (-5, 2.5, 0), angle about 153 degrees.
Knot three_filaments() {
    Knot k;
    k.filaments.push_back(named({{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}}, 0, "A"));
    k.filaments.push_back(named({{0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {0, 1, -1}}, 1, "B"));
    k.filaments.push_back(named({{-5, 0, 0}, {-5, 5, 0}}, 0, "C"));
    return k;
}

// Joins the one-letter names in filament order, so a single string comparison such as "BCA" checks
// the whole arrangement and also shows a lost or doubled filament.
std::string order(const Knot& k) {
    std::string s;
    for (const Filament& f : k.filaments) s += f.name;
    return s;
}

// n edges need n + 1 vertices, hence the inclusive bound: line_of(2) has vertices at x = 0, 1 and
// 2. Edge i starts at x = i, which the cutting and marking tests rely on.
Filament line_of(int n) {
    std::vector<Vec3> pts;
    for (int i = 0; i <= n; i++) pts.push_back({static_cast<double>(i), 0, 0});
    return Filament(pts, 0);
}

}  // namespace

// The keys explain the rows: edge counts 4, 3, 1 for B, A, C sort ascending to CAB, and centre
// heights -1, 2, 0 sort to BCA. Modes 4, 9 and -1 leave the order alone and print nothing. Mode 3
// is random and has its own test.
TEST(KnotSorting, ModesOrderTheFilamentsAndSayWhatTheyDo) {
    struct Row {
        int mode;
        const char* order; // from the order B A C
        const char* message; // at verbose 2
    } rows[] = {
        {0, "CAB", "sort by number of edges\n"},
        {1, "BCA", "sort by minimum z value of centre of mass\n"},
        {2, "BCA", "slowly sort by minimum z value of centre of mass\n"},
        {4, "BAC", ""},
        {5, "CAB", "reversing order of components\n"},
        {6, "ABC", ""},
        {7, "ABC", "sorting filaments by angle\n"},
        {9, "BAC", ""},
        {-1, "BAC", ""},
    };
    for (const Row& r : rows) {
        Knot k = three_filaments();
        // Starting from B A C makes a sort that does nothing visible: with the order A B C, the
        // rows expecting ABC would pass without any sorting.
        std::swap(k.filaments[0], k.filaments[1]); // B A C
        params.verbose = 2;
        CaptureOutput out;
        k.sortFilaments(r.mode);
        params.verbose = 0;
        EXPECT_EQ(order(k), r.order) << r.mode;
        EXPECT_EQ(out.take(), r.message) << r.mode;
    }
}

// The four filaments have identical geometry, so a comparison sees only ties and the sort must be
// stable to keep pqrs. The loop reuses the same knot, so each mode also starts from what the
// previous one left.
TEST(KnotSorting, EqualKeysKeepTheirOrderAndOneFilamentIsLeftAlone) {
    Knot k;
    const char* names[] = {"p", "q", "r", "s"};
    for (const char* n : names) k.filaments.push_back(named({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, n));
    for (int mode : {0, 1, 2, 6}) {
        k.sortFilaments(mode);
        EXPECT_EQ(order(k), "pqrs") << mode;
    }
    Knot one;
    one.filaments.push_back(named({{0, 0, 0}, {1, 0, 0}}, 0, "x"));
    params.verbose = 2;
    CaptureOutput out;
    // Reversing a single filament changes nothing, yet the message is still printed: the
    // announcement does not depend on there being work to do.
    one.sortFilaments(5);
    params.verbose = 0;
    EXPECT_EQ(out.take(), "reversing order of components\n");
    EXPECT_EQ(order(one), "x");
}

TEST(KnotSorting, RandomOrderIsAPermutationSortedByFreshTags) {
    set_seed_raw(12345);
    Knot k = three_filaments();
    k.sortFilaments(3);
    std::string o = order(k);
    // Sorting the letters of the result shows that no filament was dropped or duplicated, whatever
    // order the seed produced.
    std::string sorted = o;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "ABC");
    // Mode 3 leaves its random keys in the tags, so the final order can be checked against them
    // without knowing the drawn numbers.
    for (size_t i = 1; i < k.filaments.size(); i++) EXPECT_LE(k.filaments[i - 1].tag, k.filaments[i].tag);
    // The first sort has advanced the generator, so the seed is set again. Equal results then
    // require shuffleFilaments to draw the same numbers in the same sequence as mode 3.
    set_seed_raw(12345);
    Knot again = three_filaments();
    again.shuffleFilaments();
    EXPECT_EQ(order(again), o);
}

// Projecting the centres on (0, 0, -1) gives -2 for A, 1 for B and 0 for C, so ascending order is
// ACB. Verbosity is not raised here, because the direction line does not depend on it.
TEST(KnotSorting, AlongADirectionPrintsItAlways) {
    Knot k = three_filaments();
    CaptureOutput out;
    Vec3 down{0, 0, -1};
    k.sortAlongDirection(down);
    EXPECT_EQ(out.take(), "dir 0.000000 0.000000 -1.000000\n");
    EXPECT_EQ(order(k), "ACB");
}

// A shift of k moves each filament k places towards the end, wrapping round, so 1 turns ABC into
// CAB. Negative shifts reduce to a non-negative remainder: -100 + 102 = 2 gives BCA. The lowest
// int leaves remainder 1 and must not be negated on the way, since its positive counterpart does
// not fit an int.
TEST(KnotSorting, RotateFilamentOrderIsACyclicShift) {
    struct Row {
        int k;
        const char* order;
    } rows[] = {{1, "CAB"}, {2, "BCA"}, {3, "ABC"}, {0, "ABC"}, {-1, "BCA"}, {-100, "BCA"}, {-2147483647 - 1, "CAB"}};
    for (const Row& r : rows) {
        Knot k = three_filaments();
        EXPECT_EQ(k.rotateFilamentOrder(r.k), 1);
        EXPECT_EQ(order(k), r.order) << r.k;
    }
    // With no filaments there is no count to reduce the shift by; the call must still return 1 and
    // not divide by zero.
    Knot empty;
    EXPECT_EQ(empty.rotateFilamentOrder(2), 1);
}

TEST(KnotSorting, TagsAndBoundingBox) {
    Knot k = three_filaments();
    k.setAllTags(5);
    k.filaments[1].tag = 6;
    EXPECT_EQ(k.removeFilamentsWithTag(7), 0);
    // Two filaments, A and C, carry tag 5 and both go, but the result is 1: it reports that
    // something was removed, not how many.
    EXPECT_EQ(k.removeFilamentsWithTag(5), 1);
    EXPECT_EQ(order(k), "B");
    Knot empty;
    EXPECT_EQ(empty.removeFilamentsWithTag(0), 0);

    Vec3 max, min;
    // The maximum is the first argument. Without points the box stays inverted, with max at -1e9
    // and min at 1e9, so a caller has to recognise an empty knot before using the extents.
    empty.boundingBox(max, min);
    EXPECT_EQ(max.x, -1e9);
    EXPECT_EQ(min.z, 1e9);
    Knot t = three_filaments();
    t.boundingBox(max, min);
    EXPECT_EQ(max.x, 3);
    EXPECT_EQ(max.y, 5);
    EXPECT_EQ(max.z, 2);
    EXPECT_EQ(min.x, -5);
    EXPECT_EQ(min.y, 0);
    EXPECT_EQ(min.z, -1);
}

TEST(KnotCuts, CutByMarkFollowsTheProtocol) {
    // An open chain of five edges with its middle edge marked becomes two fragments of two
    // edges in its own colour; the other filaments stay whole.
    Knot k;
    k.name = "cutme";
    k.filaments.push_back(line_of(5));
    k.filaments.back().colour[0] = 0.25;
    k.filaments.push_back(named({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1, "whole"));
    uint32_t whole = k.filaments[1].id;
    k.markAllEdges(0);
    // No edge carries mark 1 yet, so the cut returns 0 and leaves both filaments intact. In the
    // configuration string each part is an edge count followed by o for open or c for closed.
    EXPECT_EQ(k.cutByMark(1), 0);
    EXPECT_EQ(k.configurationString(), "5o:4c");

    // Edge 2 runs from x = 2 to x = 3. Removing it leaves vertices 0 to 2 and 3 to 5, so the
    // second fragment starts at index 3 and the untouched square at index 6. The square keeps its
    // id while its position moves from 1 to 2.
    k.filaments[0].edges[2].mark = 1;
    EXPECT_EQ(k.cutByMark(1), 1);
    EXPECT_EQ(k.configurationString(), "2o:2o:4c");
    EXPECT_DOUBLE_EQ(k.filaments[0].colour[0], 0.25);
    EXPECT_DOUBLE_EQ(k.filaments[1].colour[0], 0.25);
    EXPECT_DOUBLE_EQ(k.filaments[1].edges[0].a.point.x, 3.0);
    EXPECT_EQ(k.filaments[2].id, whole);
    EXPECT_EQ(k.filaments[2].position, 2);
    EXPECT_EQ(k.filaments[1].edges[0].a.index, 3); // renumbered
    EXPECT_EQ(k.filaments[2].edges[0].a.index, 6);

    // A closed chain cut at one edge: one open fragment from after the cut to before it.
    Knot c;
    c.filaments.push_back(named({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1, "ring"));
    c.markAllEdges(0);
    // Marks a run of one edge starting at edge 1, which goes from (1, 0) to (1, 1). The remaining
    // three edges therefore start at (1, 1) and run round to (1, 0).
    c.markRunInEachFilament(1, 1, 1);
    EXPECT_EQ(c.cutByMark(1), 1);
    ASSERT_EQ(c.configurationString(), "3o");
    EXPECT_EQ(c.filaments[0].startPoint().x, 1);
    EXPECT_EQ(c.filaments[0].startPoint().y, 1);
    EXPECT_EQ(c.filaments[0].endPoint().x, 1);
    EXPECT_EQ(c.filaments[0].endPoint().y, 0);

    // Keeping the marked edges instead: exchange 0 and 1 before cutting.
    Knot s;
    s.filaments.push_back(line_of(4));
    s.markAllEdges(0);
    s.markRunInEachFilament(0, 2, 1);
    // Edges 0 and 1 carried mark 1; after the exchange edges 2 and 3 do. The cut removes those and
    // returns 2, the number of edges removed, although only one fragment remains.
    s.swapMarks(0, 1);
    EXPECT_EQ(s.cutByMark(1), 2);
    EXPECT_EQ(s.configurationString(), "2o");
    EXPECT_EQ(s.filaments[0].startPoint().x, 0);
}

TEST(KnotCuts, MarkingSaysHowManyAtVerboseThree) {
    Knot k;
    k.name = "K";
    k.filaments.push_back(line_of(4));
    k.filaments.push_back(line_of(2));
    params.verbose = 3;
    CaptureOutput out;
    // Edges starting at x = 0 and x = 1 satisfy the condition in both lines, so 2 + 2 edges are
    // marked; marking all gives 4 + 2 = 6.
    k.markEdges([](Edge e) { return e.a.point.x < 1.5; }, 4);
    k.markAllEdges(0);
    params.verbose = 0;
    EXPECT_EQ(out.take(), "total edges marked in K with 4 is 4\ntotal edges marked in K with 0 is 6\n");
    params.verbose = 3;
    k.filaments[0].edges[0].mark = 1;
    CaptureOutput cut;
    k.cutByMark(1);
    params.verbose = 0;
    std::string text = cut.take();
    // Position 0 requires the banner to be the first thing printed. Cutting an end edge only
    // shortens its line, so the count stays at two filaments.
    EXPECT_EQ(text.find(">>>>>>>>>>>!!! cutting  K with mark 1\n"), 0u);
    EXPECT_NE(text.find("K: number of filaments is 2\n"), std::string::npos);
}

// A closed chain of n edges has n(n - 3)/2 such pairs, 5 for a pentagon and none for a triangle.
// An open one has (n - 1)(n - 2)/2, because its first and last edges do not meet.
TEST(KnotEdgePairs, PairsThatShareNoVertex) {
    struct Row {
        int edges;
        bool closed;
        std::vector<std::pair<int, int>> pairs; // by the a index of each edge
    } rows[] = {
        {4, true, {{0, 2}, {1, 3}}}, {3, false, {{0, 2}}}, {3, true, {}}, {2, false, {}},
        {5, true, {{0, 2}, {0, 3}, {1, 3}, {1, 4}, {2, 4}}},
    };
    for (const Row& r : rows) {
        Knot k;
        if (r.closed) {
            std::vector<Vec3> pts;
            for (int i = 0; i < r.edges; i++) pts.push_back({std::cos(2 * M_PI * i / r.edges), std::sin(2 * M_PI * i / r.edges), 0});
            k.filaments.emplace_back(pts, 1);
        } else {
            k.filaments.push_back(line_of(r.edges));
        }
        // Neighbours are recognised by shared vertex numbers, so numbering has to come before the
        // walk.
        k.numberVertices();
        std::vector<std::pair<int, int>> seen;
        int n = Knot::forEachNonAdjacentEdgePair(k.filaments[0], [&](Edge a, Edge b) { seen.push_back({a.a.index, b.a.index}); });
        EXPECT_EQ(seen, r.pairs) << r.edges << r.closed;
        EXPECT_EQ(n, static_cast<int>(r.pairs.size()));
        EXPECT_EQ(k.forEachEdgePair([](Edge, Edge) {}), n);
    }
}

TEST(KnotEdgePairs, WholeKnotWalkTellsFilamentsApartById) {
    Knot k;
    k.filaments.push_back(line_of(2));
    k.filaments.push_back(line_of(3));
    k.numberVertices();
    int calls = 0;
    EXPECT_EQ(Knot::forEachEdgePairOf(k.filaments[0], k.filaments[1], [&](Edge, Edge) { calls++; }), 6);
    EXPECT_EQ(calls, 6);
    // Two different filaments pair every edge with every other, 2 * 3 = 6. Within a filament the
    // two-edge line adds none and the three-edge line adds one.
    EXPECT_EQ(k.forEachEdgePair([](Edge, Edge) {}), 6 + 0 + 1);
    EXPECT_EQ(Knot::forEachEdgePairOf(k.filaments[0], Filament(), [](Edge, Edge) {}), 0);
    // A copy keeps its source's id, so the pair counts as one filament.
    Knot twice;
    twice.filaments.push_back(Filament({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1));
    twice.filaments.push_back(twice.filaments[0]);
    twice.numberVertices();
    // Each square has 2 pairs of its own and the equal ids make the mixed pair add only 2 more.
    // With different ids it would add 4 * 4 = 16, for a total of 20.
    EXPECT_EQ(twice.forEachEdgePair([](Edge, Edge) {}), 6);
    EXPECT_EQ(k.forEachEdgePair(EdgePairFunction()), 0);

    // Resampling makes new vertices; numbering gives their b copies numbers too, so the
    // walk still knows neighbours for neighbours.
    Knot r;
    r.filaments.push_back(line_of(3));
    r.resample(0.5);
    std::vector<std::pair<int, int>> seen;
    r.forEachEdgePair([&](Edge a, Edge b) { seen.push_back({a.a.index, b.a.index}); });
    EXPECT_EQ(seen.size(), 10u); // 6 edges: 15 pairs less the 5 neighbouring ones
    for (auto& p : seen) EXPECT_GE(p.second - p.first, 2);
}

TEST(KnotTangleEnds, FourEndsInAngularOrder) {
    // Two open arcs crossing at the origin: beads 0-1 from (-1,-1) to (1,1), beads 2-3 from
    // (1,-1) to (-1,1); a closed ring far away has no ends.
    build_test_knot({{{{-1, -1, 0}, {1, 1, 0}}, false},
                     {{{1, -1, 0}, {-1, 1, 0}}, false},
                     {{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}}, true}});
    Knot k;
    k.copyFromGlobalKnot();
    // Seen from +z, beads 0, 2, 1, 3 lie at 225, 315, 45 and 135 degrees, so the ends are listed
    // counter-clockwise. Turning the site by a quarter turn moves the starting end by one place,
    // which is the only difference between the two results.
    std::vector<TangleSite> sites = {{{0, 0, 0}, M_PI / 2, 0}, {{0, 0, 0}, 0.0, 0}};
    std::vector<std::array<int, 4>> ends = k.tangleEndIndices(sites);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], (std::array<int, 4>{0, 2, 1, 3}));
    EXPECT_EQ(ends[1], (std::array<int, 4>{3, 0, 2, 1}));

    // Only the four nearest ends count.
    build_test_knot({{{{-1, -1, 0}, {1, 1, 0}}, false},
                     {{{1, -1, 0}, {-1, 1, 0}}, false},
                     {{{50, 0, 0}, {60, 0, 0}}, false}});
    Knot three;
    three.copyFromGlobalKnot();
    EXPECT_EQ(three.nearestOpenEnds(sites[0]).size(), 4u);
    EXPECT_EQ(three.tangleEndIndices({sites[0]})[0], (std::array<int, 4>{0, 2, 1, 3}));

    build_test_knot({{{{-1, -1, 0}, {1, 1, 0}}, false}, {{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}}, true}});
    Knot one;
    one.copyFromGlobalKnot();
    EXPECT_EQ(one.nearestOpenEnds(sites[0]).size(), 2u);
    // A lone arc offers two ends, too few for a tangle. Such a site yields no entry, so the result
    // can be shorter than the list of sites and its positions need not match.
    EXPECT_TRUE(one.tangleEndIndices(sites).empty());
}

TEST(KnotEdits, KnotWideFormsApplyToEveryFilament) {
    Knot k;
    k.filaments.push_back(line_of(4));
    k.filaments.push_back(Filament({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 1));
    k.resample(1.0);
    EXPECT_EQ(k.configurationString(), "4o:8c");
    EXPECT_EQ(k.filaments[1].edges[0].a.index, 5); // renumbered
    k.subdivideEdges(2);
    EXPECT_EQ(k.configurationString(), "8o:16c");
    // The subdivided edges are 0.5 long. The limit is put just below that so rounding in the
    // lengths cannot make an edge count as short.
    EXPECT_EQ(k.removeShortEdges(0.4999), 0);

    // A corner chain merges to two edges; the square beside it has nothing to merge.
    Knot m;
    m.filaments.push_back(Filament({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, 0));
    m.filaments.push_back(Filament({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1));
    CaptureOutput out;
    // The chain loses two straight vertices, one on each arm, but the call returns 1, so the
    // result is not a count of removed vertices.
    EXPECT_EQ(m.mergeEdgesByAngle(10), 1);
    EXPECT_EQ(m.configurationString(), "2o:4c");
    EXPECT_EQ(m.mergeEdgesByAngle(10), 0);
    EXPECT_EQ(m.splitEdgesAtCorners(), 0);
    m.filaments.push_back(Filament({{0, 0, 0}, {0.1, 0, 0}, {2, 0, 0}}, 0));
    EXPECT_EQ(m.removeShortEdges(0.5), 1);
    EXPECT_EQ(m.configurationString(), "2o:4c:1o");
}

namespace {
std::vector<std::string> scenery_lines;
// Here argc counts the words after argv[0], hence the inclusive loop. The lines go to a
// namespace-level vector because a plain function cannot capture a local one.
int fake_scenery(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    std::string line = argv[0];
    for (int i = 1; i <= argc; i++) line += std::string(" ") + argv[i];
    scenery_lines.push_back(line);
    return 1;
}
}  // namespace

TEST(KnotEdits, SceneryFromASingleFilamentOnly) {
    register_command("scenery", fake_scenery);
    Knot two;
    two.filaments.push_back(line_of(2));
    two.filaments.push_back(line_of(2));
    scenery_lines.clear();
    two.obstaclesFromSingleFilament();
    EXPECT_TRUE(scenery_lines.empty());
    two.removeFilament(1);
    two.obstaclesFromSingleFilament();
    EXPECT_EQ(scenery_lines, (std::vector<std::string>{"scenery init", "scenery on", "scenery dscale 0.05"}));
}
