// The knot draw through the draw hooks, headless: what each drawing-mode mask emits on a fixed knot
// (counted by a recording method), the pairing of every begin with its end, the geometry of
// cylinders and tubes, the display functions, the twist fix, the glyph tables and the camera's
// numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "export/dxf_output.h"
#include "model/knot_arrays.h"
#include "render/colour/component_style.h"
#include "render/colour/hue_colours.h"
#include "render/tubes/cones.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/writer_methods.h"
#include "render/scene/draw_knot.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/overlays/glyphs.h"
#include "render/scene/knot_geometry.h"
#include "render/scene/scene_passes.h"
#include "render/tubes/smooth_tubes.h"
#include "tests/unit/knot_test_support.h"
#include "ui/camera/camera.h"

namespace {

// A recording drawing method: counts every primitive, checks that each vertex lies between a begin
// and the matching end, and keeps the corners of every quad.
struct Recorder {
    enum Kind { NONE, POLYGON, QUADS, STRIP, LOOP };
    int begins[5] = {}, ends[5] = {};
    int vertices = 0, normals = 0;
    int outside = 0, mismatched = 0, unnormalled = 0;
    Kind open = NONE;
    bool normal_pending = false;
    std::vector<Vec3> current;
    std::vector<std::vector<Vec3>> quads;
};
Recorder rec;

void begin(Recorder::Kind k) {
    if (rec.open != Recorder::NONE) rec.mismatched++;
    rec.open = k;
    rec.begins[k]++;
    rec.current.clear();
}
void end(Recorder::Kind k) {
    if (rec.open != k) rec.mismatched++;
    if (k == Recorder::QUADS) rec.quads.push_back(rec.current);
    rec.open = Recorder::NONE;
    rec.ends[k]++;
}
void on_vertex(const double p[3]) {
    rec.vertices++;
    if (rec.open == Recorder::NONE) rec.outside++;
    if (rec.open == Recorder::QUADS && !rec.normal_pending) rec.unnormalled++;
    rec.normal_pending = false;
    rec.current.push_back({p[0], p[1], p[2]});
}
void on_normal(const double*) {
    rec.normals++;
    rec.normal_pending = true;
}

const DrawHooks kRecording = {
    on_normal,
    on_vertex,
    [] { begin(Recorder::POLYGON); },
    [] { end(Recorder::POLYGON); },
    [] { begin(Recorder::QUADS); },
    [] { end(Recorder::QUADS); },
    [] { begin(Recorder::STRIP); },
    [] { end(Recorder::STRIP); },
    [] { begin(Recorder::LOOP); },
    [] { end(Recorder::LOOP); },
};

// A closed square of 4 beads and an open chain of 3.
void build_fixture_knot() {
    build_test_knot({{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true},
                     {{{0, 0, 5}, {1, 0, 5}, {2, 1, 5}}, false}});
}

struct ViewDrawTest : ::testing::Test {
    Parameters saved_params;
    int saved_mode = 0, saved_graphics = 0;
    void SetUp() override {
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        saved_params = params;
        saved_mode = knot_drawing_mode;
        set_default_parameters();
        init_default_draw_hooks();
        set_draw_method("nothing");
        build_fixture_knot();
        head_enabled = 0;
        head_count = 0;
        capture_output = 1;
        captured_output.clear();
        record();
    }
    void TearDown() override {
        capture_output = 0;
        captured_output.clear();
        set_draw_method("nothing");
        knot_drawing_mode = saved_mode;
        head_enabled = 0;
        params = saved_params;
        graphics_enabled = saved_graphics;
    }
    static void record() {
        rec = Recorder();
        draw_hooks = kRecording;
    }
    static int quads() { return rec.ends[Recorder::QUADS]; }
};

struct MaskCase {
    unsigned mask;
    int anchor;
    int quads, strips;
    const char* what;
};

// Closed 4 beads as a smooth tube: 12 x 3 x 4 = 144 faces; the open chain of 3: the start and end
// sections (2 path points each) and one inner corner (3 points), 7 points, 5 bands, 60 faces.
// Cylinders: 4 + 2 segments of 12 faces.
const MaskCase kMaskCases[] = {
    {0x0, 0, 0, 0, "nothing"},
    {0x1, 0, 204, 0, "smooth tubes"},
    {0x801, 0, 204, 0, "the 4-D bit is reached only without smooth tubes"},
    {0x2, 0, 72, 0, "straight cylinders"},
    {0x4, 0, 72, 0, "mitred cylinders"},
    {0x6, 0, 72, 0, "both cylinder bits draw straight cylinders"},
    {0x3, 0, 276, 0, "tubes and cylinders"},
    {0x200, 0, 252, 0, "curvature-frame tubes"},
    {0x10, 0, 0, 0, "beads are display lists, not hooked"},
    {0x102, 0, 72, 0, "no glyph row beside cylinders"},
    {0x40000000, 0, 48, 0, "the shadow of component 0"},
    {0x4000, 1, 0, 7, "one anchor line per bead"},
    {0x4000, 0, 0, 0, "anchors only with the anchor parameter"},
    {0x40, 0, 0, 0, "force arrows need graphics"},
};

}  // namespace

