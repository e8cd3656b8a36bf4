// The 4-D scene drawn through counting hooks: the primitives of every surface style, the tube-path
// opcodes, the tesseract, the axes, the sine curve and the polytopes (with the edge counts of the
// regular polytopes); the display flags, the latitude controls, the curve colour map and the wire
// frame's depth sort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "export/ps_fragments.h"
#include "export/spun_surface_export.h"
#include "fourd/display_options.h"
#include "fourd/fourd.h"
#include "fourd/fourd_hooks.h"
#include "fourd/scene_4d.h"
#include "fourd/scene_hooks.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "render/tubes/smooth_tubes.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// Swaps the renderer's hooks for functions that add to one global tally, so drawing code runs
// without a window and its output is checked as numbers. The fixture saves the global services,
// installs the counters, and puts everything back after each test. A typical test spins a circle
// into 450 surface records, changes their active bytes or the style, draws with graphics switched
// on for that call, and compares the tally. Polytope tests feed small files through a temporary
// resource folder. The last two tests need no fixture: they work on wire-frame line files
// directly.
struct Counts {
    int polygons = 0, strips = 0, loops = 0, vertices = 0, cylinders = 0, beads = 0, corners = 0, path_starts = 0,
        labels = 0, materials = 0;
    std::vector<std::string> label_texts;
    // Two entries per cylinder, so cylinder i has its ends at 2i and 2i + 1.
    std::vector<Vec3> cylinder_ends;  // a, b of each cylinder
    // Stands in for the renderer's lighting switch: the hooks read and write it, and a fresh
    // Counts starts lit.
    int lighting = 1;
    bool operator==(const Counts& o) const {
        return polygons == o.polygons && strips == o.strips && loops == o.loops && cylinders == o.cylinders &&
               beads == o.beads && corners == o.corners && path_starts == o.path_starts;
    }
};
Counts counts;

void begin_polygon() { counts.polygons++; }
void nothing() {}
void normal(const double*) {}
void vertex(const double*) { counts.vertices++; }
void use_material(int) { counts.materials++; }
uint32_t hsv(double h, double, double) { return static_cast<uint32_t>(h); }
void begin_strip() { counts.strips++; }
void begin_loop() { counts.loops++; }
void set_colour(uint32_t) {}
int lighting_enabled() { return counts.lighting; }
void set_lighting(int on) { counts.lighting = on; }
void cylinder(double, const Vec3* a, const Vec3* b) {
    counts.cylinders++;
    counts.cylinder_ends.push_back(*a);
    counts.cylinder_ends.push_back(*b);
}
void bead(double, const Vec3*) { counts.beads++; }
void corner(const Vec3*, const Vec3*, const Vec3*) { counts.corners++; }
void path_start(int) { counts.path_starts++; }
void label(const Vec3*, int, int, const char* text) {
    counts.labels++;
    counts.label_texts.push_back(text);
}

// A circle of radius 5 whose height waves three times by 0.3, so it is not flat. With n = 30,
// beads 0 and 15 lie opposite each other at height 0, and these are the two beads that spin_circle
// gives to the spin plane.
std::vector<Vec3> circle_beads(int n) {
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n;
        pts.push_back({5 * std::cos(t), 5 * std::sin(t), 0.3 * std::sin(3 * t)});
    }
    return pts;
}

