// Knot, Filament, Edge and Vertex: construction and identity, chain editing, sanity codes,
// conversion to and from the knot arrays (exact), configuration texts, blending.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/meta.h"
#include "core/parameters.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "tests/unit/knot_test_support.h"

namespace {

Filament chain(const std::vector<Vec3>& pts, int close = 0) { return Filament(pts, close); }

const std::vector<Vec3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Lists the x values in the order of the vertex list, not of the edges, cut to whole numbers, so a
// test can see when the two orders differ.
std::string element_texts(const Filament& f) {
    std::string s;
    for (const Vertex& v : f.vertices) s += std::to_string(static_cast<int>(v.point.x)) + ",";
    return s;
}

}  // namespace

// A copied vertex keeps its id, while each newly constructed one takes the next number from the
// global counter.
TEST(VertexEdge, DefaultsAndIds) {
    uint32_t v0 = vertex_id_counter;
    uint32_t e0 = edge_id_counter;
    Vertex v(1, 2, 3);
    EXPECT_EQ(v.id, v0);
    EXPECT_DOUBLE_EQ(v.weight, 1.0);
    EXPECT_DOUBLE_EQ(v.radius, 0.1);
    EXPECT_DOUBLE_EQ(v.colour[1], 0.4);
    Vertex copy = v;
    EXPECT_EQ(copy.id, v.id);
    // The ends are 3 apart in x and 4 in y, which gives the length of 5 below. Four ids are used
    // in all: v, the unnamed second vertex and the two the edge constructs for itself.
    Edge e(v, Vertex(4, 6, 3));
    EXPECT_EQ(e.id, e0);
    EXPECT_EQ(e.mark, 1022);
    EXPECT_EQ(e.a.id, v.id);
    // The edge's own two vertices used up ids before the copies replaced them.
    EXPECT_EQ(vertex_id_counter, v0 + 4);
    EXPECT_DOUBLE_EQ(e.length(), 5.0);
    v.index = 7;
    v.mark = 2;
    EXPECT_EQ(v.text(), "#7 2");
}

TEST(FilamentChain, GrowCloseOpen) {
    Filament f;
    EXPECT_EQ(f.name, "F" + std::to_string(f.id));
    EXPECT_EQ(f.numEdges(), 0);
    EXPECT_DOUBLE_EQ(f.length(), 0.0);
    // With nothing to measure against, the distance is a huge number rather than zero, so an empty
    // chain never looks close.
    EXPECT_DOUBLE_EQ(f.distanceTo(Vec3{0, 0, 0}), 1e19);
    EXPECT_EQ(f.sanityCheck(), 0);
    // The first point has no partner, so it is stored as a lone vertex; the edge appears with the
    // second point.
    f.addPoint(0, 0, 0);
    EXPECT_EQ(f.numElements(), 1);
    EXPECT_EQ(f.numEdges(), 0);
    f.addPoint(1, 0, 0);
    EXPECT_EQ(f.numEdges(), 1);
    // A single edge cannot close; it takes a third point before close() returns 1.
    EXPECT_EQ(f.close(), 0);
    f.addPoint(1, 1, 0);
    EXPECT_EQ(f.close(), 1);
    EXPECT_EQ(f.numEdges(), 3);
    // Closing adds an edge but no vertex, because the new edge runs between the two existing ends.
    // A closed chain therefore has as many edges as vertices, an open one has one edge fewer.
    EXPECT_EQ(f.numElements(), 3);
    EXPECT_EQ(f.sanityCheck(), 0);
    // A closed chain has no free end, so the extension is refused and the chain stays as it was.
    EXPECT_EQ(f.extendWithVertex(Vertex(5, 5, 5), true), 0);
    EXPECT_EQ(f.numElements(), 3);
    EXPECT_EQ(f.open(), 1);
    EXPECT_EQ(f.numEdges(), 2);
    f.toggleClosed();
    EXPECT_EQ(f.closed, 1);
    EXPECT_EQ(f.numEdges(), 3);
}

TEST(FilamentChain, PrependAndRebuild) {
    Filament f = chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Passing false extends at the front. The new edge goes first and runs from 3 to 0, but the
    // vertex is still appended at the end of the vertex list; rebuildElements() then puts that
    // list back into edge order.
    f.extendWithVertex(Vertex(3, 0, 0), false);
    EXPECT_EQ(element_texts(f), "0,1,2,3,");
    EXPECT_DOUBLE_EQ(f.edges[0].a.point.x, 3.0);
    EXPECT_DOUBLE_EQ(f.edges[0].b.point.x, 0.0);
    f.rebuildElements();
    EXPECT_EQ(element_texts(f), "3,0,1,2,");
    EXPECT_EQ(f.sanityCheck(), 0);
}

