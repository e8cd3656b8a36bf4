// The Celtic designer: grid numbering and neighbours, the tracer's moves and turns against the
// mathematics of grid diagrams, corner renumbering, the box mesh, and the copy into the arena.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "celtic/celtic_command.h"
#include "celtic/celtic_copy.h"
#include "celtic/celtic_edit.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_mesh.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "celtic/celtic_view_settings.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "curve_topology.h"
#include "knot_test_support.h"
#include "output_capture.h"
#include "model/knot_arrays.h"

namespace {

class CelticTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            register_celtic_command();
            registered = true;
        }
        set_default_parameters();
        celtic_reset_defaults();
        celtic_options = CelticOptions();
        celtic_options.after_copy_actions = 0;
        params.auto_colour = 0;
        if (knot.bead_capacity < 4000) allocate_beads(4000, 1);
        if (knot.component_capacity < 100) allocate_components(100, 1);
    }
    void TearDown() override {
        capture_output = 0;
        // A grid left behind would follow every later knot file as its CELT section.
        discard_paths();
        install_celtic_cells(nullptr, 0);
        celtic_reset_defaults();
    }

    std::string run(const std::string& line) { return run_captured(line.c_str()); }
    // Traces quietly; the summary numbers are read from the tracer's state.
    void trace(int* steps, int* paths) {
        capture_output = 1;
        ASSERT_EQ(build_knot_paths(steps, paths), 1);
        capture_output = 0;
    }
};

int cell_index(const CelticCell* c) { return c ? c->index : -1; }

// The numbering conventions hold for every edge: the neighbour across edge k sees the edge as
// iden[k], points back across it, and runs it the other way (its corner iden[k] is our corner k+1).
void expect_consistent_edges() {
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        for (int k = 0; k < 4; k++) {
            CelticCell* n = c->neighbour[k];
            if (!n) continue;
            int e = c->iden[k];
            ASSERT_GE(e, 0);
            ASSERT_LE(e, 3);
            EXPECT_EQ(n->neighbour[e], c) << "cell " << c->index << " edge " << k;
            EXPECT_EQ(n->iden[e], k);
            for (int d = 0; d < 3; d++) {
                EXPECT_NEAR(n->corner[e][d], c->corner[(k + 1) % 4][d], 1e-4);
                EXPECT_NEAR(n->corner[(e + 1) % 4][d], c->corner[k][d], 1e-4);
            }
        }
    }
}

TEST_F(CelticTest, GridNumberingNeighboursAndDiagonals) {
    struct Case {
        int cols, rows, nargs;
        uint32_t shape;
        int cell;
        int neighbours[4];
        int diagonals[4];
        int expected_cells;
    };
    const Case cases[] = {
        {1, 1, 3, kTagRect, 0, {-1, -1, -1, -1}, {-1, -1, -1, -1}, 1},
        {1, 3, 3, kTagRect, 1, {2, -1, 0, -1}, {-1, -1, -1, -1}, 3},
        {3, 1, 3, kTagCirc, 0, {-1, 1, -1, 2}, {-1, -1, -1, -1}, 3},
        {4, 2, 3, kTagRect, 4, {-1, 5, 0, -1}, {-1, -1, 1, -1}, 8},
        {4, 2, 3, kTagRect, 1, {5, 2, -1, 0}, {4, 6, -1, -1}, 8},
        {5, 3, 2, kTagRect, 0, {5, 1, -1, -1}, {-1, 6, -1, -1}, 25},  // nargs 2: square
        {6, 2, 3, kTagCirc, 6, {-1, 7, 0, 11}, {-1, -1, 1, 5}, 12},   // columns wrap on the ring
    };
    for (const Case& c : cases) {
        ASSERT_EQ(create_grid(c.cols, c.rows, c.shape, c.nargs, 4.0, 0.0), 1);
        ASSERT_EQ(celtic_cell_count(), c.expected_cells);
        const CelticCell* cell = &celtic_cells[c.cell];
        EXPECT_EQ(cell->index, c.cell);
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(cell_index(cell->neighbour[k]), c.neighbours[k]) << c.cols << "x" << c.rows << " edge " << k;
            EXPECT_EQ(cell_index(cell->diagonal[k]), c.diagonals[k]) << c.cols << "x" << c.rows << " corner " << k;
        }
        expect_consistent_edges();
    }
}