TEST_F(ViewDrawTest, EachMaskEmitsItsPrimitivesThroughTheHooks) {
    for (const MaskCase& c : kMaskCases) {
        record();
        knot_drawing_mode = static_cast<int>(c.mask);
        params.anchor = c.anchor;
        draw_knot();
        EXPECT_EQ(quads(), c.quads) << c.what;
        EXPECT_EQ(rec.ends[Recorder::STRIP], c.strips) << c.what;
        EXPECT_EQ(rec.mismatched, 0) << c.what;
        EXPECT_EQ(rec.outside, 0) << c.what;
        EXPECT_EQ(rec.unnormalled, 0) << c.what;
        for (int k = 0; k < 5; k++) EXPECT_EQ(rec.begins[k], rec.ends[k]) << c.what << " kind " << k;
        EXPECT_EQ(rec.vertices, 4 * c.quads + 2 * c.strips) << c.what;
    }
}

// A cylinder used to start its faces straight in GL and end them through the hook, so a writer saw
// ends without beginnings. Every face now begins and ends through the same table.
TEST_F(ViewDrawTest, CylinderFacesBeginAndEndThroughTheSameTable) {
    Vec3 a = {0, 0, 0}, b = {0, 0, 3};
    draw_cylinder_segment(0.5, &a, &b);
    EXPECT_EQ(rec.begins[Recorder::QUADS], 12);
    EXPECT_EQ(rec.ends[Recorder::QUADS], 12);
    EXPECT_EQ(rec.mismatched, 0);
    for (const auto& q : rec.quads) {
        ASSERT_EQ(q.size(), 4u);
        for (const Vec3& v : q) EXPECT_NEAR(std::hypot(v.x, v.y), 0.5, 1e-12);
    }
}

TEST_F(ViewDrawTest, CoincidentEndsDrawNoCylinder) {
    Vec3 a = {1, 2, 3};
    draw_cylinder_segment(0.5, &a, &a);
    build_test_knot({{{{1, 1, 1}}, true}});
    knot_drawing_mode = 2;
    draw_knot();
    EXPECT_EQ(quads(), 0);
}