TEST(FilamentChain, CloseIfEndsMeetAndSanityCodes) {
    std::vector<Vec3> pts = kSquare;
    // The fifth point almost coincides with the first, so the chain is closed by joining its ends.
    // The count stays at four edges, with no tiny fifth one in the gap.
    pts.push_back(Vec3{1e-6, 0, 0});
    Filament f = chain(pts);
    EXPECT_EQ(f.closeIfEndsMeet(), 1);
    EXPECT_EQ(f.closed, 1);
    EXPECT_EQ(f.numEdges(), 4);

    Filament g = chain(kSquare, 1);
    EXPECT_EQ(g.sanityCheck(), 0);
    // Code 4: the chain is marked closed, but its last edge does not end where the first begins.
    g.edges.back().b = Vertex(9, 9, 9);
    EXPECT_EQ(g.sanityCheck(), 4);
    Filament h = chain(kSquare);
    // Code 3: the vertex list no longer has the number of entries that the edges call for.
    h.vertices.pop_back();
    EXPECT_EQ(h.sanityCheck(), 3);
    Filament k = chain(kSquare);
    // Code 6: an edge inside the chain does not start at the end of the one before it.
    k.edges[1].a = Vertex(7, 7, 7);
    EXPECT_EQ(k.sanityCheck(), 6);
    k = chain(kSquare);
    // Code 5: an edge has the same vertex at both ends. The last edge of an open chain is used so
    // that no join to a following edge breaks as well.
    k.edges[2].b = k.edges[2].a;
    EXPECT_EQ(k.sanityCheck(), 5);
}

TEST(FilamentChain, EdgeWalkWrapsOnlyWhenClosed) {
    Filament open = chain(kSquare);
    EdgeIterator it = open.edges.end() - 1;
    EXPECT_FALSE(open.nextEdge(it));
    it = open.edges.begin();
    EXPECT_FALSE(open.previousEdge(it));
    // Unlike previousEdge(), edgeBefore() wraps round to the last edge even on an open chain.
    EXPECT_EQ(open.edgeBefore(open.edges.begin()).id, open.edges.back().id);
    Filament closed = chain(kSquare, 1);
    it = closed.edges.end() - 1;
    EXPECT_TRUE(closed.nextEdge(it));
    EXPECT_TRUE(it == closed.edges.begin());
    EXPECT_TRUE(closed.previousEdge(it));
    EXPECT_TRUE(it == closed.edges.end() - 1);
}

TEST(FilamentGeometry, Queries) {
    Filament sq = chain(kSquare, 1);
    EXPECT_DOUBLE_EQ(sq.length(), 4.0);
    Vec3 c = sq.centre();
    EXPECT_DOUBLE_EQ(c.x, 0.5);
    EXPECT_DOUBLE_EQ(c.y, 0.5);
    EXPECT_TRUE(sq.contains(Vec3{0.5, 0.5, 0}));
    EXPECT_FALSE(sq.contains(Vec3{2, 0.5, 0}));
    // The nearest point lies in the middle of the bottom edge; the corners are about 2.06 away, so
    // the distance is taken to the edges and not just to the vertices.
    EXPECT_DOUBLE_EQ(sq.distanceTo(Vec3{0.5, -2, 0}), 2.0);
    Vec3 lo, hi;
    sq.boundingBox(lo, hi);
    EXPECT_DOUBLE_EQ(hi.x, 1.0);
    EXPECT_DOUBLE_EQ(lo.y, 0.0);
    Filament moved = sq;
    // Only the vertex list is moved, and that is what elementDistance() compares: four vertices,
    // each 1 away, give the square root of 4.
    for (Vertex& v : moved.vertices) v.point.z += 1;
    EXPECT_DOUBLE_EQ(sq.elementDistance(moved), 2.0);
    Filament one;
    one.addPoint(3, 4, 0);
    EXPECT_DOUBLE_EQ(one.distanceTo(Vec3{0, 0, 0}), 5.0);
}