TEST_F(CelticTest, GridGeometryAndLayout) {
    ASSERT_EQ(create_grid(4, 2, kTagRect, 3, 0, 0), 1);
    // Cell 0 at the top left, the grid spanning x -4..4 and y -2..2, normals out of +z.
    EXPECT_DOUBLE_EQ(celtic_cells[0].corner[0].x, -4);
    EXPECT_DOUBLE_EQ(celtic_cells[0].corner[2].y, 2);
    EXPECT_DOUBLE_EQ(celtic_cells[7].corner[2].x, 4);
    EXPECT_DOUBLE_EQ(celtic_cells[7].corner[0].y, -2);
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        EXPECT_DOUBLE_EQ(c->normal.z, 1);
        EXPECT_DOUBLE_EQ(c->size, 0.4);
        EXPECT_DOUBLE_EQ(c->tert[0].x, (c->centre.x + c->corner[0].x) / 2);
    }
    // Rings from radius 1.5 outwards in steps of 0.5, ring 0 the outermost; cells counter-clockwise.
    ASSERT_EQ(create_grid(12, 3, kTagCirc, 5, 1.5, 0.5), 1);
    EXPECT_NEAR(vector_length(&celtic_cells[0].corner[3]), 3.0, 1e-12);
    EXPECT_NEAR(vector_length(&celtic_cells[24].corner[0]), 1.5, 1e-12);
    for (CelticCell* c = celtic_cells; c; c = c->next) EXPECT_NEAR(c->normal.z, 1, 1e-12);
    expect_consistent_edges();
}

TEST_F(CelticTest, RefusedGridsKeepTheOldOne) {
    ASSERT_EQ(create_grid(3, 2, kTagRect, 3, 0, 0), 1);
    CelticCell* before = celtic_cells;
    struct Case {
        int cols, rows;
        uint32_t shape;
        const char* message;
    } cases[] = {
        {0, 3, kTagRect, "bad value for parameter"},
        {3, -1, kTagRect, "bad value for parameter"},
        {2, 3, kTagCirc, "bad value for parameter"},
        {100000, 100000, kTagRect, "Can't get memory!"},
    };
    for (const Case& c : cases) {
        captured_output.clear();
        capture_output = 1;
        EXPECT_EQ(create_grid(c.cols, c.rows, c.shape, 3, 0, 0), 0);
        capture_output = 0;
        EXPECT_NE(captured_output.find(c.message), std::string::npos) << captured_output;
        EXPECT_EQ(celtic_cells, before);
        EXPECT_EQ(celtic_cell_count(), 6);
    }
}

// An unbroken c x r grid is the alternating diagram whose Tait graph is the c x r grid graph:
// one crossing per pair of adjacent cells, gcd(c, r) components, and no nugatory crossing once
// both sides are at least 2 (a 1-wide strip is a chain of kinks).
TEST_F(CelticTest, UnbrokenGridsHaveTheGridGraphsCrossingsAndComponents) {
    for (int c = 1; c <= 7; c++) {
        for (int r = 1; r <= 6; r++) {
            ASSERT_EQ(create_grid(c, r, kTagRect, 3, 0, 0), 1);
            int steps = 0, paths = 0;
            trace(&steps, &paths);
            EXPECT_EQ(celtic_trace.celtic_crossing_count, (c - 1) * r + c * (r - 1)) << c << "x" << r;
            EXPECT_EQ(paths, std::abs(gcd(c, r))) << c << "x" << r;
            EXPECT_EQ(steps, 4 * c * r) << c << "x" << r;  // every tertiary point passed once
            if (c >= 2 && r >= 2) { EXPECT_EQ(celtic_trace.nugatory_count, 0) << c << "x" << r; }
            int total = 0;
            for (CelticPath* p = celtic_paths; p; p = p->next) {
                EXPECT_TRUE(p->closed);
                int turns = 0;
                for (PathPoint* q = p->first; q; q = q->next) turns += q->turn;
                EXPECT_EQ(((turns % 8) + 8) % 8, 0) << "closing turn, " << c << "x" << r;
                total += p->point_count;
                // Over and under alternate along every path.
                int last = 0;
                for (PathPoint* q = p->first; q; q = q->next) {
                    if (!q->crossing) continue;
                    EXPECT_NE(q->crossing, last);
                    EXPECT_EQ(q->partner->crossing, -q->crossing);
                    last = q->crossing;
                }
            }
            EXPECT_EQ(total, steps);
        }
    }
}