// On a straight run the mitre planes are perpendicular to the path: the mitred cylinder is the
// straight one (a straight joint has no bisector, and its corners used to come out as NaN).
TEST_F(ViewDrawTest, MitredCylinderOnAStraightRunIsStraight) {
    Vec3 p[4] = {{0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    draw_bevelled_cylinder(&p[0], &p[1], &p[2], &p[3], 0.4);
    ASSERT_EQ(quads(), 12);
    for (const auto& q : rec.quads)
        for (const Vec3& v : q) {
            EXPECT_NEAR(std::hypot(v.x, v.y), 0.4, 1e-12);
            EXPECT_TRUE(v.z == 0.0 || v.z == 1.0) << v.z;
        }
}

// At a right-angle corner both cylinders end on the common mitre plane x = z (for the corner at the
// origin between -x and +z), so they meet without a gap.
TEST_F(ViewDrawTest, MitredCylindersMeetOnTheirCommonPlane) {
    Vec3 p[5] = {{-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    draw_bevelled_cylinder(&p[0], &p[1], &p[2], &p[3], 0.3);
    draw_bevelled_cylinder(&p[1], &p[2], &p[3], &p[4], 0.3);
    ASSERT_EQ(quads(), 24);
    std::vector<Vec3> first_end, second_start;
    for (int f = 0; f < 12; f++) {
        first_end.push_back(rec.quads[f][0]);
        second_start.push_back(rec.quads[12 + f][3]);
    }
    for (const Vec3& v : first_end) EXPECT_NEAR(v.x, -v.z, 1e-9);
    for (const Vec3& v : second_start) EXPECT_NEAR(v.x, -v.z, 1e-9);
    // Every corner of one end is a corner of the other.
    for (const Vec3& v : first_end) {
        bool found = false;
        for (const Vec3& w : second_start) found = found || distance_squared(&v, &w) < 1e-18;
        EXPECT_TRUE(found) << v.x << " " << v.y << " " << v.z;
    }
}

TEST_F(ViewDrawTest, HiddenComponentsAndProgressiveDrawing) {
    knot.component_table[1].attributes |= kComponentHidden;
    knot_drawing_mode = 2;
    draw_knot();
    EXPECT_EQ(quads(), 48);
    knot.component_table[1].attributes &= ~kComponentHidden;

    // head_count 0: a closed tube shows one corner and no closing; an open one keeps its end section.
    head_enabled = 1;
    head_count = 0;
    record();
    knot_drawing_mode = 1;
    draw_knot();
    EXPECT_EQ(quads(), 12 + 24);
    record();
    knot_drawing_mode = 2;
    draw_knot();
    EXPECT_EQ(quads(), 24);
}

TEST_F(ViewDrawTest, SmoothTubeFaceCountsFollowTheSegmentCounts) {
    struct { int nseg, ncur, faces; } cases[] = {{12, 3, 144}, {6, 2, 48}, {8, 5, 160}};
    build_test_knot({{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true}});
    knot_drawing_mode = 1;
    for (const auto& c : cases) {
        record();
        params.nsegments = c.nseg;
        params.ncurve = c.ncur;
        draw_knot();
        EXPECT_EQ(quads(), c.faces) << c.nseg << " x " << c.ncur;
        EXPECT_EQ(params.par_Npoly, c.faces);
    }
}

// Every ring lies at the tube radius around its path point, and with twist 0 the closing twist
// that the closing measures is +-best twist.
TEST_F(ViewDrawTest, ClosingMeasuresTheTwist) {
    build_test_knot({{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 1}}, true}});
    knot_drawing_mode = 1;
    params.twist = 0;
    draw_knot();
    EXPECT_EQ(quads(), 144);
    EXPECT_GE(params.best_twist, 0);
    EXPECT_DOUBLE_EQ(std::fabs(params.test_twist), params.best_twist);
    for (const auto& q : rec.quads)
        for (const Vec3& v : q) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

// A closed component of one bead has only coincident path points: it builds no ring, and closing
// it must not join the previous component's rings.
TEST_F(ViewDrawTest, APathOfCoincidentPointsEmitsNoFaces) {
    build_test_knot({{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, true}, {{{5, 5, 5}}, true}});
    knot_drawing_mode = 1;
    draw_knot();
    EXPECT_EQ(quads(), 12 * 3 * 3);
}

TEST_F(ViewDrawTest, SegmentCountsAreClampedAndWrittenBack) {
    struct { int nseg, ncur, want_nseg, want_ncur; bool warns; } cases[] = {
        {0, 0, 2, 1, false}, {1, 1, 2, 1, false}, {12, 3, 12, 3, false}, {41, 3, 40, 3, false}, {12, 61, 12, 60, true}};
    for (const auto& c : cases) {
        captured_output.clear();
        params.nsegments = c.nseg;
        params.ncurve = c.ncur;
        update_thing_for_ncur_nseg();
        EXPECT_EQ(params.nsegments, c.want_nseg) << c.nseg;
        EXPECT_EQ(params.ncurve, c.want_ncur) << c.ncur;
        EXPECT_EQ(captured_output.find("Absurdly large value (61) of ncur found, setting ncur to 60.") != std::string::npos,
                  c.warns);
    }
    params.nsegments = 12;
    params.ncurve = 3;
    update_thing_for_ncur_nseg();
}

TEST_F(ViewDrawTest, DrawingWithoutBeadsLeavesTheRedrawPending) {
    build_test_knot({});
    params.dirty = 1;
    knot_drawing_mode = 1;
    draw_knot();
    EXPECT_EQ(params.dirty, 1);
    build_fixture_knot();
    draw_knot();
    EXPECT_EQ(params.dirty, 0);
    EXPECT_EQ(params.locdirty, 0);
}

TEST_F(ViewDrawTest, ConesNeedGraphics) {
    Vec3 p = {0, 0, 0}, a = {0, 0, 1};
    draw_cone_segment(&p, &a, 1, 7, 22, 42, 12);
    EXPECT_EQ(rec.vertices, 0);
}

TEST_F(ViewDrawTest, SymmetryAndFlattenRepeatTheDraw) {
    knot_drawing_mode = 2;
    struct { int order, mirror, draws; } cases[] = {{1, 1, 2}, {1, 0, 1}, {1, 3, 1}, {3, 2, 6}, {0, 1, 0}};
    for (const auto& c : cases) {
        record();
        symmetry_order = c.order;
        symmetry_mirror = c.mirror;
        draw_knot_symmetry();
        EXPECT_EQ(quads(), 72 * c.draws) << c.order << " " << c.mirror;
    }
    record();
    draw_knot_flatten();
    EXPECT_EQ(quads(), 72);
    symmetry_order = 1;
    symmetry_mirror = 0;
}

TEST_F(ViewDrawTest, DisplayModesChooseTheSceneFunction) {
    struct { int mode; void (*display)(); void (*scene)(); } cases[] = {
        {0, draw_view_window, draw_knot},
        {2, draw_view_window, draw_knot_symmetry},
        {3, draw_view_window, draw_knot_by_component},
        {4, draw_view_window, draw_knot_flatten},
        {1, draw_everything_glowing, draw_knot_flatten},  // glowing leaves the scene as it was
        {7, draw_view_window, draw_knot_flatten},
    };
    for (const auto& c : cases) {
        display_mode = c.mode;
        reset_default_display_func();
        EXPECT_EQ(display_function, c.display) << c.mode;
        EXPECT_EQ(scene_function, c.scene) << c.mode;
    }
    display_mode = 0;
    reset_default_display_func();
}

TEST_F(ViewDrawTest, FrameWithoutGraphicsFeedsOnlyTheHooks) {
    knot_drawing_mode = 2;
    draw_view_window();
    EXPECT_EQ(quads(), 72);
    record();
    params.Drawing = 0;
    draw_view_window();
    EXPECT_EQ(quads(), 0);
}

// Each drawer of the upper layers that joined the knot draw is called in its place in the frame,
// and once it has left the frame draws the knot's own faces alone, unchanged.
static std::string scene_log;

namespace {
void log_particles() { scene_log += "particles "; }
void log_delaunay() { scene_log += "delaunay "; }
void log_field() { scene_log += "field "; }
void log_wave() { scene_log += "wave "; }
void log_brushes() { scene_log += "brushes "; }
void log_angles() { scene_log += "angles "; }
void log_frame() { scene_log += "procomp "; }
void log_component(int phase, int component) {
    scene_log += "c" + std::to_string(phase) + "," + std::to_string(component) + " ";
}
struct Listener {
    Subscribers<>& list;
    void (*draw)();
};
}  // namespace

TEST_F(ViewDrawTest, JoinedDrawersRunInTheirPlacesAndLeaveNothingBehind) {
    const Listener listeners[] = {
        {knot_draw_events.after_decorations, log_particles}, {knot_mode_pass(0x20000000), log_delaunay},
        {knot_mode_pass(0x80000), log_field},               {knot_mode_pass(0x100000), log_wave},
        {knot_mode_pass(0x10000), log_brushes},             {knot_mode_pass(0x4000000), log_angles},
        {view_frame_beginning, log_frame},
    };
    struct Row {
        unsigned mode;
        const char* log;  // of a headless frame: the frame's beginning, then the knot draw's passes
    } rows[] = {
        {0x2, "procomp particles "},
        {0x1, "procomp c0,-1 c1,0 c1,1 particles "},
        {0x20000000, "procomp delaunay particles "},
        {0x10000 | 0x4000000, "procomp brushes angles particles "},
        {0x80000 | 0x100000, "procomp field wave particles "},
    };
    for (const Row& r : rows) {
        for (const Listener& l : listeners) l.list.join(l.draw);
        knot_draw_events.component.join(log_component);
        knot_drawing_mode = static_cast<int>(r.mode);
        scene_log.clear();
        record();
        draw_view_window();
        EXPECT_EQ(scene_log, r.log) << std::hex << r.mode;
        int joined_quads = quads();
        for (const Listener& l : listeners) l.list.leave(l.draw);
        knot_draw_events.component.leave(log_component);
        scene_log.clear();
        record();
        draw_view_window();
        EXPECT_EQ(scene_log, "") << std::hex << r.mode;
        EXPECT_EQ(quads(), joined_quads) << std::hex << r.mode;
    }
}

// A pass of the table takes the drawers that join it by name, in the order they joined; a name the
// table does not hold is refused.
TEST_F(ViewDrawTest, ScenePassesTakeDrawersByName) {
    auto first = [] { scene_log += "1"; };
    auto second = [] { scene_log += "2"; };
    EXPECT_FALSE(join_scene_pass("no such pass", first));
    ASSERT_TRUE(join_scene_pass("scenery", first));
    ASSERT_TRUE(join_scene_pass("scenery", second));
    scene_log.clear();
    draw_scene_pass("scenery");
    EXPECT_EQ(scene_log, "12");
    leave_scene_pass("scenery", first);
    leave_scene_pass("scenery", second);
    scene_log.clear();
    draw_scene_pass("scenery");
    EXPECT_EQ(scene_log, "");
}

// The exporters' face writers reach the method table through the writers' table (the DXF pair
// wired at start-up); an empty entry is a method that writes nothing.
static int written_faces = 0;

TEST_F(ViewDrawTest, ExportersFaceWritersAreWriterMethods) {
    WriterMethodHooks saved = writer_method_hooks;
    writer_method_hooks.obj_faces_broken = [] { written_faces++; };
    writer_methods_enabled = 0;
    EXPECT_EQ(set_draw_method("bwavefront-2"), 0);
    writer_methods_enabled = 1;
    ASSERT_EQ(set_draw_method("bwavefront-2"), 1);
    EXPECT_EQ(writer_method_active, 1);
    EXPECT_EQ(broken_method_active, 1);
    written_faces = 0;
    knot_drawing_mode = 2;
    draw_knot();
    EXPECT_EQ(written_faces, 72);  // one per cylinder face, as the screen draws them
    writer_method_hooks.obj_faces_broken = nullptr;
    ASSERT_EQ(set_draw_method("bwavefront-2"), 1);
    draw_knot();
    EXPECT_EQ(written_faces, 72);
    writer_method_hooks = saved;
    // The DXF writer wired at start-up is the one "3dface" selects.
    ASSERT_EQ(set_draw_method("3dface"), 1);
    EXPECT_EQ(broken_method_active, 0);
    EXPECT_EQ(draw_hooks.end_quads, &write_dxf_3dface);
}

TEST_F(ViewDrawTest, AffineCorrectionMapsTheParallelogramOntoTheSquare) {
    affine_origin = affine_u = affine_v = Vec3{0, 0, 0};
    setAffineCorrection(1);
    EXPECT_NE(captured_output.find("can't do it"), std::string::npos);
    captured_output.clear();
    setAffineCorrection(0);
    EXPECT_NE(captured_output.find("expecting a knot with 4 beads"), std::string::npos);
    build_test_knot({{{{1, 1, 3}, {5, 2, 3}, {9, 9, 9}, {2, 4, 3}}, true}});
    setAffineCorrection(0);
    setAffineCorrection(1);
    const Vec3* p = knot.bead_positions;
    const double want[4][2] = {{-10, -10}, {10, -10}, {0, 0}, {-10, 10}};
    for (int i : {0, 1, 3}) {
        EXPECT_NEAR(p[i].x, want[i][0], 1e-12) << i;
        EXPECT_NEAR(p[i].y, want[i][1], 1e-12) << i;
        EXPECT_EQ(p[i].z, 0.0);
    }
}

TEST_F(ViewDrawTest, TwistFixGivesEachClosedComponentItsClosingTwist) {
    build_test_knot({{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 1}}, true},
                     {{{0, 0, 5}, {1, 0, 5}, {2, 1, 6}, {0, 2, 5}}, true},
                     {{{0, 0, 9}, {1, 0, 9}}, false}});
    knot_drawing_mode = 2;
    params.scmode = 2;
    knot.component_table[2].twist = 7;
    fix_component_twists(1, 0.0);
    // Each closed component alone: the closing twist its own smooth tube measures.
    std::vector<double> twists;
    for (int i = 0; i < 2; i++) twists.push_back(knot.component_table[i].twist);
    EXPECT_EQ(knot.component_table[2].twist, 7);
    EXPECT_EQ(params.itw, 1);
    EXPECT_EQ(knot_drawing_mode, 2);
    EXPECT_EQ(params.scmode, 2);
    EXPECT_EQ(first_tube_component, 0);
    EXPECT_EQ(last_tube_component, 1000000000);
    EXPECT_STREQ(current_draw_method(), "nothing");
    for (int i = 0; i < 2; i++) {
        record();
        knot_drawing_mode = 1;
        params.twist = 0;
        params.itw = 0;
        first_tube_component = last_tube_component = i;
        draw_knot();
        EXPECT_DOUBLE_EQ(twists[i], params.test_twist) << i;
    }
    first_tube_component = 0;
    last_tube_component = 1000000000;
}

TEST_F(ViewDrawTest, DrawMethodsMatchByPrefixAndWritersNeedPermission) {
    EXPECT_EQ(set_draw_method("n"), 1);
    EXPECT_EQ(draw_hooks.vertex, default_draw_hooks.vertex);
    EXPECT_EQ(draw_hooks.begin_quads, default_draw_hooks.begin_quads);
    EXPECT_EQ(set_draw_method("no"), 1);
    EXPECT_STREQ(current_draw_method(), "no");
    writer_methods_enabled = 0;
    EXPECT_EQ(set_draw_method("3dface"), 0);
    EXPECT_STREQ(current_draw_method(), "no");
    writer_methods_enabled = 1;
    EXPECT_EQ(set_draw_method("broken-3"), 1);
    EXPECT_EQ(broken_method_active, 1);
    EXPECT_EQ(set_draw_method("nothing"), 1);
    EXPECT_EQ(broken_method_active, 0);
}

TEST_F(ViewDrawTest, HueColoursFollowTheComponentIndex) {
    params.hstart = 0;
    params.hincr = 120;
    params.saturation = 1;
    params.value = 1;
    set_component_hue_colours(1);
    EXPECT_NEAR(knot.component_table[0].red, 1, 1e-5);
    EXPECT_NEAR(knot.component_table[0].green, 0, 1e-5);
    EXPECT_NEAR(knot.component_table[1].green, 1, 1e-5);
    EXPECT_NEAR(knot.component_table[1].red, 0, 1e-5);
    // Cylinders in their own colour mode keep the components' colours.
    knot.component_table[0].red = 0.25;
    knot_drawing_mode = 2;
    params.ccmode = 1;
    set_component_hue_colours(0);
    EXPECT_EQ(knot.component_table[0].red, 0.25);
}

// ---- Glyphs ----

TEST(Glyphs, TablesAreUnitSolidsWithOutwardFaces) {
    struct { GlyphShape shape; int vertices, faces, size; } cases[] = {
        {GLYPH_TETRAHEDRON, 4, 4, 3}, {GLYPH_CUBE, 8, 6, 4},         {GLYPH_OCTAHEDRON, 6, 8, 3},
        {GLYPH_DODECAHEDRON, 20, 12, 5}, {GLYPH_ICOSAHEDRON, 12, 20, 3}, {GLYPH_GEODESIC, 42, 80, 3}};
    for (const auto& c : cases) {
        const GlyphTable& t = glyph_table(c.shape);
        ASSERT_EQ(t.vertex_count, c.vertices) << c.shape;
        ASSERT_EQ(t.face_count, c.faces) << c.shape;
        ASSERT_EQ(t.face_size, c.size) << c.shape;
        for (int i = 0; i < t.vertex_count; i++) EXPECT_NEAR(vector_length(&t.vertices[i]), 1.0, 1e-6) << c.shape;
        for (int f = 0; f < t.face_count; f++) {
            const Vec3& n = t.normals[f];
            EXPECT_NEAR(vector_length(&n), 1.0, 1e-6) << c.shape;
            const int* idx = &t.faces[f * t.face_size];
            // Counter-clockwise seen from outside: the corners turn about the outward normal.
            for (int i = 0; i < t.face_size; i++) {
                const Vec3 &a = t.vertices[idx[i]], &b = t.vertices[idx[(i + 1) % t.face_size]],
                           &d = t.vertices[idx[(i + 2) % t.face_size]];
                Vec3 ab, bd, x;
                subtract_vectors(&ab, &b, &a);
                subtract_vectors(&bd, &d, &b);
                cross_product(&x, &ab, &bd);
                EXPECT_GT(dot_product(&x, &n), 0) << c.shape << " face " << f;
                // Flat: every corner at the same height along the normal.
                EXPECT_NEAR(dot_product(&a, &n), dot_product(&t.vertices[idx[0]], &n), 1e-5) << c.shape;
            }
            EXPECT_GT(dot_product(&t.vertices[idx[0]], &n), 0) << c.shape;
        }
    }
    // The dodecahedron has a face centred on +z, its corners at z = 0.794654.
    const GlyphTable& d = glyph_table(GLYPH_DODECAHEDRON);
    int top = 0;
    for (int i = 0; i < d.vertex_count; i++) top += std::fabs(d.vertices[i].z - 0.794654) < 1e-6;
    EXPECT_EQ(top, 5);
}

// ---- Camera numbers ----

TEST(CameraNumbers, OrthographicHalfExtents) {
    struct { double x, y, z; int count, w, h; double want[3]; } cases[] = {
        {0, 0, 0, 0, 800, 400, {8, 4, 22}},
        {5, 0, 0, 1, 800, 400, {10, 5, 22}},
        {3, 2, 0, 2, 800, 400, {3, 2, 22}},
        {3, 2, 9, 3, 800, 400, {3, 2, 9}},
        {0, 0, 0, 0, 500, 500, {4, 4, 22}},
    };
    for (const auto& c : cases) {
        double e[3];
        ortho_half_extents(e, c.x, c.y, c.z, c.count, c.w, c.h);
        for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(e[i], c.want[i]) << c.count << " " << i;
    }
}

TEST(CameraNumbers, CoupledSlidersKeepFieldOfViewTimesDistance) {
    Parameters saved = params;
    int saved_graphics = graphics_enabled;
    graphics_enabled = 0;
    set_default_parameters();
    struct { int coupling; double saved_fov, saved_dist, fov, want_dist; } fov_cases[] = {
        {2, 60, 8, 30, 16}, {2, 60, 60, 30, 102.2}, {1, 60, 8, 30, 8}, {2, 60, 8, 75, 7}};
    for (const auto& c : fov_cases) {
        fov_distance_coupling = c.coupling;
        saved_fov = c.saved_fov;
        saved_distance = c.saved_dist;
        params.v_dist = c.saved_dist;
        params.fov = c.fov;
        set_viewing_transform_fovy();
        EXPECT_DOUBLE_EQ(params.v_dist, c.want_dist) << c.fov;
        EXPECT_DOUBLE_EQ(saved_distance, c.want_dist);
        EXPECT_DOUBLE_EQ(saved_fov, c.fov);
    }
    fov_distance_coupling = 2;
    saved_fov = 60;
    saved_distance = 8;
    params.v_dist = 16;
    set_viewing_transform_distance();
    EXPECT_DOUBLE_EQ(params.fov, 30);
    fov_distance_coupling = 1;
    params = saved;
    graphics_enabled = saved_graphics;
}

TEST(CameraNumbers, LookAtKeepsTheEyeHeightAsTheViewingDistance) {
    Parameters saved = params;
    int saved_graphics = graphics_enabled;
    graphics_enabled = 0;
    capture_output = 1;
    captured_output.clear();
    Vec3 eye = {1, 2, 3}, centre = {1, 2, 3};
    params.v_dist = 8;
    set_look_at(1, &eye, &centre);
    EXPECT_NE(captured_output.find("View point and eye point can't coincide."), std::string::npos);
    EXPECT_EQ(params.v_dist, 8);
    centre = {0, 0, 0};
    set_look_at(1, &eye, &centre);
    EXPECT_EQ(params.v_dist, 3);
    EXPECT_EQ(matrices_stale, 1);
    capture_output = 0;
    captured_output.clear();
    params = saved;
    graphics_enabled = saved_graphics;
}