TEST(KnotConversion, RoundTripIsExact) {
    // The beads are numbered through all components: 0 to 1, 2 to 4, and 5 alone. The value 1e-17
    // would be lost if the conversion added and subtracted an offset.
    build_test_knot({{{{0.1, 0.2, 0.3}, {1e-17, -5, 7}}, false},
                     {{{3, 3, 3}, {4, 3, 3}, {4, 4, 3}}, true},
                     {{{9, 9, 9}}, true}});
    knot.component_table[1].red = 0.25;
    std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
    Knot k;
    k.copyFromGlobalKnot();
    ASSERT_EQ(k.numFilaments(), 3);
    EXPECT_EQ(k.filaments[0].numEdges(), 1);
    EXPECT_EQ(k.filaments[1].numEdges(), 3);
    EXPECT_EQ(k.filaments[2].numEdges(), 1); // one bead closed: an edge to itself
    EXPECT_EQ(k.filaments[1].vertices[2].index, 4);
    EXPECT_DOUBLE_EQ(k.filaments[1].colour[0], 0.25);
    EXPECT_EQ(k.configurationString(), "1o:3c:1c");
    // The counts are zeroed so that the values checked below can only come from
    // copyToGlobalKnot().
    knot.bead_count = 0;
    knot.component_count = 0;
    ASSERT_EQ(k.copyToGlobalKnot(), 1);
    ASSERT_EQ(knot.bead_count, static_cast<int>(before.size()));
    ASSERT_EQ(knot.component_count, 3);
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_EQ(std::memcmp(&knot.bead_positions[i], &before[i], sizeof(Vec3)), 0) << i;
    }
    EXPECT_EQ(knot.component_table[2].first_bead, 5);
    EXPECT_EQ(knot.component_table[2].last_bead, 5);
    // Bead 4 is the last of the closed triangle, so its successor is the triangle's first bead, 2.
    EXPECT_EQ(knot.next_bead[4], 2);
    EXPECT_EQ(params.nbeads, 6);
    EXPECT_EQ(params.ncomps, 3);
}

TEST(KnotConversion, WritingBackKeepsOtherRecordFieldsAtTheirIndex) {
    build_test_knot({{kSquare, true}, {{{5, 0, 0}, {6, 0, 0}}, false}});
    std::strcpy(knot.component_table[0].name, "first");
    knot.component_table[0].twist = 3.0;
    Knot k;
    k.copyFromGlobalKnot();
    // After the swap the open pair is written to record 0. The closed flag and bead range follow
    // the filament, while name and twist stay with the record's index.
    k.swapFilaments(0, 1);
    k.copyToGlobalKnot();
    EXPECT_STREQ(knot.component_table[0].name, "first");
    EXPECT_DOUBLE_EQ(knot.component_table[0].twist, 3.0);
    EXPECT_EQ(knot.component_table[0].closed, 0);
    EXPECT_EQ(knot.component_table[0].last_bead, 1);
    Knot empty;
    set_knot_name("kept");
    params.dirty = 0;
    // Writing an empty knot clears both counts and marks the state dirty, but leaves the current
    // knot name alone.
    empty.copyToGlobalKnot();
    EXPECT_EQ(knot.bead_count, 0);
    EXPECT_EQ(knot.component_count, 0);
    EXPECT_STREQ(knot_name, "kept");
    EXPECT_EQ(params.dirty, 1);
    // The knot name is global, so it is reset here to keep it out of later tests.
    set_knot_name(nullptr);
}

TEST(KnotConversion, BuilderColourNameAndMeta) {
    Knot k;
    k.addPoint(1, 1, 1); // ignored without a filament
    k.addFilament();
    k.addPoint(0, 0, 0);
    k.addPoint(1, 0, 0);
    k.addPoint(1, 1, 0);
    k.setLastFilamentFlags(1);
    const float rgb[3] = {1.0f, 0.5f, 0.0f};
    k.setLastFilamentColour(rgb);
    // Setting the flag does not finish the job; this call closes the flagged filament once its
    // points are in.
    k.closeFlaggedFilaments();
    k.name = "tri";
    k.properties["b"] = "2";
    k.properties["a"] = "1";
    meta_clear();
    // Starts from another value, so the 4 checked below shows that writing this coloured knot
    // changed the mode.
    params.scmode = 1;
    k.copyToGlobalKnot();
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    EXPECT_DOUBLE_EQ(knot.component_table[0].green, 0.5);
    EXPECT_EQ(params.scmode, 4);
    EXPECT_STREQ(knot_name, "tri");
    ASSERT_EQ(meta_map.entries.size(), 2u);
    // The properties were set as b, then a, but arrive in key order.
    EXPECT_EQ(meta_map.entries[0].first, "a");
    Knot back;
    back.copyFromGlobalKnot();
    EXPECT_EQ(back.name, "tri");
    EXPECT_EQ(back.metadata.entries.size(), 2u);
    meta_clear();
    set_knot_name(nullptr);
}