TEST_F(CelticTest, SmallDesignsFromTheirBreaklines) {
    int steps = 0, paths = 0;
    // 1 x 1: round the four tertiary points with 90-degree turns, no crossing.
    ASSERT_EQ(create_grid(1, 1, kTagRect, 3, 0, 0), 1);
    trace(&steps, &paths);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(paths, 1);
    for (PathPoint* q = celtic_paths->first; q; q = q->next) EXPECT_EQ(std::abs(q->turn), 2);
    // 2 x 1: one path through its one crossing twice, over then under, both passes nugatory.
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    trace(&steps, &paths);
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(paths, 1);
    EXPECT_EQ(celtic_trace.celtic_crossing_count, 1);
    EXPECT_EQ(celtic_trace.nugatory_count, 2);
    // A primary breakline on every inner edge: one small loop per cell, no crossings.
    ASSERT_EQ(create_grid(3, 2, kTagRect, 3, 0, 0), 1);
    randomize_grid("primary", 2, 1.0);
    trace(&steps, &paths);
    EXPECT_EQ(paths, 6);
    EXPECT_EQ(celtic_trace.celtic_crossing_count, 0);
    EXPECT_EQ(celtic_trace.smallest_component, 4);
    // Every cell inactive: nothing to trace, which is a success.
    for (CelticCell* c = celtic_cells; c; c = c->next) c->active = 0;
    trace(&steps, &paths);
    EXPECT_EQ(paths, 0);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(celtic_trace.smallest_component, 1000000);
}

// The 2 x 2 grid's Tait graph is the 4-cycle: the diagram is the (2, 4) torus link, whose two
// components link twice; in the copy they must do so in space.
TEST_F(CelticTest, CopyOfTheTwoByTwoGridIsTheTorusLinkT24) {
    ASSERT_EQ(create_grid(2, 2, kTagRect, 3, 0, 0), 1);
    capture_output = 1;
    celtic_copy_to_arena();
    capture_output = 0;
    ASSERT_EQ(knot.component_count, 2);
    std::vector<Vec3> a, b;
    for (int i = knot.component_table[0].first_bead; i <= knot.component_table[0].last_bead; i++) a.push_back(knot.bead_positions[i]);
    for (int i = knot.component_table[1].first_bead; i <= knot.component_table[1].last_bead; i++) b.push_back(knot.bead_positions[i]);
    EXPECT_NEAR(std::fabs(curve_topology::linking_number(a, b)), 2.0, 1e-9);
}