// Holds the global hooks, requests and resource folder from before the test. Globals that a test
// changes beyond these, such as ps_projection or sine_curve_segments, are put back by the test
// itself.
class FourDScene : public ::testing::Test {
protected:
    FourDServices saved;
    FourDSceneServices saved_scene;
    ViewRequests saved_requests = {};
    std::string saved_resource;
    void SetUp() override {
        // The command table outlives a single test, so one known command tells whether
        // registration has already been done.
        if (!command_exists("spslice")) register_all_commands();
        set_default_parameters();
        graphics_enabled = 0;
        saved = fourd_services;
        saved_scene = fourd_scene_services;
        saved_resource = resource_dir;
        resource_dir = QX_SOURCE_HOME "/resource";
        FourDServices& s = fourd_services;
        s.begin_polygon = begin_polygon;
        s.end_polygon = nothing;
        s.normal = normal;
        s.vertex = vertex;
        s.use_material = use_material;
        s.hsv_to_rgb = hsv;
        s.set_backface_culling = nullptr;
        s.redisplay_view_window = nullptr;
        saved_requests = view_requests();
        ViewRequests no_controls = saved_requests;
        no_controls.refresh_controls = nullptr;
        install_view_requests(no_controls);
        FourDSceneServices& g = fourd_scene_services;
        // Cleared as a whole first, so that no scene hook from earlier stays beside the counting
        // ones set below.
        g = FourDSceneServices{};
        g.begin_line_strip = begin_strip;
        g.end_line_strip = nothing;
        g.begin_line_loop = begin_loop;
        g.end_line_loop = nothing;
        g.set_colour = set_colour;
        g.lighting_enabled = lighting_enabled;
        g.set_lighting = set_lighting;
        g.draw_cylinder_segment = cylinder;
        g.draw_bead_sphere = bead;
        g.draw_rounded_corner = corner;
        g.set_path_start = path_start;
        g.draw_text_string = label;
        CaptureOutput quiet;
        reset_4d_views();
        set_4d_projection_mode(0, "persp", 1);
        for (double& t : spin_theta) t = 0.0;
        fourd_object_loaded = 0;
        // Cleared last, so that nothing the resets above may draw is counted in the test.
        counts = Counts{};
    }
    void TearDown() override {
        graphics_enabled = 0;
        fourd_services = saved;
        fourd_scene_services = saved_scene;
        install_view_requests(saved_requests);
        resource_dir = saved_resource;
        // Without this the loader would take the next test's request for the same index as already
        // met and keep this test's polytope, although the resource folder has changed.
        forget_polytope_request();
        CaptureOutput quiet;
        reset_4d_views();
    }
    // A spun circle of 30 beads, 15 arc edges of 30 spin steps: 450 records.
    void spin_circle() {
        build_test_knot({{circle_beads(30), true}});
        params.p4dss = 30;
        CaptureOutput quiet;
        set_spin_plane(0, 15, 2, 0);
        // A failed ASSERT in a helper leaves the helper alone: the calling test still goes on,
        // with whatever surface there is.
        ASSERT_TRUE(spin_knot());
        // Record i belongs to arc edge i / 30 and spin step i % 30, so each ring is a run of 30
        // records. The record numbers in the tests below rest on this.
        ASSERT_EQ(spin_surface.count, 450);
    }
    // Clears the tally, then lets graphics on for the one call. Clearing also sets the lighting
    // flag back to 1, so a test that needs another starting value has to switch graphics by hand.
    Counts draw_with_graphics(void (*draw)()) {
        counts = Counts{};
        graphics_enabled = 1;
        draw();
        graphics_enabled = 0;
        return counts;
    }
    // Any non-zero byte counts as one, whatever its value, since the tube styles keep opcodes in
    // the same field.
    int active_records() {
        int n = 0;
        for (int i = 0; i < spin_surface.count; i++) n += spin_surface.records[i].active ? 1 : 0;
        return n;
    }
};

TEST_F(FourDScene, EachSurfaceStyleDrawsItsPrimitivePerActiveRecord) {
    spin_circle();
    // The numbers are primitives per active record. A row of zeros is a style that must draw none
    // of the three.
    struct Row {
        int style;
        int polygons, strips, loops;
    } rows[] = {
        {0, 1, 0, 0}, {1, 0, 1, 0},  {11, 0, 1, 0}, {2, 0, 1, 0}, {12, 0, 1, 0}, {3, 0, 1, 0}, {13, 0, 1, 0},
        {4, 0, 0, 1}, {14, 0, 0, 1}, {5, 0, 1, 0},  {15, 0, 1, 0}, {7, 0, 0, 1}, {17, 0, 0, 1}, {10, 1, 0, 0},
        {6, 0, 0, 0}, {9, 0, 0, 0},  {16, 0, 0, 0},
    };
    // The second pass hides the first 100 records, so a style with one strip per record must give
    // 350 strips, not 450.
    for (int hidden : {0, 100}) {
        for (int i = 0; i < spin_surface.count; i++) spin_surface.records[i].active = i < hidden ? 0 : 1;
        const int n = 450 - hidden;
        for (const Row& r : rows) {
            surface_colour_mode = r.style;
            Counts c = draw_with_graphics(draw_spun_surface);
            EXPECT_EQ(c.polygons, r.polygons * n) << "style " << r.style;
            EXPECT_EQ(c.strips, r.strips * n) << "style " << r.style;
            EXPECT_EQ(c.loops, r.loops * n) << "style " << r.style;
        }
    }
    // Without graphics nothing is drawn.
    surface_colour_mode = 1;
    // Drawn by a direct call, because draw_with_graphics would switch graphics on.
    counts = Counts{};
    draw_spun_surface();
    EXPECT_EQ(counts.strips, 0);
}

