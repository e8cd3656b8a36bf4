// Graph mode: edge insertion in the neighbour lists, the pentagon and tree generators against their
// definitions, the relaxation against a plain computation of the same forces, and the graph file
// (sizes, round trips bit for bit, and malformed files that must load nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "construct/graph.h"
#include "construct/graph_model.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"
#include "tests/unit/graph_test_support.h"
#include "tests/unit/output_capture.h"
#include "tests/scratch_folder.h"

namespace {

using Edge = std::pair<int, int>;

// Every test here works on the process-wide globals `graph`, `knot`, `params` and
// `graphics_enabled`, so the fixture puts them in a known state first and clears them afterwards.
// A typical test builds a graph with a generator, reads it back as a set of edges from the pair
// table or the neighbour lists, and compares that with an independent computation. Printed text is
// checked through a CaptureOutput, whose take() also empties it, so a take() before a call
// confines the next check to that call's output.
class GraphMode : public ::testing::Test {
  protected:
    // Holds the value found at SetUp, so that TearDown gives the following tests the setting they
    // would have had.
    int saved_graphics = 0;
    // A scratch directory of the test's own, made in SetUp and deleted with its contents in
    // TearDown.
    std::string folder;
    void SetUp() override {
        // The reporter drops a plain message that repeats the one before it, which may be an
        // earlier test's: one of this fixture's own comes first.
        {
            CaptureOutput quiet;
            report_message("graph mode test");
        }
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        set_default_parameters();
        // The refusals are measured against this capacity: one an earlier test grew is made anew.
        if (knot.bead_capacity != 20000) {
            // The limits test relies on the figure 20000: twelve pentagon layers need 5 * (2^12 -
            // 1) = 20475 beads and must not fit, so a larger capacity would turn that refusal into
            // a graph.
            free_knot_arrays();
            allocate_beads(20000, 1);
            allocate_components(1022, 1);
        }
        params.HVA = 1;
        // Replacing the whole model drops edges, edge class and flattening limit left by another
        // test. The flag is then set by hand, because the allocation above is skipped when the
        // capacity is already right, and the tree generator refuses to run without it.
        graph = GraphModel();
        graph.matrix_allocated = true;
        knot.bead_count = knot.component_count = 0;
        sRand(7);
        std::string name_pattern = scratch_base() + "/qx-graph-XXXXXX";
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer and not a
        // literal. The result is copied into `folder` before the local pattern goes out of scope.
        char* name = &name_pattern[0];
        folder = mkdtemp(name);
    }
    void TearDown() override {
        std::string rm = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
        // Leaves an empty graph and graph mode off, so tests of ordinary knots in the same process
        // do not start in graph mode.
        graph = GraphModel();
        knot.bead_count = 0;
        params.HVA = 0;
        graphics_enabled = saved_graphics;
    }
    std::string path(const char* name) const { return folder + "/" + name; }
};

// Keeps the order of the record and strips the class bits, so callers can check the order of
// insertion as well as membership.
std::vector<int> neighbours(int b) {
    std::vector<int> out;
    for (int s = 0; s < list_length(b); s++) out.push_back(list_neighbour(graph.lists[b].entry[s]));
    return out;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string, not an error, so callers compare sizes or contents.
std::string file_bytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held; the stream closes on return, so a reader called next finds all
// the bytes.
void put_file(const std::string& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

// The pentagon graph by its definition over all pairs: layer l is a cycle of 5 * 2^l beads, and an
// even bead j of the next layer is joined to the bead whose position is half of j's.
std::set<Edge> penta_edges_by_definition(int layers) {
    // Beads are numbered layer by layer: 0 to 4 form layer 0, 5 to 14 layer 1, 15 to 34 layer 2.
    // `pos` is the place within the layer's own cycle.
    std::vector<int> layer, pos;
    for (int l = 0; l < layers; l++)
        for (int p = 0; p < (5 << l); p++) layer.push_back(l), pos.push_back(p);
    std::set<Edge> e;
    const int n = static_cast<int>(layer.size());
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            // The cycle length. A difference of s - 1 is the closing edge: with s = 5, beads 0 and
            // 4 are joined.
            int s = 5 << layer[i];
            if (layer[i] == layer[j] && (j - i == 1 || j - i == s - 1)) e.insert({i, j});
            // Evenness is tested on the bead number, not the position. Layers after the first
            // start at an odd number (5, 15, 35), so the even beads have odd positions and the
            // division rounds down: bead 6 has position 1 and joins bead 0, while bead 5 has no
            // inward edge.
            if (j % 2 == 0 && layer[j] == layer[i] + 1 && pos[j] / 2 == pos[i]) e.insert({i, j});
        }
    return e;
}

// Asks about each pair once with the lower bead first, which gives edges the same form as in the
// definition and in list_edges().
std::set<Edge> matrix_edges() {
    std::set<Edge> e;
    for (int i = 0; i < knot.bead_count; i++)
        for (int j = i + 1; j < knot.bead_count; j++)
            if (pair_is_edge(i, j)) e.insert({i, j});
    return e;
}

// Collects edges from the lists, of one class or, with -1, of all classes. An edge may stand in
// one bead's list or in both; ordering its ends makes the set count it once either way.
std::set<Edge> list_edges(int only_class = -1) {
    std::set<Edge> e;
    for (int i = 0; i < knot.bead_count; i++)
        for (int s = 0; s < list_length(i); s++) {
            uint16_t entry = graph.lists[i].entry[s];
            if (only_class >= 0 && list_edge_class(entry) != only_class) continue;
            int j = list_neighbour(entry);
            e.insert({std::min(i, j), std::max(i, j)});
        }
    return e;
}

TEST_F(GraphMode, AddGraphEdgeEntersTheLowerBeadAndTheHigherWhenNamedFirst) {
    CaptureOutput out;
    ASSERT_TRUE(add_graph_edge(2, 5));
    EXPECT_EQ(neighbours(2), std::vector<int>{5});
    EXPECT_TRUE(neighbours(5).empty()) << "the lower bead named first: its list only";
    ASSERT_TRUE(add_graph_edge(7, 3));
    EXPECT_EQ(neighbours(3), std::vector<int>{7});
    EXPECT_EQ(neighbours(7), std::vector<int>{3});
    ASSERT_TRUE(add_graph_edge(2, 5));
    EXPECT_EQ(neighbours(2), std::vector<int>{5}) << "an edge already there is not entered twice";

    // The class sits in the four bits above the 12-bit neighbour index: class 3 with bead 4 is 3 *
    // 4096 + 4 = 12292. Both records carry it, since the higher bead is named first.
    graph.edge_class = 3;
    add_graph_edge(4, 1);
    EXPECT_EQ(graph.lists[1].entry[0], (3 << 12) | 4);
    EXPECT_EQ(graph.lists[4].entry[0], (3 << 12) | 1);
    EXPECT_EQ(graph.lists[1].entry[1], kListEnd);

    // A record holds nine neighbours and its end mark; the tenth is refused, the list kept whole.
    for (int j = 11; j < 20; j++) EXPECT_TRUE(add_graph_edge(10, j));
    // Empties the capture so that the message sought below can come only from the tenth insertion.
    out.take();
    EXPECT_FALSE(add_graph_edge(10, 20));
    EXPECT_NE(out.take().find("nine neighbours"), std::string::npos);
    EXPECT_EQ(list_length(10), 9);
    EXPECT_EQ(graph.lists[10].entry[9], kListEnd);
    // Neighbour indices have 12 bits.
    EXPECT_FALSE(add_graph_edge(1, 4096));
    EXPECT_EQ(list_length(1), 1);
}

TEST_F(GraphMode, NewListRecordsHaveNoNeighbours) {
    ASSERT_TRUE(fit_lists(50));
    for (int b = 0; b < 50; b++) EXPECT_EQ(list_length(b), 0) << b;
    // Allocation in graph mode makes no pair table of the capacity's size: it follows the graph.
    allocate_beads(knot.bead_capacity + 100, 1);
    EXPECT_TRUE(graph.pair_table.empty());
    EXPECT_TRUE(graph.matrix_allocated);
    // An allocation made for the lists leaves the tree without its matrix until the next one.
    CaptureOutput out;
    // The representation is switched only for the duration of the allocation. It must be back to
    // the matrix before the tree is asked for, or the refusal would be about the representation
    // and not about memory.
    graph.representation = kAdjacencyLists;
    allocate_beads(knot.bead_capacity + 10, 1);
    graph.representation = kAdjacencyMatrix;
    out.take();
    construct_random_tree(1, 0, 3, 1, 0);
    EXPECT_NE(out.take().find("Memory not allocated."), std::string::npos);
    EXPECT_EQ(knot.bead_count, 0);
}

// The tree's table is the square of its edges (both (p, k) and (k, p)) repacked row by row into
// the strict upper triangle: pair (i, j) of n beads is entry i n - i (i + 1) / 2 + j - i - 1.
TEST_F(GraphMode, TreeTablesAreTheirSquaresRepackedInPairOrder) {
    CaptureOutput out;
    sRand(11);
    construct_random_tree(3, 60, 4, 0.4, 0.4);
    const int n = knot.bead_count;
    // Three calls from the root give at least the root and three children.
    ASSERT_GE(n, 4);
    std::vector<uint16_t> square(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) square[i * n + j] = pair_is_edge(i, j);
    std::vector<uint16_t> repacked;
    for (int i = 0; i + 1 < n; i++)
        for (int j = i + 1; j < n; j++) {
            // The pairs are visited in packing order, so the number already packed is the index
            // expected for the next one. Going through them all shows that the indices have no gap
            // and no repeat.
            EXPECT_EQ(packed_pair_index(i, j, n), repacked.size());
            repacked.push_back(square[i * n + j]);
        }
    // Comparing whole vectors also fixes the table's length, so spare entries at the end would
    // fail.
    EXPECT_EQ(graph.pair_table, repacked);
    EXPECT_EQ(packed_pair_count(n), repacked.size());
    EXPECT_EQ(packed_pair_index(0, 1, 5), 0u);
    // For n = 5, pair (1, 2) follows the four pairs of bead 0: 1 * 5 - 1 + 2 - 1 - 1 = 4. Pair (3,
    // 4) gives 15 - 6 + 4 - 3 - 1 = 9, the last of ten.
    EXPECT_EQ(packed_pair_index(1, 2, 5), 4u);
    EXPECT_EQ(packed_pair_index(3, 4, 5), 9u);
}

TEST_F(GraphMode, PentaGraphsAreTheirDefinitionInBothRepresentations) {
    CaptureOutput out;
    for (int layers = 1; layers <= 5; layers++)
        for (int rep : {kAdjacencyMatrix, kAdjacencyLists}) {
            SCOPED_TRACE(testing::Message() << layers << " layers, representation " << rep);
            graph.representation = rep;
            construct_penta_graph(layers, "", 1);
            // Layers of 5, 10, 20 and so on add up to 5 * (2^layers - 1), which is 155 for five
            // layers.
            EXPECT_EQ(knot.bead_count, 5 * ((1 << layers) - 1));
            EXPECT_EQ(rep == kAdjacencyMatrix ? matrix_edges() : list_edges(), penta_edges_by_definition(layers));
        }
    graph.representation = kAdjacencyMatrix;
    // A layer count of 0 is not refused but gives the default graph of 35 beads, the size of three
    // layers.
    construct_penta_graph(0, "", 0);
    EXPECT_EQ(knot.bead_count, 35);
    EXPECT_NE(out.take().find("Number of beads is 35."), std::string::npos);
    // The last query names the higher bead first: the lookup has to accept a pair in either order.
    EXPECT_TRUE(pair_is_edge(0, 1) && pair_is_edge(0, 4) && pair_is_edge(6, 0));
    for (int b = 0; b < 5; b++) EXPECT_FALSE(pair_is_edge(5, b));
    // The listing order of the list form: lower neighbours, then higher, each ascending.
    graph.representation = kAdjacencyLists;
    construct_penta_graph(3, "", 1);
    EXPECT_EQ(neighbours(0), (std::vector<int>{1, 4, 6}));
    // Bead 18 has position 3 in the outer cycle, and 3 / 2 = 1 is the position of bead 6 in its
    // own. The list therefore runs inner neighbour 0, cycle neighbours 5 and 7, outer neighbour
    // 18.
    EXPECT_EQ(neighbours(6), (std::vector<int>{0, 5, 7, 18}));
}

TEST_F(GraphMode, PentaJoinConstrainAndLimits) {
    CaptureOutput out;
    graph.representation = kAdjacencyLists;
    construct_penta_graph(3, "join", 2);
    std::string text = out.take();
    std::set<Edge> joins = list_edges(1);
    // The outer cycle has beads 15 to 34. Joining each to the one halfway round gives 20 / 2 = 10
    // edges, from (15, 25) to (24, 34), entered as class 1 so that they can be told from the
    // graph's own edges.
    ASSERT_EQ(joins.size(), 10u);
    for (const Edge& e : joins) {
        EXPECT_EQ(e.second - e.first, 10) << "opposite beads of the cycle of 20";
        EXPECT_NE(text.find("Making adjacent: (" + std::to_string(e.first) + ", " + std::to_string(e.second) + ")."),
                  std::string::npos);
    }
    // The joins are added to the pentagon graph; its own edges must stay complete and of class 0.
    EXPECT_EQ(list_edges(0), penta_edges_by_definition(3));

    construct_penta_graph(3, "constrain", 2);
    // Bead 14 is the last of the two inner layers (5 + 10 beads). Beads above the limit are held
    // at z = 0 by the relaxation, here the whole outer layer. Building again without the word must
    // lift the limit.
    EXPECT_EQ(graph.flattening_limit, 14);
    construct_penta_graph(3, "", 1);
    EXPECT_EQ(graph.flattening_limit, kNoFlattening);

    // Refusals change nothing: too many layers, beyond the capacity, beyond 4096 list beads.
    struct Case {
        // Ten layers would take 5 * 1023 = 5115 beads, over the 4096 that a 12-bit neighbour index
        // can name. Thirteen layers would not fit the arrays either, but the check on the layer
        // count has to answer first.
        int rep, layers;
        const char* message;
    } refused[] = {
        {kAdjacencyMatrix, 13, "bad number of layers"},
        {kAdjacencyMatrix, -1, "bad number of layers"},
        {kAdjacencyMatrix, 12, "do not fit in the bead capacity"},
        {kAdjacencyLists, 10, "at most 4096 beads"},
    };
    // Taken from the last graph that was built, 35 beads, and compared after each refusal.
    const int before = knot.bead_count;
    const Vec3 first = knot.bead_positions[0];
    for (const Case& c : refused) {
        SCOPED_TRACE(c.layers);
        graph.representation = c.rep;
        construct_penta_graph(c.layers, "", 1);
        EXPECT_NE(out.take().find(c.message), std::string::npos);
        EXPECT_EQ(knot.bead_count, before);
        EXPECT_EQ(knot.bead_positions[0].x, first.x);
    }
    params.HVA = 0;
    construct_penta_graph(3, "", 1);
    EXPECT_NE(out.take().find("Must be in graph mode."), std::string::npos);
}

TEST_F(GraphMode, RandomTreesAreTreesWithTheirParentsBelowThem) {
    CaptureOutput out;
    construct_random_tree(3, 0, 3, 0, 0);
    EXPECT_EQ(knot.bead_count, 4);
    EXPECT_EQ(matrix_edges(), (std::set<Edge>{{0, 1}, {0, 2}, {0, 3}})) << "a star: each root call one leaf";

    // Given a limit of 0, the generator reports 102, and this path stops one bead short of it at
    // 101. In the same way the limit of 400 below allows at most 399 beads.
    construct_random_tree(1, 0, 3, 1, 0);
    EXPECT_EQ(knot.bead_count, 101);
    std::set<Edge> path;
    for (int i = 0; i + 1 < 101; i++) path.insert({i, i + 1});
    EXPECT_EQ(matrix_edges(), path);
    std::string text = out.take();
    EXPECT_NE(text.find("Bead limit set to 102."), std::string::npos);
    EXPECT_NE(text.find("Number of beads is 101."), std::string::npos);

    for (int seed : {1, 2, 3}) {
        sRand(seed);
        construct_random_tree(2, 400, 4, 0.5, 0.3);
        const int n = knot.bead_count;
        ASSERT_GE(n, 3);
        EXPECT_LE(n, 399);
        std::set<Edge> e = matrix_edges();
        // n - 1 edges together with every bead reachable make a tree; the edge count alone would
        // also allow a cycle beside a separate piece.
        EXPECT_EQ(static_cast<int>(e.size()), n - 1);
        for (int d : graph_depths()) EXPECT_GE(d, 0) << "connected";
        std::vector<int> parents(n, 0);
        // Edges are stored lower bead first, so counting second members counts each bead's lower
        // neighbours. Bead 0, the root, is left out of the check because it has none.
        for (const Edge& x : e) parents[x.second]++;
        for (int b = 1; b < n; b++) EXPECT_EQ(parents[b], 1) << "one lower neighbour, the parent";
        for (int b = 0; b < n; b++)
            for (int c = 0; c < 3; c++) EXPECT_LE(std::fabs(knot.bead_positions[b][c]), params.pgsize);
    }

    graph.representation = kAdjacencyLists;
    const int before = knot.bead_count;
    out.take();
    construct_random_tree(1, 0, 3, 1, 0);
    EXPECT_NE(out.take().find("This command only works for MATRIX repr."), std::string::npos);
    EXPECT_EQ(knot.bead_count, before);
    graph.representation = kAdjacencyMatrix;
    graph.matrix_allocated = false;
    construct_random_tree(1, 0, 3, 1, 0);
    EXPECT_NE(out.take().find("Memory not allocated."), std::string::npos);
    // Arrays too small for the least tree of three count as none, whatever the allocation made.
    graph.matrix_allocated = true;
    KnotArrays kept = knot;
    knot = KnotArrays();
    construct_random_tree(1, 0, 3, 1, 0);
    const int after = knot.bead_count;
    // The real arrays go back before the check, so the fixture and the tests after it do not work
    // on the empty ones. The bead count is read first, since this assignment overwrites it.
    knot = kept;
    EXPECT_EQ(after, 0) << "refused (the reporter drops the repeated plain message)";
}

// The plain reference: every pair by its index, each force function called directly.
std::vector<Vec3> reference_iteration(bool matrix, const std::vector<Vec3>& start) {
    // The pair force functions take bead numbers, not positions, and so read the beads in `knot`.
    // `start` must equal those beads, and the call must come before the relaxation moves them.
    const int n = knot.bead_count;
    std::vector<Vec3> f(n);
    for (int i = 0; i < n; i++) {
        f[i] = Vec3{params.cent_potential * start[i].x, params.cent_potential * start[i].y,
                    params.cent_potential * start[i].z};
        if (params.zforce > 0) f[i].z += params.zforce;
    }
    // Equal and opposite forces on the two beads. The order of the additions matters as well: the
    // test compares doubles exactly, and summing the same terms in another order may change the
    // last bits.
    auto add_pair = [&f](int i, int j, const Vec3& v) {
        f[i].x += v.x, f[i].y += v.y, f[i].z += v.z;
        f[j].x -= v.x, f[j].y -= v.y, f[j].z -= v.z;
    };
    for (int i = 0; i < n; i++) {
        if (matrix) {
            for (int j = i + 1; j < n; j++) {
                Vec3 v;
                // In the matrix form each pair acts: edges as springs, all other pairs by
                // repulsion. The list form below has forces along its edges only.
                if (pair_is_edge(i, j)) linear_spring_force(i, j, v);
                else electric_pair_force(i, j, v);
                add_pair(i, j, v);
            }
            continue;
        }
        // Each edge once, from its lower bead, in the order of the bead's list.
        for (int s = 0; s < list_length(i); s++) {
            uint16_t entry = graph.lists[i].entry[s];
            int j = list_neighbour(entry);
            // An edge entered with the higher bead first stands in both lists. Skipping the view
            // from the higher bead keeps its force from being applied twice.
            if (j <= i) continue;
            Vec3 v;
            power_spring_force(i, j, v);
            if (list_edge_class(entry)) v.x *= params.spstr, v.y *= params.spstr, v.z *= params.spstr;
            add_pair(i, j, v);
        }
    }
    std::vector<Vec3> moved(start);
    for (int i = 0; i < n; i++) {
        Vec3 s{f[i].x * dt, f[i].y * dt, f[i].z * dt};
        double len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        // Shortens the step without turning it: a step of length 0.5 with max_dr = 0.1 is
        // multiplied by 0.2. The length is computed beforehand, so the three components get the
        // same factor.
        if (len > params.max_dr) s.x *= params.max_dr / len, s.y *= params.max_dr / len, s.z *= params.max_dr / len;
        moved[i].x += s.x, moved[i].y += s.y, moved[i].z += s.z;
        // Applied after the step, so a flattened bead still moves in x and y but ends exactly on
        // the plane, whatever its force in z.
        if (i > graph.flattening_limit) moved[i].z = 0;
    }
    return moved;
}

TEST_F(GraphMode, OneIterationIsThePlainComputationOfTheSameForces) {
    CaptureOutput out;
    struct Case {
        const char* what;
        int rep;
        const char* word;
        double cent, zforce, max_dr, power;
    } cases[] = {
        {"matrix, springs and repulsion", kAdjacencyMatrix, "", 0, 0, 0.1, 5},
        {"matrix, central pull, lift, wide clamp", kAdjacencyMatrix, "", -0.05, 0.5, 5, 5},
        {"matrix, repulsion with a half-integer exponent", kAdjacencyMatrix, "", 0, 0, 5, 2},
        {"matrix, repulsion with a general exponent", kAdjacencyMatrix, "", 0, 0, 5, 2.3},
        {"matrix, repulsion 1 / r2^2", kAdjacencyMatrix, "", 0, 0, 5, 3},
        {"matrix, flattened outer layer", kAdjacencyMatrix, "constrain", 0, 0, 0.1, 5},
        {"lists with class-1 joins", kAdjacencyLists, "join", 0.01, 0, 0.1, 5},
        {"lists, no clamp in reach", kAdjacencyLists, "join", 0, 0.2, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graph.representation = c.rep;
        construct_penta_graph(3, c.word, 2);
        params.cent_potential = c.cent;
        params.zforce = c.zforce;
        params.max_dr = c.max_dr;
        params.power = c.power;
        // Starting values that the call has to change: the counter must go from 4 to 5 and the
        // colouring flag must be cleared.
        params.iteration = 4;
        graph.colouring = true;
        // Comes after the parameters are set, so that the coefficients belong to this case's
        // values; the reference and the relaxation then use the same ones.
        compute_force_coefficients();
        std::vector<Vec3> start(knot.bead_positions, knot.bead_positions + knot.bead_count);
        std::vector<Vec3> want = reference_iteration(c.rep == kAdjacencyMatrix, start);
        out.take();
        relax_graph(1);
        EXPECT_EQ(out.take(), c.zforce > 0 ? "z " : "");
        EXPECT_FALSE(graph.colouring);
        EXPECT_EQ(params.iteration, 5);
        for (int i = 0; i < knot.bead_count; i++) {
            for (int k = 0; k < 3; k++) EXPECT_EQ(knot.bead_positions[i][k], want[i][k]) << "bead " << i;
            // The jump of a flattened bead onto the plane is not part of the clamped step, so its
            // z is left out of the length.
            Vec3 d{knot.bead_positions[i].x - start[i].x, knot.bead_positions[i].y - start[i].y,
                   (i > graph.flattening_limit ? 0 : knot.bead_positions[i].z - start[i].z)};
            EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), c.max_dr * (1 + 1e-12));
        }
    }
    // Many iterations: springs shorten the edges of a pentagon graph pulled apart at random.
    graph.representation = kAdjacencyMatrix;
    construct_penta_graph(2, "", 1);
    params.cent_potential = params.zforce = 0;
    params.max_dr = 0.1;
    // The counter still holds 5 from the last case of the loop, so either of the next two calls
    // would show an iteration by raising it.
    relax_graph(0);
    EXPECT_EQ(params.iteration, 5) << "no iteration for a count of 0";
    keep_running = 0;
    relax_graph(3);
    // `keep_running` is global and not reset by the fixture; left at 0 it would stop the
    // relaxation in later tests too.
    keep_running = 1;
    EXPECT_EQ(params.iteration, 5) << "none while the program stops";
}

// ---- files

int32_t i32_at(const std::string& b, size_t at) {
    uint32_t v = 0;
    // Reads the lowest byte first. The cast to unsigned char comes before widening, because a
    // negative char such as 0xFF would otherwise fill the upper bits with ones.
    for (int k = 0; k < 4; k++) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + k])) << (8 * k);
    return static_cast<int32_t>(v);
}