TEST_F(CelticTest, CopyWritesTwoBeadsPerPointLiftedAtCrossings) {
    ASSERT_EQ(create_grid(4, 3, kTagRect, 3, 0, 0), 1);
    std::string out = run("celtic copy");
    EXPECT_NE(out.find("Celtic knot copied to Quixoran arena, 96 beads, 1 component, 17 crossings.\n"), std::string::npos) << out;
    ASSERT_EQ(knot.bead_count, 96);
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    // Even beads lie on the tertiary points in the plane; odd beads are segment middles at heights
    // 0 or +-0.3, and as many rise as sink.
    int up = 0, down = 0;
    for (int i = 0; i < knot.bead_count; i++) {
        double z = knot.bead_positions[i].z;
        if (i % 2 == 0) EXPECT_EQ(z, 0.0);
        else if (z > 0.1) { EXPECT_NEAR(z, 0.3, 1e-12); up++; }
        else if (z < -0.1) { EXPECT_NEAR(z, -0.3, 1e-12); down++; }
    }
    EXPECT_EQ(up, 17);
    EXPECT_EQ(down, 17);

    // Refused by the smallest-path test: nothing changes, silently.
    ASSERT_EQ(create_grid(1, 1, kTagRect, 3, 0, 0), 1);
    celtic_settings.smallest_allowed = 5;
    out = run("celtic copy");
    EXPECT_EQ(out.find("copied"), std::string::npos);
    EXPECT_EQ(knot.bead_count, 96);
    celtic_settings.smallest_allowed = 0;
    // Refused for nugatory crossings.
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    celtic_settings.refuse_nugatories = 1;
    run("celtic copy");
    EXPECT_EQ(knot.bead_count, 96);
    celtic_settings.refuse_nugatories = 0;
    // A refused rebuild leaves the knot too.
    for (CelticCell* c = celtic_cells; c; c = c->next) c->pbreak[0] = c->pbreak[1] = c->pbreak[2] = c->pbreak[3] = 1;
    celtic_cells[0].mark[1] = 1;  // a secondary breakline against a primary one traps the tracer
    out = run("celtic copy");
    EXPECT_NE(out.find("Bad path found."), std::string::npos) << out;
    EXPECT_EQ(knot.bead_count, 96);
}

// Rows: move; columns: back move. Going straight on turns 0; reversing the direction of travel
// swaps move and back move and negates the turn; pairs that no path makes fail both ways.
TEST_F(CelticTest, TurningAngleTable) {
    const int straight[6] = {1, 0, 5, 4, 3, 2};
    for (int m = 0; m < 6; m++) {
        int t = 99;
        EXPECT_TRUE(turning_angle(m, -1, &t));
        EXPECT_EQ(t, 0);
        ASSERT_TRUE(turning_angle(m, straight[m], &t));
        EXPECT_EQ(t, 0) << "straight on from move " << m;
        for (int b = 0; b < 6; b++) {
            int t1 = 0, t2 = 0;
            bool ok1 = turning_angle(m, b, &t1), ok2 = turning_angle(b, m, &t2);
            EXPECT_EQ(ok1, ok2) << m << "/" << b;
            if (ok1 && ok2) { EXPECT_EQ(t1, -t2) << m << "/" << b; }
            if (ok1) { EXPECT_LE(std::abs(t1), 2); }
        }
        EXPECT_FALSE(turning_angle(m, m, &t));
    }
    int t = 0;
    ASSERT_TRUE(turning_angle(MOVE_N, MOVE_E, &t));
    EXPECT_EQ(t, -2);
    ASSERT_TRUE(turning_angle(MOVE_NW, MOVE_S, &t));
    EXPECT_EQ(t, 1);
}

TEST_F(CelticTest, CornerRenumberingKeepsTheConventionsAndTheKnot) {
    ASSERT_EQ(create_grid(4, 3, kTagRect, 3, 0, 0), 1);
    celtic_cells[5].pbreak[1] = celtic_cells[6].pbreak[3] = 1;
    celtic_cells[1].mark[0] = celtic_cells[5].mark[2] = 1;
    int steps0 = 0, paths0 = 0;
    trace(&steps0, &paths0);
    const int crossings0 = celtic_trace.celtic_crossing_count;
    std::vector<CelticCell> before(celtic_cells, celtic_cells + celtic_cell_count());
    for (int turn = 1; turn <= 4; turn++) {
        rotate_cell_corners(&celtic_cells[5]);
        expect_consistent_edges();
        int steps = 0, paths = 0;
        trace(&steps, &paths);
        EXPECT_EQ(steps, steps0) << "after " << turn;
        EXPECT_EQ(paths, paths0);
        EXPECT_EQ(celtic_trace.celtic_crossing_count, crossings0);
    }
    for (int i = 0; i < celtic_cell_count(); i++) {
        const CelticCell& a = before[i];
        const CelticCell& b = celtic_cells[i];
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(a.iden[k], b.iden[k]) << i << "/" << k;
            EXPECT_EQ(a.neighbour[k], b.neighbour[k]);
            EXPECT_EQ(a.pbreak[k], b.pbreak[k]);
            EXPECT_EQ(a.mark[k], b.mark[k]);
            EXPECT_EQ(a.corner[k].x, b.corner[k].x);
            EXPECT_EQ(a.corner[k].y, b.corner[k].y);
        }
    }
}