TEST_F(FourDScene, UnlitStylesRestoreTheLightingAndFilledStylesTurnItOn) {
    spin_circle();
    for (int style : {1, 4, 7, 12}) {
        surface_colour_mode = style;
        counts.lighting = 1;
        graphics_enabled = 1;
        draw_spun_surface();
        graphics_enabled = 0;
        EXPECT_EQ(counts.lighting, 1) << style;
    }
    for (int style : {0, 10}) {
        surface_colour_mode = style;
        // Starts unlit, so a final 1 can come only from the drawing itself. draw_with_graphics
        // would have reset the flag to 1 and hidden the difference.
        counts.lighting = 0;
        graphics_enabled = 1;
        draw_spun_surface();
        graphics_enabled = 0;
        EXPECT_EQ(counts.lighting, 1) << style;
    }
}

// Opcodes: 2 a path start (skips 3), 3 skip one, 4 a bead at the next record (skips 2), 5 a bead
// coloured from the next record's first corner at the one after (skips 3), others a rounded corner.
TEST_F(FourDScene, TubePathReadsTheActiveBytesAsOpcodes) {
    spin_circle();
    // Third row traced: the start at 0 skips to 3, opcode 4 puts a bead at record 4 and skips to
    // 5, a corner follows there, opcode 5 at 6 puts a bead at record 8 and skips to 9, and the
    // last byte is a corner. That makes 1 start, 2 beads and 2 corners.
    struct Row {
        std::vector<unsigned char> bytes;
        int starts, beads, corners;
    } rows[] = {
        {{2, 0, 0, 1, 1, 1, 1}, 1, 0, 4},
        {{2, 0, 0, 1, 1, 3, 1}, 1, 0, 3},
        {{2, 0, 0, 4, 0, 1, 5, 0, 0, 1}, 1, 2, 2},
        {{1, 1, 1}, 0, 0, 1},  // no start: the first two records have no corners before them
        {{4}, 0, 0, 0},        // a bead opcode at the end refers past the records
    };
    for (const Row& r : rows) {
        // Shortening the count ends the path at the row's last byte. The rows are far shorter than
        // the 450 records already there, so writing the bytes stays in range.
        spin_surface.count = static_cast<int>(r.bytes.size());
        for (size_t i = 0; i < r.bytes.size(); i++) spin_surface.records[i].active = r.bytes[i];
        for (int style : {8, 18}) {
            surface_colour_mode = style;
            Counts c = draw_with_graphics(draw_spun_surface);
            EXPECT_EQ(c.path_starts, r.starts) << style;
            EXPECT_EQ(c.beads, r.beads) << style;
            EXPECT_EQ(c.corners, r.corners) << style;
        }
    }
    // Style 28 adds the sine curve: one bead and count - 1 cylinders.
    spin_surface.count = 3;
    // Three plain bytes without a start give a single corner, as in the fourth row above, so the
    // bead and the cylinders counted below belong to the sine curve.
    for (int i = 0; i < 3; i++) spin_surface.records[i].active = 1;
    sine_curve_segments = 12;
    surface_colour_mode = 28;
    Counts c = draw_with_graphics(draw_spun_surface);
    EXPECT_EQ(c.beads, 1);
    EXPECT_EQ(c.cylinders, 11);
    EXPECT_EQ(c.corners, 1);
    // Put back by hand, so that no later test finds a curve to draw.
    sine_curve_segments = 0;
}

