// The ring mesher: ring and band counts, the ncur rules, ribbons, the exporters' cap capture, the
// ring-buffer clamp, and a capped open tube that admesh finds closed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "knot_fixture.h"
#include "mesh/cross_sections.h"
#include "mesh/tube_mesh_rings.h"
#include "mesh/tube_settings.h"
#include "tests/scratch_folder.h"

using namespace relax_test;

namespace {

// The callbacks below are plain functions, so they record into this one global, which the tests
// read after drawTube. Counts and faces add up over draws, so a test that draws more than once
// assigns Seen() in between.
struct Seen {
    int starts = 0, quads = 0, polygons = 0, triangles = 0, caps = 0, cap_triangles = 0;
    int mode = 0;  // 1 quads, 2 polygon, 3 triangles
    std::vector<Vec3> open;
    std::vector<std::vector<Vec3>> faces;  // every face's corners, in emission order
} seen;

void on_start(int, int, int, double) { seen.starts++; }
void on_quads() { seen.mode = 1; seen.open.clear(); }
void on_polygon() { seen.mode = 2; seen.open.clear(); }
void on_triangles() { seen.mode = 3; seen.open.clear(); }
void on_vertex(const double p[3]) { seen.open.push_back(Vec3{p[0], p[1], p[2]}); }
void on_end() {
    if (seen.mode == 1) seen.quads++;
    if (seen.mode == 2) seen.polygons++;
    // A triangle batch counts once however many triangles it holds, but is cut into one face per
    // three vertices. Six vertices add 1 to triangles and 2 to faces.
    if (seen.mode == 3) {
        seen.triangles++;
        for (size_t k = 0; k + 2 < seen.open.size(); k += 3)
            seen.faces.push_back({seen.open[k], seen.open[k + 1], seen.open[k + 2]});
    } else {
        seen.faces.push_back(seen.open);
    }
    seen.mode = 0;
}
// Keeps the count as passed. For the two-triangle section "sq" it is 6, the length of the index
// list.
void on_cap(const int*, int count, const Vec3*, int) {
    seen.caps++;
    seen.cap_triangles = count;
}

class RingMesher : public ::testing::Test {
  protected:
    void SetUp() override {
        run_and_capture("xsection init");
        seen = Seen();
        set_tube_callbacks(TubeCallbacks{on_start, on_quads, on_polygon, on_triangles, on_end, on_vertex, nullptr});
        // The cap callback is set apart from TubeCallbacks, so it has to be cleared separately, or
        // one test's on_cap would stay installed for the next.
        drawTubeSetFirstRingCallback(nullptr);
    }
    void TearDown() override {
        set_tube_callbacks(TubeCallbacks{});
        drawTubeSetFirstRingCallback(nullptr);
    }
    // Edits component 0 in place, so call it after build_test_knot has made that component and
    // before drawTube.
    static void resolution(int nseg, int ncur) {
        knot.component_table[0].nseg = nseg;
        knot.component_table[0].ncur = ncur;
    }
};

// A torus knot of k beads, not planar.
TestComponent torus_knot(int k, bool closed) {
    TestComponent c;
    c.closed = closed;
    for (int i = 0; i < k; i++) {
        // Dividing by k stops one step short of a full turn, so the first bead is not repeated.
        // With closed false this leaves a gap between the last bead and the first.
        double t = 2 * M_PI * i / k;
        double r = 6 + 2 * std::cos(3 * t);
        c.beads.push_back(Vec3{r * std::cos(2 * t), r * std::sin(2 * t), 2 * std::sin(3 * t)});
    }
    return c;
}

TEST_F(RingMesher, ClosedComponentMakesKTimesCPlusOneRingsAndKTimesCBands) {
    struct Case {
        // meshed_ncur is the value the mesher should really use: an odd ncur goes up to the next
        // even number, so 3 becomes 4.
        int beads, nseg, ncur, meshed_ncur;
    } cases[] = {{10, 8, 4, 4}, {12, 6, 3, 4}, {7, 5, 2, 2}};
    for (const Case& c : cases) {
        build_test_knot({torus_knot(c.beads, true)});
        resolution(c.nseg, c.ncur);
        seen = Seen();
        drawTube(0);
        SCOPED_TRACE(c.ncur);
        EXPECT_EQ(seen.starts, 1);
        EXPECT_EQ(tube_mesh_stats.ncur, c.meshed_ncur);
        // Bands lie between consecutive rings, hence one ring more than bands. 10 beads at ncur 4
        // give 40 bands and 41 rings, and with nseg 8 that makes 320 quads.
        EXPECT_EQ(tube_mesh_stats.rings, c.beads * c.meshed_ncur + 1);
        EXPECT_EQ(seen.quads, c.beads * c.meshed_ncur * c.nseg);
        EXPECT_EQ(seen.polygons, 0);
    }
}

TEST_F(RingMesher, NcurZeroTakesNcurveRoundedUpToEven) {
    build_test_knot({torus_knot(9, true)});
    // params is shared by all tests, so the old value is put back before the checks. With 5
    // rounded up to 6, nine beads give 55 rings.
    int saved = params.ncurve;
    params.ncurve = 5;
    resolution(6, 0);
    drawTube(0);
    params.ncurve = saved;
    EXPECT_EQ(tube_mesh_stats.ncur, 6);
    EXPECT_EQ(tube_mesh_stats.rings, 9 * 6 + 1);
}

// A section point at distance 10 lies on the radius; a two-point section makes ribbons and no caps.
TEST_F(RingMesher, TwoPointSectionGivesRibbonsWithoutCaps) {
    build_test_knot({chain({{0, 0, 0}, {1, 0.2, 0}, {2, 0, 0.3}, {3, 0.1, 0}, {4, 0, 0}}, false)});
    run_and_capture("xsection init");
    xsectInstall("rib", {Vec3{10, 0, 0}, Vec3{-10, 0, 0}}, {});
    std::snprintf(knot.component_table[0].cross_section, 9, "rib");
    // Section coordinates are scaled by radius / 10, so the points at 10 and -10 land 0.25 either
    // side of the centre, 0.5 apart.
    knot.component_table[0].cylinder_radius = 0.25;
    resolution(12, 2);
    drawTube(0);
    EXPECT_EQ(tube_mesh_stats.n, 2);
    EXPECT_EQ(seen.polygons, 0);
    // Two points around the section make two quads per band, whatever nseg asks for.
    EXPECT_EQ(seen.quads, 2 * (tube_mesh_stats.rings - 1));
    ASSERT_FALSE(seen.faces.empty());
    // The ribbon's width is twice the radius.
    const std::vector<Vec3>& f = seen.faces[0];
    Vec3 d;
    subtract_vectors(&d, &f[0], &f[1]);
    EXPECT_NEAR(vector_length(&d), 0.5, 1e-9);
}

TEST_F(RingMesher, CapCallbackGetsOnlyTheStartCap) {
    build_test_knot({torus_knot(12, false)});
    resolution(6, 4);
    drawTube(0);
    EXPECT_EQ(seen.polygons, 2);
    seen = Seen();
    drawTubeSetFirstRingCallback(on_cap);
    drawTube(0);
    // Both end polygons disappear once the callback is set, yet it is called for one end only.
    EXPECT_EQ(seen.caps, 1);
    EXPECT_EQ(seen.polygons, 0);
}

TEST_F(RingMesher, TriangleCapsOfANamedSection) {
    build_test_knot({torus_knot(12, false)});
    xsectInstall("sq", {Vec3{10, 0, 0}, Vec3{0, 10, 0}, Vec3{-10, 0, 0}, Vec3{0, -10, 0}}, {0, 1, 2, 0, 2, 3});
    std::snprintf(knot.component_table[0].cross_section, 9, "sq");
    resolution(12, 2);
    drawTube(0);
    // The installed section's four points win over the nseg of 12.
    EXPECT_EQ(tube_mesh_stats.n, 4);
    // One batch per end cap, each holding both triangles of the square.
    EXPECT_EQ(seen.triangles, 2);
    EXPECT_EQ(seen.polygons, 0);
    drawTubeSetFirstRingCallback(on_cap);
    seen = Seen();
    drawTube(0);
    EXPECT_EQ(seen.caps, 1);
    EXPECT_EQ(seen.cap_triangles, 6);
    EXPECT_EQ(seen.triangles, 0);
}

// A component's own nseg above the ring buffers' size is cut to it, with one message.
TEST_F(RingMesher, OversizedSectionIsClampedToTheRingBuffers) {
    build_test_knot({torus_knot(8, true)});
    resolution(tube_limits.around + 7, 2);
    captured_output.clear();
    capture_output = 1;
    drawTube(0);
    capture_output = 0;
    EXPECT_EQ(tube_mesh_stats.n, tube_limits.around);
    EXPECT_NE(captured_output.find("only " + std::to_string(tube_limits.around) + " used"), std::string::npos);
    // The bands must follow the cut size too: 8 beads at ncur 2 make 16 bands.
    EXPECT_EQ(seen.quads, 8 * 2 * tube_limits.around);
}

// Triangulated faces of an open capped tube, written as ASCII STL and checked by admesh.
TEST_F(RingMesher, CappedOpenTubeIsAClosedSurfaceForAdmesh) {
    if (std::system("command -v admesh >/dev/null 2>&1") != 0) GTEST_SKIP() << "admesh not installed";
    build_test_knot({torus_knot(16, false)});
    resolution(8, 4);
    knot.component_table[0].cylinder_radius = 0.6;
    drawTube(0);
    // Without both caps the surface would be open and the admesh checks below would mean nothing.
    ASSERT_EQ(seen.polygons, 2);
    ScratchFolder folder("tube-mesh");
    ASSERT_FALSE(folder.path().empty());
    std::string stl = folder / "tube_mesh.stl";
    {
        // The inner block closes the stream, so the file is flushed before admesh reads it.
        std::ofstream out(stl);
        out << "solid tube\n";
        for (const auto& f : seen.faces)
            for (size_t k = 1; k + 1 < f.size(); k++) {
                out << "facet normal 0 0 0\nouter loop\n";
                for (const Vec3* v : {&f[0], &f[k], &f[k + 1]})
                    out << "vertex " << v->x << " " << v->y << " " << v->z << "\n";
                out << "endloop\nendfacet\n";
            }
        out << "endsolid tube\n";
    }
    std::string log = stl + ".txt";
    ASSERT_EQ(std::system(("admesh -n " + stl + " > " + log + " 2>&1").c_str()), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Reads the number after the first colon that follows the label. A missing label gives -1,
    // which fails the comparisons with 0.
    auto value = [&](const std::string& label) {
        size_t at = s.find(label);
        if (at == std::string::npos) return -1;
        at = s.find(':', at);
        return std::atoi(s.c_str() + at + 1);
    };
    // admesh repairs what it finds, so zero repairs means the mesh was already closed and
    // consistently oriented as written.
    EXPECT_EQ(value("Edges fixed"), 0) << s;
    EXPECT_EQ(value("Facets removed"), 0) << s;
    EXPECT_EQ(value("Facets added"), 0) << s;
    EXPECT_EQ(value("Backwards edges"), 0) << s;
}

}  // namespace