TEST(KnotList, ConfigurationStrings) {
    struct Case {
        int filaments;
        const char* text;
    };
    // The text lists at most nine filaments. Eight appear plainly, while nine already get the dots
    // although none is left out.
    const Case cases[] = {{0, ""}, {1, "3c"}, {8, "3c:3c:3c:3c:3c:3c:3c:3c"},
                          {9, "3c:3c:3c:3c:3c:3c:3c:3c:3c..."}, {12, "3c:3c:3c:3c:3c:3c:3c:3c:3c..."}};
    for (const Case& c : cases) {
        Knot k;
        for (int i = 0; i < c.filaments; i++) k.filaments.push_back(chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1));
        EXPECT_EQ(k.configurationString(), c.text) << c.filaments;
    }
    Knot mixed;
    // The number is the count of edges: five points make 4 when open, and the twelve points below
    // make 12 when closed.
    mixed.filaments.push_back(chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    mixed.filaments.push_back(chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0},
                                     {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}, {11, 1, 0}},
                                    1));
    EXPECT_EQ(mixed.configurationString(), "4o:12c");
}

TEST(KnotList, FilamentOperations) {
    Knot k;
    for (int i = 0; i < 3; i++) k.filaments.push_back(chain({{double(i), 0, 0}, {double(i), 1, 0}}));
    // Swapping a filament with itself succeeds, although validFilamentPair() rejects equal
    // indices; an index past the end fails.
    EXPECT_EQ(k.swapFilaments(2, 2), 1);
    EXPECT_EQ(k.swapFilaments(0, 3), 0);
    EXPECT_TRUE(k.validFilamentPair(0, 2));
    EXPECT_FALSE(k.validFilamentPair(1, 1));
    EXPECT_EQ(k.removeFilament(5), 0);
    Knot copy = k;
    EXPECT_EQ(copy.id, k.id);
    k.appendCopies(copy);
    EXPECT_EQ(k.numFilaments(), 6);
    EXPECT_EQ(k.filaments[4].name, copy.filaments[1].name + " (copy)");
    EXPECT_EQ(k.filaments[4].position, 4);
    // Appending renumbers the vertices over the whole knot: four filaments of two vertices come
    // first, so the fifth starts at 8.
    EXPECT_EQ(k.filaments[4].edges[0].a.index, 8);
    EXPECT_EQ(k.keepOnlyFilament(4), 1);
    EXPECT_EQ(k.numFilaments(), 1);
    EXPECT_EQ(k.filaments[0].edges[0].a.index, 0);
    k.filaments[0].edges[0].a.index = 9;
    EXPECT_EQ(k.keepOnlyFilament(0), 1);
    EXPECT_EQ(k.filaments[0].edges[0].a.index, 9); // one filament: not renumbered
    // This copy was taken before the append, so it still has three filaments and keeps two.
    copy.filaments[1].tag = 1;
    EXPECT_EQ(copy.removeFilamentsWithTag(1), 1);
    EXPECT_EQ(copy.numFilaments(), 2);
}

TEST(KnotList, DescribeAndBlend) {
    Knot a;
    a.name = "K";
    a.filaments.push_back(chain({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}));
    a.filaments.push_back(chain(kSquare, 1));
    a.numberVertices();
    std::string d = a.describe();
    EXPECT_EQ(d.substr(0, d.find('\n')), "K: number of filaments is 2");
    EXPECT_NE(d.find("(0): 2 edges, open, vertices from 0 to 2\n"), std::string::npos);
    EXPECT_NE(d.find("(1): 4 edges, closed, vertices from 3 to 6\n"), std::string::npos);
    Knot b = a;
    // Only the edge vertices are raised by 2, so the blend at 0.25 must work on the edges to give
    // z = 0.5.
    for (Filament& f : b.filaments)
        for (Edge& e : f.edges) {
            e.a.point.z += 2;
            e.b.point.z += 2;
        }
    Knot mid = a;
    EXPECT_EQ(mid.interpolate(a, b, 0.25), 1);
    EXPECT_DOUBLE_EQ(mid.filaments[0].edges[1].b.point.z, 0.5);
    EXPECT_DOUBLE_EQ(mid.filaments[1].edges[3].a.point.z, 0.5);
    // distanceTo() reads the vertex lists, which must first catch up with the moved edges. Three
    // vertices 2 apart give the root of 12, four give the root of 16, and the filaments' distances
    // are added.
    for (Filament& f : b.filaments) f.rebuildElements();
    EXPECT_DOUBLE_EQ(a.distanceTo(b), std::sqrt(12.0) + std::sqrt(16.0));
    Knot other;
    other.filaments.push_back(chain(kSquare, 1));
    // Two filaments cannot be blended with one, so the call returns 0. The distance is then 0 as
    // well, so a zero does not prove that two knots coincide.
    EXPECT_EQ(mid.interpolate(a, other, 0.5), 0);
    EXPECT_DOUBLE_EQ(a.distanceTo(other), 0.0);
}