TEST_F(FourDScene, Draw4dShowsTheFlaggedParts) {
    spin_circle();
    params.p4dsm = 1;
    params.p4dscm = 2;
    // The combined row is the sum of the single ones: 450 + 16 + 4 = 470 strips. The count
    // argument is 2 where a polytope number is passed and 1 elsewhere.
    struct Row {
        const char* letters;
        const char* number;
        int count;
        int strips, loops, cylinders, labels;
    } rows[] = {
        {"s", "", 1, 450, 0, 0, 0},
        {"c", "", 1, 16, 4, 0, 0},   // two cubes of 2 loops and 4 struts, 8 struts along w
        {"a", "", 1, 4, 0, 0, 4},
        {"p", "0", 2, 0, 0, 10, 0},  // the 5-cell
        {"sca", "", 1, 470, 4, 0, 4},
    };
    for (const Row& r : rows) {
        CaptureOutput quiet;
        set_4d_drawing_mode(r.letters, r.number, r.count);
        Counts c = draw_with_graphics(draw_4d);
        EXPECT_EQ(c.strips, r.strips) << r.letters;
        EXPECT_EQ(c.loops, r.loops) << r.letters;
        EXPECT_EQ(c.cylinders, r.cylinders) << r.letters;
        EXPECT_EQ(c.labels, r.labels) << r.letters;
    }
    CaptureOutput quiet;
    // The count takes in the option word: "axes" and four labels make 5.
    set_4d_axes_option("axes", "u", "v", "s", "t", 5);
    set_4d_drawing_mode("a", "", 1);
    Counts c = draw_with_graphics(draw_4d);
    EXPECT_EQ(c.label_texts, (std::vector<std::string>{"u", "v", "s", "t"}));
    // The reset brings back the labels and the surface alone.
    reset_4d_views();
    EXPECT_EQ(drawing_flags_4d, 1);
    EXPECT_STREQ(four_d_axis_label(0), "x");
    EXPECT_STREQ(four_d_axis_label(3), "w");
}

// The flag bits are 1 for the surface, 2 for the cubes, 4 for the axes and 8 for the polytope. So
// "+a" on 1 gives 5, and "~sa" on 1 clears both named bits because one of them is set; repeated on
// 0 it sets both, giving 5.
TEST_F(FourDScene, DrawingModeLettersAddToggleAndSelectThePolytope) {
    CaptureOutput out;
    drawing_flags_4d = 1;
    set_4d_axes_option("display", "+a", "", "", "", 2);
    EXPECT_EQ(drawing_flags_4d, 5);
    drawing_flags_4d = 1;
    set_4d_axes_option("display", "~sa", "", "", "", 2);
    EXPECT_EQ(drawing_flags_4d, 0);
    set_4d_axes_option("display", "~sa", "", "", "", 2);
    EXPECT_EQ(drawing_flags_4d, 5);
    set_4d_axes_option("display", "p", "0", "", "", 3);
    EXPECT_EQ(drawing_flags_4d, 8);
    EXPECT_EQ(polytope_index_4d, 0);
    EXPECT_EQ(out.take(), "");
    // An unknown letter is reported but does not cancel the known ones: "s" still replaces the 8
    // left by "p".
    set_4d_axes_option("display", "sq", "", "", "", 2);
    EXPECT_EQ(drawing_flags_4d, 1);
    EXPECT_NE(out.take().find("Unknown drawing mode `q', choose from (c a s p)."), std::string::npos);
    // Three labels make a count of 4, one too few. The call must change nothing, so the first
    // label is still "x".
    set_4d_axes_option("axes", "a", "b", "c", "", 4);
    EXPECT_NE(out.take().find("Needs four labels."), std::string::npos);
    EXPECT_STREQ(four_d_axis_label(0), "x");
}