// Every edge of a closed box is matched exactly once, by the one cell across it, and every
// normal points out of the box; the hashed matching gives the pairwise test's links.
TEST_F(CelticTest, BoxMeshNormalsAndEdgeMatching) {
    struct Case {
        int nx, ny, nz, faces;
        int cells;
        bool closed;
    } cases[] = {{1, 1, 1, 63, 6, true}, {2, 2, 2, 63, 24, true}, {3, 1, 2, 63, 22, true},
                 {2, 1, 1, 16, 2, false}, {3, 2, 4, 16 | 1 | 4, 6 + 8 + 12, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(generate_box_mesh(c.nx, c.ny, c.nz, c.faces));
        std::vector<MeshCell> cells = generated_mesh_cells();
        ASSERT_EQ(static_cast<int>(cells.size()), c.cells);
        for (const MeshCell& m : cells) {
            CelticCell probe = {};
            for (int k = 0; k < 4; k++) probe.corner[k] = m.corner[k];
            update_cell_geometry(&probe);
            EXPECT_GT(dot_product(&probe.normal, &probe.centre), 0) << "cell " << m.index;
            for (int k = 0; k < 4; k++) {
                if (c.closed) { ASSERT_NE(m.neighbour[k], nullptr) << "cell " << m.index << " edge " << k; }
                if (!m.neighbour[k]) continue;
                const MeshCell* n = m.neighbour[k];
                ASSERT_NE(n->neighbour[m.iden[k]], nullptr);
                EXPECT_EQ(n->neighbour[m.iden[k]]->index, m.index);
            }
        }
        // The pairwise test on a copy must give the same links.
        std::vector<MeshCell> pairwise = cells;
        for (MeshCell& m : pairwise)
            for (int k = 0; k < 4; k++) {
                m.neighbour[k] = nullptr;
                m.iden[k] = 0;
            }
        for (size_t i = 0; i < pairwise.size(); i++)
            for (size_t j = i + 1; j < pairwise.size(); j++) link_matching_edges(&pairwise[i], &pairwise[j]);
        for (size_t i = 0; i < cells.size(); i++)
            for (int k = 0; k < 4; k++) {
                int hashed = cells[i].neighbour[k] ? cells[i].neighbour[k]->index : -1;
                int direct = pairwise[i].neighbour[k] ? pairwise[i].neighbour[k]->index : -1;
                EXPECT_EQ(hashed, direct);
                if (direct >= 0) { EXPECT_EQ(cells[i].iden[k], pairwise[i].iden[k]); }
            }
    }
    // The +z face alone: two cells side by side at z = 1.
    ASSERT_TRUE(generate_box_mesh(2, 1, 1, 16));
    const std::vector<MeshCell>& top = generated_mesh_cells();
    for (const MeshCell& m : top) {
        int n = 0;
        for (int k = 0; k < 4; k++) {
            EXPECT_DOUBLE_EQ(m.corner[k].z, 1.0);
            n += m.neighbour[k] != nullptr;
        }
        EXPECT_EQ(n, 1);
    }
}

// The box mesh's design is the alternating diagram of the box's cell-adjacency graph: one crossing
// per shared edge (2 per cell), and each path closes.
TEST_F(CelticTest, BoxMeshLoadsAndTraces) {
    capture_output = 1;
    generate_mesh({2, 2, 2, 0});
    capture_output = 0;
    ASSERT_EQ(celtic_cell_count(), 24);
    EXPECT_EQ(celtic_grid.grid_type, kTagMesh);
    EXPECT_EQ(mesh_stream_size(), 0u);
    expect_consistent_edges();
    int steps = 0, paths = 0;
    trace(&steps, &paths);
    EXPECT_EQ(celtic_trace.celtic_crossing_count, 48);
    EXPECT_EQ(steps, 96);
    EXPECT_EQ(celtic_trace.nugatory_count, 0);
}

TEST_F(CelticTest, MeshChunkLayoutAndBreaklineCodes) {
    ASSERT_TRUE(generate_box_mesh(1, 1, 1, 63));
    char* buffer = nullptr;
    size_t size = 0;
    FILE* w = open_memstream(&buffer, &size);
    capture_output = 1;
    write_mesh_chunk(w);
    capture_output = 0;
    std::fclose(w);
    std::string bytes(buffer, size);
    std::free(buffer);
    ASSERT_EQ(bytes.size(), 4u + 422u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 422 & 255);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 422 >> 8);
    EXPECT_EQ(bytes.substr(4, 4), "Mesh");
    EXPECT_EQ(static_cast<unsigned char>(bytes[11]), 6);
    // Cell 0's code byte: primary breakline on edge 1 and secondary on edge 3 give 32 + 8 = 40.
    bytes[12 + 68] = 40;
    FILE* r = stream_over(bytes);
    params.verbose = 7;  // the cell reader's diagnostics
    captured_output.clear();
    capture_output = 1;
    ASSERT_EQ(celtic_load_mesh(r), 1);
    capture_output = 0;
    params.verbose = 1;
    std::fclose(r);
    EXPECT_EQ(captured_output.substr(0, 30), "using new method\nNcells = 6\nce");
    EXPECT_NE(captured_output.find("cell 0: \n"), std::string::npos);
    EXPECT_NE(captured_output.find("breaklines 40\n"), std::string::npos);
    const CelticCell& c0 = celtic_cells[0];
    EXPECT_EQ(c0.pbreak[1], 1);
    EXPECT_EQ(c0.mark[3], 1);
    EXPECT_EQ(c0.neighbour[1]->pbreak[c0.iden[1]], 1);  // restored on the other side too
    EXPECT_EQ(breakline_code(&c0), 40);
    c0.neighbour[1]->active = 0;
    EXPECT_EQ(breakline_code(c0.neighbour[1]), 255);

    // An empty chunk, an unknown tag and more cells than a grid holds are refused; the grid stays.
    CelticCell* before = celtic_cells;
    struct Refusal {
        std::string chunk;
        const char* message;
    } refusals[] = {
        {std::string("\0\0\0\x08Mesh\0\0\0\0", 12), "bad value of 0 for number of cells"},
        {std::string("\0\0\0\x08MESH\0\0\0\x01", 12), "unknown mesh type"},
        {std::string("\0\0\0\x08Mesh\0\x80\0\0", 12), "Can't get memory!"},
    };
    for (const Refusal& r : refusals) {
        FILE* f = stream_over(r.chunk);
        captured_output.clear();
        capture_output = 1;
        EXPECT_EQ(celtic_load_mesh(f), 0);
        capture_output = 0;
        std::fclose(f);
        EXPECT_NE(captured_output.find(r.message), std::string::npos) << captured_output;
        EXPECT_EQ(celtic_cells, before);
    }
}