TEST_F(GraphMode, GraphFilesHaveTheirSizesAndRoundTripBitForBit) {
    CaptureOutput out;
    // Three beads on a path (0, 1), (1, 2), entered as add_graph_edge(1, 0) and (2, 1).
    auto three_bead_graph = [] {
        knot.bead_count = 3;
        // Values that a shorter format would spoil: 0.1 and 1/3 have no finite binary form, and
        // 1e-300 is far below the range of a float.
        for (int b = 0; b < 3; b++) knot.bead_positions[b] = Vec3{b + 0.1, -b * 1e-300, 1.0 / 3 + b};
        reset_pair_table(3);
        set_pair_edge(0, 1, 1);
        set_pair_edge(1, 2, 1);
        // Fills the lists as well as the pair table, so the same graph serves both
        // representations. Naming the higher bead first puts each edge in both lists, giving them
        // 1, 2 and 1 entries.
        reset_lists(3);
        add_graph_edge(1, 0);
        add_graph_edge(2, 1);
    };
    struct Case {
        int rep;
        // The matrix file has 4 bytes of bead count, 3 * 3 two-byte entries and 3 * 24 bytes of
        // positions: 4 + 18 + 72 = 94. The list file has a two-byte count and two bytes per
        // neighbour for each bead, 90 in all.
        size_t size;
        const char* note;
    } cases[] = {
        {kAdjacencyMatrix, 94, "saving as adjacency maxtrix...\nGraph saved to file"},
        {kAdjacencyLists, 4 + (2 + 2) + (2 + 4) + (2 + 2) + 72, "saving as adjacency list...\nGraph saved to file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rep);
        graph.representation = c.rep;
        three_bead_graph();
        std::string a = path("a.g"), b = path("b.g");
        ASSERT_EQ(write_graph_file(a.c_str()), 1);
        std::string said = out.take();
        EXPECT_NE(said.find(c.note), std::string::npos) << said;
        std::string bytes = file_bytes(a);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(i32_at(bytes, 0), 3);
        knot.bead_count = 0;
        // Clears the edges so that they can come only from the file. The representation is set
        // again before reading because the reader goes by it to interpret the bytes after the bead
        // count.
        graph = GraphModel{};
        graph.representation = c.rep;
        ASSERT_EQ(read_graph_file(a.c_str()), 1);
        EXPECT_NE(out.take().find("Graph loaded from `" + a + "'."), std::string::npos);
        EXPECT_EQ(knot.bead_count, 3);
        ASSERT_EQ(write_graph_file(b.c_str()), 1);
        EXPECT_EQ(file_bytes(b), bytes);
        EXPECT_EQ(knot.bead_positions[2].x, 2.1);
        EXPECT_EQ(knot.bead_positions[1].y, -1e-300);
    }
    // Larger graphs from the generators, both forms.
    for (int rep : {kAdjacencyMatrix, kAdjacencyLists}) {
        graph.representation = rep;
        construct_penta_graph(4, rep == kAdjacencyLists ? "join" : "", 2);
        std::set<Edge> edges = rep == kAdjacencyMatrix ? matrix_edges() : list_edges();
        std::string a = path("p.g"), b = path("q.g");
        ASSERT_EQ(write_graph_file(a.c_str()), 1);
        graph = GraphModel{};
        graph.representation = rep;
        ASSERT_EQ(read_graph_file(a.c_str()), 1);
        EXPECT_EQ(rep == kAdjacencyMatrix ? matrix_edges() : list_edges(), edges);
        ASSERT_EQ(write_graph_file(b.c_str()), 1);
        EXPECT_EQ(file_bytes(b), file_bytes(a));
    }
    // sformat 3: text lines only, no note.
    params.sformat = 3;
    out.take();
    ASSERT_EQ(write_graph_file(path("t.txt").c_str()), 1);
    EXPECT_EQ(out.take(), "");
    const std::string text = file_bytes(path("t.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), knot.bead_count);
}

// Masking each byte makes negative values work too: -1 and 0xFFFF both become two bytes of 255,
// which the malformed files use once as a count and once as an entry.
std::string le16(int v) { return std::string{static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)}; }
std::string le32(int32_t v) { return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF); }
std::string le64(double d) {
    uint64_t u;
    // Copies the bit pattern, so a NaN or a tiny value reaches the file unchanged; the low half is
    // then written first.
    std::memcpy(&u, &d, 8);
    return le32(static_cast<int32_t>(u & 0xFFFFFFFF)) + le32(static_cast<int32_t>(u >> 32));
}
// Three doubles for each bead, 24 bytes, so a test can make the position block longer or shorter
// by whole beads.
std::string positions(int n, double value = 1.5) {
    std::string s;
    for (int k = 0; k < 3 * n; k++) s += le64(value);
    return s;
}

TEST_F(GraphMode, MalformedGraphFilesLoadNothing) {
    CaptureOutput out;
    // Each file breaks one rule and is otherwise well formed, so the message shows which check
    // answered. The matrix with one extra byte has 4 + 18 + 72 + 1 = 95. The table for 2000000000
    // beads would take 8 * 10^18 bytes, and the answer must still be a plain "too short".
    struct Case {
        const char* what;
        int rep;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"no bead count", kAdjacencyMatrix, "ab", "too short"},
        {"negative bead count", kAdjacencyMatrix, le32(-3), "bad bead count (-3)"},
        {"matrix cut short", kAdjacencyMatrix, le32(3) + std::string(18, '\0') + positions(3).substr(0, 70), "too short"},
        {"matrix with extra bytes", kAdjacencyMatrix, le32(3) + std::string(18, '\0') + positions(3) + "x", "95 bytes, more than a graph of 3 beads"},
        {"a huge bead count", kAdjacencyMatrix, le32(2000000000) + positions(2), "too short"},
        {"list of more than 4096 beads", kAdjacencyLists, le32(4097) + std::string(2 * 4097, '\0') + positions(4097),
         "more than the 4096"},
        {"ten neighbours", kAdjacencyLists, le32(2) + le16(10) + std::string(20, '\0') + le16(0) + positions(2),
         "bad neighbour count (10) of bead 0"},
        {"negative neighbour count", kAdjacencyLists, le32(2) + le16(-1) + le16(0) + positions(2),
         "bad neighbour count (-1)"},
        {"neighbour beyond the beads", kAdjacencyLists, le32(2) + le16(1) + le16(2) + le16(0) + positions(2),
         "bad neighbour (2) of bead 0"},
        {"end mark as an entry", kAdjacencyLists, le32(2) + le16(1) + le16(0xFFFF) + le16(0) + positions(2),
         "bad neighbour"},
        {"lists cut short", kAdjacencyLists, le32(2) + le16(1) + le16(1) + le16(1) + le16(0) + positions(1),
         "too short"},
        {"lists with extra bytes", kAdjacencyLists, le32(1) + le16(0) + positions(1) + "zz", "more than a list graph"},
        {"a position that is not finite", kAdjacencyMatrix, le32(1) + le16(0) + positions(1, NAN), "not a finite"},
    };
    graph.representation = kAdjacencyLists;
    construct_penta_graph(2, "join", 2);
    const std::vector<NeighbourRecord> lists = graph.lists;
    graph.representation = kAdjacencyMatrix;
    construct_penta_graph(2, "", 1);
    // The matrix generator ran after the list one, so the lists are put back here. Both forms then
    // hold data, and a failed read that touches either of them is noticed.
    graph.lists = lists;
    const std::vector<uint16_t> pairs = graph.pair_table;
    const std::vector<Vec3> beads(knot.bead_positions, knot.bead_positions + knot.bead_count);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graph.representation = c.rep;
        put_file(path("bad.g"), c.bytes);
        out.take();
        EXPECT_EQ(read_graph_file(path("bad.g").c_str()), 0);
        EXPECT_NE(out.take().find(c.message), std::string::npos);
        EXPECT_EQ(knot.bead_count, 15);
        EXPECT_EQ(graph.pair_table, pairs);
        EXPECT_EQ(graph.pair_beads, 15);
        ASSERT_EQ(graph.lists.size(), lists.size());
        // Compares the raw records, entries beyond the end marks included, so even a partly
        // written list would show.
        EXPECT_EQ(std::memcmp(graph.lists.data(), lists.data(), lists.size() * sizeof(NeighbourRecord)), 0);
        for (int b = 0; b < 15; b++) EXPECT_EQ(knot.bead_positions[b].x, beads[b].x);
    }
    EXPECT_EQ(read_graph_file(path("none.g").c_str()), 0);
    EXPECT_NE(out.take().find("can't open file `" + path("none.g") + "'"), std::string::npos);
}