// The edge counts of the regular polytopes (and the two duoprisms) become cylinder counts.
TEST_F(FourDScene, PolytopesDrawOneCylinderPerEdge) {
    // Each count is vertices times edges per vertex, halved because an edge has two ends: 120
    // vertices with 12 edges each give 720. Graphics stay off here, as draw_polytope hands out its
    // cylinders without them.
    struct Row {
        int index, vertices, edges;
    } rows[] = {{0, 5, 10}, {1, 16, 32}, {2, 8, 24}, {3, 24, 96}, {4, 600, 1200}, {5, 120, 720}, {6, 9, 18}, {7, 25, 50}};
    for (const Row& r : rows) {
        counts = Counts{};
        draw_polytope(r.index);
        EXPECT_EQ(polytope_vertex_count(), r.vertices) << r.index;
        EXPECT_EQ(counts.cylinders, r.edges) << r.index;
    }
    counts = Counts{};
    // An index just past the table and a negative one draw nothing at all, not even the polytope
    // loaded last in the loop above.
    draw_polytope(8);
    draw_polytope(-1);
    EXPECT_EQ(counts.cylinders, 0);
}

// Points the loader at a temporary folder, so that each test writes its own data under the names
// the loader asks for: index 0 reads 5cell.ascii, 1 reads 8cell.ascii and 2 reads 16cell.ascii.
class PolytopeFiles : public FourDScene {
protected:
    std::string folder_pattern = scratch_base() + "/qx-polytopes-XXXXXX";
    // mkdtemp replaces the X's in place, so this points into the string's own buffer. The string
    // must be declared first, and must not be reassigned while the pointer is in use.
    char* folder = &folder_pattern[0];
    void SetUp() override {
        FourDScene::SetUp();
        ASSERT_NE(mkdtemp(folder), nullptr);
        // Set after the base set-up, which saves the real folder and would otherwise overwrite
        // this one.
        resource_dir = folder;
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so a test that writes a file under another name must
        // add that name here.
        for (const char* n : {"5cell.ascii", "8cell.ascii", "16cell.ascii"})
            std::remove((std::string(folder) + "/" + n).c_str());
        rmdir(folder);
        FourDScene::TearDown();
    }
    void write(const char* name, const char* text) {
        FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "w");
        std::fputs(text, f);
        std::fclose(f);
    }
};

TEST_F(PolytopeFiles, BadIndicesAreReportedAndBecomeVertexZero) {
    // Five vertices, then two edges. The valid vertex numbers are 0 to 4, so the 99 in the second
    // edge is reported and replaced by 0, and the edge is still drawn, from vertex 3 to vertex 0.
    write("5cell.ascii", "5\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n0 2 2 2\n2\n0 1\n3 99\n");
    CaptureOutput out;
    draw_polytope(0);
    EXPECT_NE(out.take().find("bad value of 99 found for b!"), std::string::npos);
    ASSERT_EQ(counts.cylinders, 2);
    // The vertex line "1 0 0 0" is w = 1: the point (0, 0, 0, 1); vertex 3 (0 0 0 1) is z = 1.
    double p[3];
    project_4d_point(p, 0, 0, 1, 0);
    // Entries 2 and 3 are the ends of the second cylinder: vertex 3 and the vertex put in place of
    // 99.
    EXPECT_NEAR(counts.cylinder_ends[2].x, p[0], 1e-12);
    EXPECT_NEAR(counts.cylinder_ends[2].z, p[2], 1e-12);
    project_4d_point(p, 0, 0, 0, 1);
    EXPECT_NEAR(counts.cylinder_ends[3].x, p[0], 1e-12);
    EXPECT_NEAR(counts.cylinder_ends[3].z, p[2], 1e-12);
}

TEST_F(PolytopeFiles, DeclaredCountsAreCheckedAgainstTheLinesRead) {
    // A shortfall in edges does not stop the drawing: of 40 declared, the one that was read is
    // drawn. A negative vertex count is treated as no count, and a huge one is refused by its
    // size.
    struct Row {
        const char* text;
        int edges_drawn;
        const char* message;
    } rows[] = {
        {"4\n1 0 0 0\n0 1 0 0\n", 0, "4 vertices declared, 2 read."},
        {"2\n1 0 0 0\n0 1 0 0\n40\n0 1\n", 1, "40 edges declared, 1 read."},
        {"2\n1 0 0 0\n0 1 0 0\n", 0, "no edge count."},
        {"999999999\n1 0 0 0\n", 0, "vertex count 999999999 too large"},
        {"-3\n", 0, "no vertex count."},
        {"2\n1 0 0 0\n0 1 0 0\n1\n-1 1\n", 1, "bad value of -1 found for a!"},
    };
    for (const Row& r : rows) {
        write("5cell.ascii", r.text);
        // Every row uses index 0, so without this the loader would keep the first row's data and
        // not read the new file.
        forget_polytope_request();
        counts = Counts{};
        CaptureOutput out;
        draw_polytope(0);
        EXPECT_EQ(counts.cylinders, r.edges_drawn) << r.text;
        EXPECT_NE(out.take().find(r.message), std::string::npos) << r.text;
    }
}