TEST_F(CelticTest, BorderFramesAndActivePatterns) {
    make_border_grid(0, 0, 0, 0, 0);
    ASSERT_EQ(celtic_cell_count(), 144);
    int inactive = 0;
    for (CelticCell* c = celtic_cells; c; c = c->next) {
        int row = c->index / 12, col = c->index % 12;
        bool inner = row >= 2 && row < 10 && col >= 2 && col < 10;
        EXPECT_EQ(c->active, inner ? 0 : 1);
        inactive += !c->active;
    }
    EXPECT_EQ(inactive, 64);

    std::string out = run("celtic active new 3 1");
    EXPECT_NE(out.find("celtic grid 3 1\n"), std::string::npos);
    ASSERT_EQ(celtic_cell_count(), 3);
    run("celtic active x.x");
    EXPECT_EQ(celtic_cells[0].active, 1);
    EXPECT_EQ(celtic_cells[1].active, 0);
    EXPECT_EQ(celtic_cells[2].active, 1);
    run("celtic active ...");
    EXPECT_EQ(celtic_cells[0].active, 1);
    out = run("celtic active new 200 -5");
    EXPECT_NE(out.find("celtic grid 102 1\n"), std::string::npos);
    EXPECT_EQ(celtic_cell_count(), 102);
}