TEST_F(GraphMode, ListingsAndTheirFiles) {
    CaptureOutput out;
    graph.representation = kAdjacencyLists;
    construct_penta_graph(1, "", 1);
    out.take();
    ASSERT_EQ(dump_graph(path("l.txt").c_str(), 1), 1);
    std::string console = out.take();
    std::string note = "Data written to file `" + path("l.txt") + "' (the lines above, neighbours included).\n";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap round.
    ASSERT_GE(console.size(), note.size());
    EXPECT_EQ(console.substr(console.size() - note.size()), note);
    // The file must hold exactly what the console showed before the closing note, which goes to
    // the console alone.
    EXPECT_EQ(file_bytes(path("l.txt")), console.substr(0, console.size() - note.size()));
    EXPECT_NE(console.find(": 1 4 \n"), std::string::npos) << "bead 0's neighbours";

    graph.representation = kAdjacencyMatrix;
    construct_penta_graph(1, "", 1);
    out.take();
    ASSERT_EQ(dump_graph(path("m.txt").c_str(), 1), 1);
    std::string m = file_bytes(path("m.txt"));
    // One line for each of the five beads. The matrix listing has no neighbour column, hence no
    // colon.
    EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 5);
    EXPECT_EQ(m.find(':'), std::string::npos);
    // The folders in the path do not exist, so the file cannot be created and the call must report
    // 0.
    EXPECT_EQ(dump_graph(path("no/such/folder/x").c_str(), 1), 0);
}

}  // namespace