TEST_F(PolytopeFiles, AFileIsReadOncePerChangeOfIndex) {
    write("8cell.ascii", "2\n1 0 0 0\n0 1 0 0\n1\n0 1\n");
    CaptureOutput out;
    draw_polytope(1);
    EXPECT_EQ(counts.cylinders, 1);
    // A missing file is reported once; meanwhile the polytope loaded before is drawn.
    draw_polytope(2);
    draw_polytope(2);
    std::string text = out.take();
    size_t first = text.find("can't open file `16cell.ascii'");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("can't open file", first + 1), std::string::npos);
    // The tally has run on since index 1 drew its one edge, so the two calls for index 2 together
    // account for one more cylinder.
    EXPECT_EQ(counts.cylinders, 2);
    // The same index again does not read the changed file.
    write("8cell.ascii", "3\n1 0 0 0\n0 1 0 0\n0 0 1 0\n3\n0 1\n1 2\n2 0\n");
    draw_polytope(1);
    // Drops what the re-reading call drew, so that the 3 comes from one call.
    counts = Counts{};
    draw_polytope(1);
    EXPECT_EQ(counts.cylinders, 3);  // index 2 came between, so 1 was read again
    write("8cell.ascii", "2\n1 0 0 0\n0 1 0 0\n1\n0 1\n");
    counts = Counts{};
    // The file now holds one edge. Three cylinders show that the data in memory was used.
    draw_polytope(1);
    EXPECT_EQ(counts.cylinders, 3);
}

TEST_F(FourDScene, SpactivateShowsAndHidesLatitudeRanges) {
    spin_circle();
    // A latitude maps to record (latitude + 90) / 180 x 450, rounded down, and the upper end is
    // left out: -90 gives 0 and 0 gives 225, which covers records 0 to 224.
    EXPECT_EQ(run_captured("spactivate -90 0 0"), "Deactivating from 0 to 225 of 450 segments.\n");
    EXPECT_EQ(active_records(), 225);
    EXPECT_EQ(run_captured("spactivate -90 0 1"), "Activating from 0 to 225 of 450 segments.\n");
    EXPECT_EQ(active_records(), 450);
    // The third argument hides or shows as before; with a fourth the command prints nothing.
    EXPECT_EQ(run_captured("spactivate 0 90 0 1"), "");
    EXPECT_EQ(active_records(), 225);
    EXPECT_TRUE(spin_surface.records[224].active);
    EXPECT_FALSE(spin_surface.records[225].active);
    // Two arguments always show; the order of start and stop does not matter.
    EXPECT_EQ(run_captured("spactivate 90 45"), "Activating from 337 to 450 of 450 segments.\n");
    // Latitude 45 falls at 337.5, cut to 337, so records 337 to 449 are added: 113 on top of the
    // 225 still shown.
    EXPECT_EQ(active_records(), 225 + 113);
    EXPECT_NE(run_captured("spactivate 10").find("Command needs at least two parameters"), std::string::npos);
    // Drawing counts follow the bytes.
    surface_colour_mode = 2;
    EXPECT_EQ(draw_with_graphics(draw_spun_surface).strips, 338);
    // Latitudes far past the poles are the ends of the surface.
    EXPECT_EQ(run_captured("spactivate -1e12 1e300 0"), "Deactivating from 0 to 450 of 450 segments.\n");
    EXPECT_EQ(active_records(), 0);
    // Turned into record numbers these latitudes would not fit an int, so they have to be limited
    // to the poles first. The larger one is given first to try the swap as well.
    EXPECT_EQ(run_captured("spactivate 1e300 -1e12 1"), "Activating from 0 to 450 of 450 segments.\n");
    EXPECT_EQ(active_records(), 450);
}