TEST_F(CelticTest, MovingTheGridMakesAMesh) {
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    rotate_grid(90);  // clockwise seen from +z: (x, y) -> (y, -x)
    EXPECT_NEAR(celtic_cells[0].corner[0].x, -1, 1e-12);
    EXPECT_NEAR(celtic_cells[0].corner[0].y, 2, 1e-12);
    EXPECT_EQ(celtic_grid.grid_type, kTagMesh);
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    mirror_grid(0);
    EXPECT_EQ(celtic_grid.grid_type, kTagRectGrid);
    EXPECT_DOUBLE_EQ(celtic_cells[0].corner[0].x, 2);
    run("celtic s 2");
    EXPECT_DOUBLE_EQ(celtic_cells[0].corner[0].x, 4);
    EXPECT_DOUBLE_EQ(celtic_cells[0].corner[0].y, -2);
    run("celtic sproject 5");
    for (CelticCell* c = celtic_cells; c; c = c->next)
        for (const Vec3& p : c->corner) EXPECT_NEAR(vector_length(&p), 5, 1e-12);
}

// Step-by-step tracing as the view drives it: the start, each step's line, the closure, and what
// happens after it.
TEST_F(CelticTest, ManualTracingOfOneCell) {
    ASSERT_EQ(create_grid(1, 1, kTagRect, 3, 0, 0), 1);
    discard_paths();
    celtic_trace.trace_verbose = 1;
    CaptureOutput out;
    ASSERT_TRUE(start_new_path(true));
    EXPECT_EQ(out.take(), "New path started at (-0.500000, 0.500000).\n");
    ASSERT_TRUE(trace_step());
    EXPECT_EQ(out.take(), "new point (0.500000, 0.500000) in cell 0/2, just moved N from 0/3 (turned 0/0), possible moves: N E \n");
    ASSERT_TRUE(trace_step());
    ASSERT_TRUE(trace_step());
    out.take();
    ASSERT_TRUE(trace_step());
    EXPECT_NE(out.take().find("Path completed!\n"), std::string::npos);
    EXPECT_EQ(celtic_paths->point_count, 4);
    EXPECT_TRUE(celtic_paths->closed);
    EXPECT_FALSE(trace_step());
    EXPECT_EQ(out.take(), "Current path is complete.\n");
    EXPECT_FALSE(start_new_path(true));
    EXPECT_EQ(out.take(), "Can't find any new paths.\n");
    // A new grid takes the tracer's footing away with the old cells.
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    EXPECT_FALSE(trace_step());
    EXPECT_NE(out.take().find("no current_cell"), std::string::npos);
}

TEST_F(CelticTest, ListingAPathNamesTheOtherStrandAtEachCrossing) {
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    int steps = 0, paths = 0;
    trace(&steps, &paths);
    CaptureOutput out;
    list_path(celtic_paths);
    std::string text = out.take();
    int lines = 0, crossing_lines = 0;
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at++) lines++;
    for (size_t at = 0; (at = text.find("crosses edge", at)) != std::string::npos; at++) crossing_lines++;
    EXPECT_EQ(lines, 8);
    EXPECT_EQ(crossing_lines, 2);  // the one crossing, passed twice
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "0: (-1.500000, 0.500000), turning angle = -2 \n");
}

TEST_F(CelticTest, ColourShowAndAutoSettings) {
    run("celtic colour ph rgb:0.1/0.2/0.3");
    EXPECT_DOUBLE_EQ(celtic_view.colour[CELTIC_PRIMARY_HOVER][0], 0.1);
    EXPECT_DOUBLE_EQ(celtic_view.colour[CELTIC_PRIMARY_HOVER][2], 0.3);
    run("celtic colour zz rgb:0.9/0.9/0.9");
    for (int slot = 0; slot < CELTIC_COLOUR_SLOTS; slot++)
        if (slot != CELTIC_PRIMARY_HOVER) { EXPECT_NE(celtic_view.colour[slot][0] + celtic_view.colour[slot][1], 1.8); }
    struct Case {
        const char* line;
        int flags;
    } cases[] = {{"celtic show pkn", 97}, {"celtic show 3", 3}, {"celtic show px", 3}, {"celtic show", 3},
                 {"celtic show pstbikn", 127}, {"celtic show \"\"", 127}, {"celtic show \"\" 5", 0}};
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(celtic_view.show_flags, c.flags) << c.line;
    }
    celtic_view.show_flags = 43;
    ASSERT_EQ(create_grid(2, 2, kTagRect, 3, 0, 0), 1);
    run("celtic auto 0");
    EXPECT_EQ(run("celtic clear"), "");
    run("celtic auto 1");
    EXPECT_NE(run("celtic clear").find("knot path segments"), std::string::npos);
}