TEST_F(FourDScene, SpsliceHidesPolesAndAlternatesRings) {
    spin_circle();
    EXPECT_EQ(run_captured("spslice 1 1 1"), "pole = 1, slice = 1, gap = 1\n");
    for (int i = 0; i < 450; i++) {
        // One ring is hidden at each pole, which leaves 13. The integer division numbers them from
        // 0 and the even ones are shown: 7 rings, or 210 records.
        bool shown = i >= 30 && i < 420 && ((i - 30) / 30) % 2 == 0;
        ASSERT_EQ(spin_surface.records[i].active != 0, shown) << i;
    }
    surface_colour_mode = 1;
    EXPECT_EQ(draw_with_graphics(draw_spun_surface).strips, active_records());
    EXPECT_EQ(run_captured("spslice 1 0 1"), "pole = 1, slice = 0, gap = 1\n *** last two parameters must be non-zero.\n");
    // Pole rings beyond half the surface are clamped: everything hidden, nothing out of range.
    run_captured("spslice 100 1 1");
    // 100 pole rings would be 3000 records from either end, far more than the 450 there are.
    EXPECT_EQ(active_records(), 0);
    run_captured("spslice 7 2 1");  // k = 210 of 450: 30 records between the poles
    // The slice of two rings would take 60 records, but the far pole cuts it off after 30.
    EXPECT_EQ(active_records(), 30);
}

TEST_F(FourDScene, LatitudeBandKeepsTheRecordsBetweenCentreMinusAndPlusRange) {
    spin_circle();
    spin_update_suspended = 1;
    latitude_band_centre = 0;
    latitude_band_range = 45;
    activate_latitude_band();
    // From -45 to 45 the ends fall at 112.5 and 337.5, both rounded down, so records 112 to 336
    // are shown: 225 of them.
    EXPECT_EQ(active_records(), 225);
    EXPECT_FALSE(spin_surface.records[111].active);
    EXPECT_TRUE(spin_surface.records[112].active);
    EXPECT_TRUE(spin_surface.records[336].active);
    EXPECT_FALSE(spin_surface.records[337].active);
    // The band now runs from -90 to 270. The part past the pole is cut off and the whole surface
    // is shown.
    latitude_band_centre = 90;
    latitude_band_range = 180;
    activate_latitude_band();
    EXPECT_EQ(active_records(), 450);
    // 2 lifts the suspension that 1 set above. The fixture does not set this value itself, so the
    // test does.
    spin_update_suspended = 2;
}

TEST_F(FourDScene, CurveColourMapIsLinearBetweenItsEnds) {
    EXPECT_EQ(run_captured("4dcurve -5 5 0 240"),
              "-5.000000 maps to hue of 0.000000\n5.000000 maps to hue of 240.000000\n");
    EXPECT_TRUE(curve_colour_map.on);
    EXPECT_DOUBLE_EQ(curve_hue(-7), 0);
    // Halfway along the range: (0 + 5) / 10 x 240 = 120. Values beyond either end take the hue of
    // that end.
    EXPECT_DOUBLE_EQ(curve_hue(0), 120);
    EXPECT_DOUBLE_EQ(curve_hue(9), 240);
    // Equal ends would mean a division by zero, so the command refuses them and the earlier map
    // stays in force, as the next check shows.
    EXPECT_EQ(run_captured("4dcurve 1 1 0 240"), " *** range must be non-zero.\n");
    EXPECT_DOUBLE_EQ(curve_hue(0), 120);
    EXPECT_EQ(run_captured("4dcurve"), "curve colour mode set to default.\n");
    EXPECT_FALSE(curve_colour_map.on);
}