TEST_F(CelticTest, RandomCellRenumberingIsSeededAndKeepsTheConventions) {
    ASSERT_EQ(create_grid(5, 4, kTagRect, 3, 0, 0), 1);
    std::vector<std::string> first, second;
    for (auto* out : {&first, &second}) {
        sRand(3);
        for (int i = 0; i < 6; i++) {
            CaptureOutput capture;
            rotate_random_cell();
            out->push_back(capture.take());
        }
        expect_consistent_edges();
    }
    EXPECT_EQ(first, second);
    for (const std::string& line : first) {
        int cell = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "rotating cell #%d\n", &cell), 1) << line;
        EXPECT_GE(cell, 0);
        EXPECT_LT(cell, 20);
    }
}

// A one-sided link (cell 0 sees cell 1 across an edge, cell 1 sees nothing there) traps the tracer:
// the rebuild must fail, not go on with a path that never closed, and the copy must not happen.
TEST_F(CelticTest, InconsistentMeshFailsTheRebuildAndTheCopy) {
    ASSERT_TRUE(generate_box_mesh(2, 1, 1, 16));
    char* buffer = nullptr;
    size_t size = 0;
    FILE* w = open_memstream(&buffer, &size);
    CaptureOutput out;
    write_mesh_chunk(w);
    std::fclose(w);
    std::string bytes(buffer, size);
    std::free(buffer);
    const size_t cell1 = 12 + 69;
    bool cut = false;
    for (int k = 0; k < 4; k++) {
        const size_t at = cell1 + 16 * k + 12;
        if (bytes.substr(at, 4) == std::string("\0\0\0\0", 4)) {
            bytes.replace(at, 4, "\xff\xff\xff\xff");
            cut = true;
        }
    }
    ASSERT_TRUE(cut);
    FILE* r = stream_over(bytes);
    ASSERT_EQ(celtic_load_mesh(r), 1);
    std::fclose(r);
    out.take();
    build_test_knot({});
    EXPECT_EQ(build_knot_paths(nullptr, nullptr), 0);
    std::string said = out.take();
    EXPECT_NE(said.find("Impossible situation"), std::string::npos) << said;
    EXPECT_NE(said.find("Bad path found."), std::string::npos) << said;
    // The rebuild stops at the path that failed.
    int paths = 0;
    for (CelticPath* p = celtic_paths; p; p = p->next) paths++;
    EXPECT_EQ(paths, 1);
    EXPECT_EQ(said.find("Couldn't find a valid move"), std::string::npos) << said;
    celtic_copy_to_arena();
    EXPECT_EQ(knot.component_count, 0);
}

// The copy asks for its room before it empties the knot: a design too large for the arrays is
// refused with the knot untouched.
TEST_F(CelticTest, CopyTooLargeForTheArraysKeepsTheKnot) {
    ASSERT_EQ(create_grid(2, 2, kTagRect, 3, 0, 0), 1);
    run("celtic copy");
    ASSERT_EQ(knot.component_count, 2);
    const int side = static_cast<int>(std::sqrt(knot.bead_capacity / 4.0)) + 2;
    ASSERT_EQ(create_grid(side, side, kTagRect, 3, 0, 0), 1);
    std::string out = run("celtic copy");
    EXPECT_NE(out.find("too many beads"), std::string::npos) << out;
    EXPECT_EQ(knot.component_count, 2);
    EXPECT_EQ(knot.bead_count, 32);
}

}  // namespace