// The older PostScript method's patches: one per active record, corners P0, P3, P2, P1, the normal
// unit((P3 - P0) x (P1 - P0)) turned towards the viewer.
TEST_F(FourDScene, PostScriptPatchesFaceTheViewer) {
    spin_circle();
    // Hides every third record, 150 in all, which leaves 300 patches.
    for (int i = 0; i < 450; i += 3) spin_surface.records[i].active = 0;
    PsProjection saved_projection = ps_projection;
    ps_projection.collecting = false;
    // Two nearly opposite directions: a normal with a fixed sign would fail the dot product check
    // for one of them.
    for (double dz : {1.0, -1.0}) {
        ps_projection.D = Vec3{0.3, 0.2, dz};
        ps_projection.patch_counter = 0;
        emit_spun_surface_postscript();
        EXPECT_EQ(ps_projection.patch_counter, 300);
        // Record 449 is not a multiple of 3, so it is still active and the last one emitted. The
        // shared face arrays therefore hold its corners, with P3 at index 1 and P1 at index 3.
        const SpinSegment4ds& last = spin_surface.records[449];
        EXPECT_EQ(face_vertices[1].x, last.projected[3][0]);
        EXPECT_EQ(face_vertices[3].z, last.projected[1][2]);
        const Vec3& n = face_normals[0];
        EXPECT_GE(n.x * 0.3 + n.y * 0.2 + n.z * dz, 0.0);
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-9);
    }
    ps_projection = saved_projection;
}

// sort -n by the leading number, ties in file order, then awk's print $2, $3, $4, $5, "  P".
TEST(WireFrameSort, OrdersByTheLeadingNumberAndKeepsFieldsTwoToFive) {
    // The key 10 must come after 2.5, which a sort by text would get wrong. The two lines with
    // -1.25 test the order of ties, and the runs of blanks must shrink to single ones.
    const char* in_text =
        "2.5   1 2   3 4\n"
        "-1.25   5 6   7 8\n"
        "0.000000   9 10   11 12\n"
        "-1.25   13 14   15 16\n"
        "10   17 18   19 20\n";
    FILE* in = std::tmpfile();
    std::fputs(in_text, in);
    // The stream was just written, so it has to go back to its start before it can be read.
    std::rewind(in);
    FILE* out = std::tmpfile();
    sort_wire_frame_lines(in, out);
    // The sort leaves both streams open, with the output positioned at its end.
    std::rewind(out);
    std::string got;
    char line[200];
    while (std::fgets(line, sizeof line, out)) got += line;
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(got, "5 6 7 8   P\n13 14 15 16   P\n9 10 11 12   P\n1 2 3 4   P\n17 18 19 20   P\n");
}

// The frame's lines cut short in the scratch folder (its disc full) make no page: the old one is
// kept and the user told, where a page of part of the frame was said to be written.
TEST(WireFrameFile, ACutLineFileLeavesTheOldPage) {
    ScratchFolder folder("wire");
    ASSERT_FALSE(folder.path().empty());
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The page is written to the current folder under a fixed name, so the test moves into its own
    // folder and has to move back before it ends.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    const std::string old_page = "old page\n";
    FILE* page = std::fopen("spun-knot.ps", "w");
    std::fputs(old_page.c_str(), page);
    std::fclose(page);
    ASSERT_EQ(open_spun_postscript_lines(), 1);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write fails with an error instead, much as on a full disc.
    auto* saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, c[3] = {7, 8, 9};
    for (int i = 0; i < 200; i++) write_spun_postscript_record(a, b, c);
    // Lifted before the finish, so that a new page could be written in full. The old page survives
    // only if the earlier failure of the line file is noticed.
    setrlimit(RLIMIT_FSIZE, &saved);
    CaptureOutput out;
    finish_spun_postscript();
    std::signal(SIGXFSZ, saved_handler);
    const std::string said = out.take();
    char line[64] = "";
    page = std::fopen("spun-knot.ps", "r");
    // Kept in a variable because the file is opened by its relative name, before the test moves
    // back; the checks come after.
    const bool read = page && std::fgets(line, sizeof line, page);
    if (page) std::fclose(page);
    EXPECT_EQ(chdir(here), 0);
    EXPECT_NE(said.find("couldn't write the scratch file"), std::string::npos) << said;
    EXPECT_EQ(said.find("Data written"), std::string::npos) << said;
    EXPECT_TRUE(read);
    EXPECT_EQ(std::string(line), old_page);
}

}  // namespace
