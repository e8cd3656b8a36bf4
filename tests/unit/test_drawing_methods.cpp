// The drawing methods and their face hooks, headless: a spy table stands in for the screen
// functions, so what each method sends on (faces, normals, colours) is counted and checked; the
// breakup transforms, self-emission and the radius machine are checked against their formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/tubes/radius_machine.h"
#include "render/tubes/smooth_tubes.h"
#include "render/scene/writer_methods.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

// The spy: counts every call of the screen functions and keeps each face's corners and normals.
struct Spy {
    int begin_quads = 0, end_quads = 0, begin_polygon = 0, end_polygon = 0, loops = 0, loop_ends = 0;
    int vertices = 0, normals = 0;
    std::vector<Vec3> corners, face_normals_seen;
};
Spy spy;

const DrawHooks kSpy = {
    [](const double* n) {
        spy.normals++;
        spy.face_normals_seen.push_back({n[0], n[1], n[2]});
    },
    [](const double* p) {
        spy.vertices++;
        spy.corners.push_back({p[0], p[1], p[2]});
    },
    [] { spy.begin_polygon++; },
    [] { spy.end_polygon++; },
    [] { spy.begin_quads++; },
    [] { spy.end_quads++; },
    [] {},
    [] {},
    [] { spy.loops++; },
    [] { spy.loop_ends++; },
};

// n beads on a circle of radius r in the xy plane.
TestComponent circle(int n, double r) {
    TestComponent c{{}, true};
    for (int k = 0; k < n; k++) c.points.push_back({r * std::cos(2 * M_PI * k / n), r * std::sin(2 * M_PI * k / n), 0});
    return c;
}

struct DrawingMethodsTest : ::testing::Test {
    Parameters saved_params;
    int saved_mode = 0, saved_graphics = 0;
    DrawHooks saved_defaults;
    void SetUp() override {
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        saved_params = params;
        saved_mode = knot_drawing_mode;
        saved_defaults = default_draw_hooks;
        if (!command_exists("draw")) register_all_commands();
        set_default_parameters();
        default_draw_hooks = kSpy;
        build_test_knot({circle(8, 3.0)});
        params.nsegments = 6;
        params.ncurve = 2;
        knot_drawing_mode = 1;  // smooth tubes only
        spy = Spy();
    }
    void TearDown() override {
        default_draw_hooks = saved_defaults;
        set_draw_method("nothing");
        set_break_up_function(1);
        clear_radius_program();
        free_bead_colours();
        knot_drawing_mode = saved_mode;
        params = saved_params;
        graphics_enabled = saved_graphics;
    }
    static int faces_of_tube() { return params.nsegments * params.ncurve * knot.bead_count; }
};

// ---- The method table ----

// Prefixes match the first name in table order; writer names are skipped while writers are off.
TEST_F(DrawingMethodsTest, NamesMatchByPrefixInTableOrder) {
    struct Case {
        const char* word;
        int writers;
        int ok;
        void (*begin_quads)();
        void (*end_quads)();
    } cases[] = {
        {"n", 0, 1, kSpy.begin_quads, kSpy.end_quads},
        {"b", 0, 1, b_begin_polygon, kSpy.end_quads},             // bnormal before broken
        {"f", 0, 1, forces_begin_polygon, kSpy.end_quads},        // forces before flat
        {"s", 0, 1, b_begin_polygon, kSpy.end_quads},             // spectrum before sbroken and SE
        {"sb", 0, 1, sbroken_begin_polygon, kSpy.end_quads},
        {"spec", 0, 1, b_begin_polygon, kSpy.end_quads},
        {"SE", 0, 1, no_op, SE_end_polygon},
        {"h", 0, 1, no_op, half_flat_end_polygon},
        {"d", 0, 1, d_begin_polygon, d_end_polygon},
        {"a", 0, 1, kSpy.begin_quads, a_end_polygon},
        {"p", 0, 0, nullptr, nullptr},                            // postscript is a writer
        {"3d", 0, 0, nullptr, nullptr},
        {"v", 0, 0, nullptr, nullptr},
        {"v", 1, 1, no_op, vertex_end_polygon},
        {"x", 1, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        set_draw_method("nothing");
        writer_methods_enabled = c.writers;
        CaptureOutput out;
        EXPECT_EQ(set_draw_method(c.word), c.ok) << c.word;
        writer_methods_enabled = 1;
        if (!c.ok) {
            EXPECT_NE(out.take().find("Unknown drawing function."), std::string::npos) << c.word;
            EXPECT_STREQ(current_draw_method(), "nothing") << c.word;
            continue;
        }
        EXPECT_STREQ(current_draw_method(), c.word);
        EXPECT_EQ(draw_hooks.begin_quads, c.begin_quads) << c.word;
        EXPECT_EQ(draw_hooks.end_quads, c.end_quads) << c.word;
    }
}

TEST_F(DrawingMethodsTest, BrokenFlagFollowsTheSelection) {
    const struct {
        const char* word;
        int broken;
    } cases[] = {{"broken", 1}, {"sbroken", 1}, {"newbroken", 1}, {"tbroken", 1}, {"t2broken", 1},
                 {"texture", 0}, {"normal", 0},  {"bwavefront-1", 1}, {"wavefront-1", 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(set_draw_method(c.word), 1) << c.word;
        EXPECT_EQ(broken_method_active, c.broken) << c.word;
    }
    ASSERT_EQ(set_draw_method("broken"), 1);
    CaptureOutput out;
    set_draw_method("zzz");
    EXPECT_EQ(broken_method_active, 0);  // cleared before the search, even when it fails
    EXPECT_EQ(draw_hooks.begin_quads, broken_begin_polygon);
}

// The draw command lets users pick screen methods only, and "draw SE" with numbers sets the
// self-emission parameters.
TEST_F(DrawingMethodsTest, DrawCommandGatesWritersAndTakesSEParameters) {
    set_draw_method("nothing");
    EXPECT_NE(run_captured("draw 3dface").find("Unknown drawing function."), std::string::npos);
    EXPECT_STREQ(current_draw_method(), "nothing");
    EXPECT_EQ(writer_methods_enabled, 1);
    EXPECT_NE(run_captured("draw").find("needs at least one argument"), std::string::npos);
    params.background = 0x444444;
    std::string t = run_captured("draw SE 0.5 -1 0.25 1 10");
    EXPECT_STREQ(current_draw_method(), "SE");
    EXPECT_EQ(params.background, 0u);
    EXPECT_EQ(se_parameters.linear, 0.5);
    EXPECT_EQ(se_parameters.quadratic, 1);  // a negative value is not stored
    EXPECT_EQ(se_parameters.ambient, 0.25);
    EXPECT_EQ(se_parameters.clamp, 1);
    EXPECT_NE(t.find("linear = 0.500000, quadratic = 1.000000, ambient = 0.250000,\nclamp = 1, maxdist = 10.00"),
              std::string::npos);
    se_parameters = SEParameters();
}

TEST_F(DrawingMethodsTest, SkippingRefusesAnEmptyPatternButInstallsItself) {
    params.i = params.j = params.k = 0;
    CaptureOutput out;
    ASSERT_EQ(set_draw_method("skipping"), 1);
    EXPECT_NE(out.take().find("i + j + k must be greater than zero."), std::string::npos);
    EXPECT_EQ(params.k, 102);
    EXPECT_EQ(draw_hooks.begin_quads, skipping_begin_polygon);
}

// i 0, j 1, k 1: faces 0, 2, 4 ... of every ring are drawn, the others swallowed.
TEST_F(DrawingMethodsTest, SkippingDrawsEveryOtherFace) {
    params.i = 0;
    params.j = 1;
    params.k = 1;
    set_draw_method("skipping");
    draw_knot();
    EXPECT_EQ(spy.begin_polygon, faces_of_tube() / 2);
    EXPECT_EQ(spy.vertices, 4 * (faces_of_tube() / 2));
    EXPECT_EQ(spy.end_quads, faces_of_tube() / 2);
}

TEST_F(DrawingMethodsTest, NothingSendsNothing) {
    set_draw_method("nothing");
    draw_knot();
    EXPECT_EQ(spy.vertices + spy.normals + spy.begin_quads + spy.begin_polygon + spy.end_quads, 0);
}

// Every face is one polygon or one quad of four corners, whatever the method does to it.
TEST_F(DrawingMethodsTest, EachScreenMethodSendsEveryFaceOnce) {
    const struct {
        const char* method;
        int polygons, quads, loops;
    } cases[] = {
        {"normal", 0, 1, 0},  {"bnormal", 1, 1, 0}, {"cnormal", 1, 1, 0}, {"rnormal", 1, 1, 0},
        {"snormal", 1, 1, 0}, {"enormal", 1, 1, 0}, {"circ", 1, 1, 0},    {"broken", 1, 1, 0},
        {"sbroken", 1, 1, 0}, {"texture", 1, 1, 0}, {"flat", 0, 1, 0},    {"hflat", 0, 1, 0},
        {"dnormal", 0, 0, 1}, {"SE", 1, 0, 0},      {"forces", 1, 1, 0},
    };
    int n = faces_of_tube();
    for (const auto& c : cases) {
        spy = Spy();
        ASSERT_EQ(set_draw_method(c.method), 1) << c.method;
        draw_knot();
        EXPECT_EQ(spy.begin_polygon, c.polygons * n) << c.method;
        EXPECT_EQ(spy.begin_quads, (c.quads && !c.polygons) ? n : 0) << c.method;
        EXPECT_EQ(spy.loops, c.loops * n) << c.method;
        EXPECT_EQ(spy.vertices, 4 * n) << c.method;
    }
}

TEST_F(DrawingMethodsTest, BrokenWithoutOffsetIsTheOrdinaryTube) {
    set_draw_method("normal");
    draw_knot();
    std::vector<Vec3> plain = spy.corners;
    params.broff = 0;
    spy = Spy();
    set_draw_method("broken");
    draw_knot();
    ASSERT_EQ(spy.corners.size(), plain.size());
    for (size_t i = 0; i < plain.size(); i++) EXPECT_TRUE(equal_vectors(&spy.corners[i], &plain[i])) << i;
    // With an offset every corner moves outward along the face's normals.
    params.broff = 0.1;
    spy = Spy();
    draw_knot();
    double moved = 0;
    for (size_t i = 0; i < plain.size(); i++) moved += vector_distance(&spy.corners[i], &plain[i]);
    EXPECT_GT(moved / plain.size(), 0.3);  // |sum of four unit normals| ~ 4, times 0.1
}

// Flat shading gives the face one normal (1 - 0) x (3 - 0); half-flat the means of 0, 1 and 2, 3.
TEST_F(DrawingMethodsTest, FlatAndHalfFlatNormals) {
    face_vertices[0] = {0, 0, 0};
    face_vertices[1] = {2, 0, 0};
    face_vertices[2] = {2, 3, 0};
    face_vertices[3] = {0, 3, 0};
    for (int c = 0; c < 4; c++) face_normals[c] = {0, c < 2 ? 1.0 : 0.0, c < 2 ? 0.0 : 1.0};
    flat_end_polygon();
    ASSERT_EQ(spy.face_normals_seen.size(), 1u);
    EXPECT_EQ(spy.face_normals_seen[0].z, 6);
    spy = Spy();
    for (int c = 0; c < 4; c++) face_normals[c] = {0, c < 2 ? 1.0 : 0.0, c < 2 ? 0.0 : 1.0};
    half_flat_end_polygon();
    ASSERT_EQ(spy.face_normals_seen.size(), 2u);
    EXPECT_EQ(spy.face_normals_seen[0].y, 1);
    EXPECT_EQ(spy.face_normals_seen[1].z, 1);
    EXPECT_EQ(spy.vertices, 4);
}

// ---- Face transforms ----

void unit_face() {
    face_vertices[0] = {0, 0, 0};
    face_vertices[1] = {1, 0, 0};
    face_vertices[2] = {1, 1, 0};
    face_vertices[3] = {0, 1, 0};
    for (int c = 0; c < 4; c++) face_normals[c] = {0, 0, 1};
}

// par0 1 puts face (j, i) on the grid cell from O + jX + iY.
TEST_F(DrawingMethodsTest, LatticeTransformUnrollsOntoTheGrid) {
    params.par0 = 1;
    params.par_Npoly = 2 * params.nsegments + 3;  // ring 2, place 3
    unit_face();
    break_up_stuff_2();
    const Vec3 expect[4] = {{-5 + 3 * 1.5, -5 + 2 * 0.2, 0},
                            {-5 + 4 * 1.5, -5 + 2 * 0.2, 0},
                            {-5 + 4 * 1.5, -5 + 3 * 0.2, 0},
                            {-5 + 3 * 1.5, -5 + 3 * 0.2, 0}};
    for (int c = 0; c < 4; c++) {
        EXPECT_NEAR(face_vertices[c].x, expect[c].x, 1e-12) << c;
        EXPECT_NEAR(face_vertices[c].y, expect[c].y, 1e-12) << c;
        EXPECT_NEAR(face_vertices[c].z, expect[c].z, 1e-12) << c;
    }
}

TEST_F(DrawingMethodsTest, PerspectiveTransformDividesAndSparesTheEyePlane) {
    params.broff = 0;
    params.v_dist = 8;
    unit_face();
    for (int c = 0; c < 4; c++) face_vertices[c].z = 4;
    break_up_stuff_4();
    EXPECT_DOUBLE_EQ(face_vertices[1].x, 2);  // 8 / (8 - 4)
    EXPECT_DOUBLE_EQ(face_vertices[2].y, 2);
    unit_face();
    face_vertices[2].z = 8;  // d - z = 0
    break_up_stuff_4();
    EXPECT_EQ(face_vertices[1].x, 1);
    for (int c = 0; c < 4; c++) EXPECT_TRUE(std::isfinite(face_vertices[c].x + face_vertices[c].y));
}

// The matrix acts in the face's own frame (corner 0, edges 0-1 and 0-3, their cross product).
TEST_F(DrawingMethodsTest, BrokenMatrixTranslatesRotatesAndScalesInTheFaceFrame) {
    params.broff = 0;
    CaptureOutput out;
    set_break_up_stuff("t", 0, 4, 0, 0, 2);
    EXPECT_EQ(face_transform, test_break_up_stuff);
    unit_face();
    face_transform();
    for (int c = 0; c < 4; c++) EXPECT_NEAR(face_vertices[c].z, 2, 1e-12) << c;
    set_break_up_stuff("t", 0, 4, 0, 0, 0);
    set_break_up_stuff("r", 0, 4, 0, 0, 90);  // a quarter turn about the face normal
    unit_face();
    face_transform();
    EXPECT_NEAR(face_vertices[1].x, 0, 1e-12);
    EXPECT_NEAR(face_vertices[1].y, 1, 1e-12);
    for (int c = 0; c < 4; c++) EXPECT_NEAR(face_normals[c].z, 1, 1e-12);
    set_break_up_stuff("r", 0, 4, 0, 0, 0);
    set_break_up_stuff("s", 0, 4, 0.5, 0.5, 1);
    unit_face();
    face_transform();
    EXPECT_NEAR(face_vertices[2].x, 0.5, 1e-12);
    EXPECT_NEAR(face_vertices[2].y, 0.5, 1e-12);
    breakup = BreakupSettings();
}

TEST_F(DrawingMethodsTest, BreakupCommandSetsAndPrints) {
    EXPECT_NE(run_captured("breakup f").find("Command needs some parameters."), std::string::npos);
    std::string bare = run_captured("breakup");
    EXPECT_EQ(bare.find("needs some parameters"), std::string::npos) << bare;
    EXPECT_NE(bare.find("xHat = (1.500, 0.000, 0.000)\nyHat = (0.000, 0.200, 0.000)\norigin = (-5.000, -5.000, 0.000)\n"),
              std::string::npos) << bare;
    std::string t = run_captured("breakup o 1 2 3");
    EXPECT_NE(t.find("xHat = (1.500, 0.000, 0.000)\nyHat = (0.000, 0.200, 0.000)\norigin = (1.000, 2.000, 3.000)\n"),
              std::string::npos);
    run_captured("breakup f 2");
    EXPECT_EQ(face_transform, break_up_stuff_2);
    run_captured("breakup f 4");
    EXPECT_EQ(face_transform, break_up_stuff_4);
    run_captured("reset");
    EXPECT_EQ(face_transform, break_up_stuff);
    breakup = BreakupSettings();
}

// ---- Texture coordinates ----

// One copy around and along: the last band's far edge reaches v = 1 and the last face u = 1.
TEST_F(DrawingMethodsTest, TextureCoversTheClosedTubeOnce) {
    knot.component_table[0].u_repeat = 1;
    knot.component_table[0].v_repeat = 1;
    double max_u = 0, max_v = 0;
    static double* mu;
    static double* mv;
    mu = &max_u;
    mv = &max_v;
    set_draw_method("texture");
    draw_hooks.begin_quads = [] {
        texture_begin_polygon();
        for (int c = 0; c < 4; c++) {
            *mu = std::max(*mu, face_tex_coords[c][0]);
            *mv = std::max(*mv, face_tex_coords[c][1]);
        }
    };
    draw_knot();
    EXPECT_NEAR(max_u, 1, 1e-12);
    EXPECT_NEAR(max_v, 1, 1e-12);
    EXPECT_EQ(tex_coord_index, 0);  // four corners per face, modulo 4
}

// ---- Colours ----

// With no force scale the force colouring is black, never NaN.
TEST_F(DrawingMethodsTest, ForcesWithoutScaleGiveZero) {
    motion_written();
    for (int b = 0; b < knot.bead_count; b++) knot.bead_forces[b] = {1, 0, 0};
    params.fmax = -1;
    set_draw_method("forces");
    EXPECT_EQ(params.fmax, -1);  // only 0 asks the relaxation for a scale
    draw_knot();
    for (const Vec3& v : spy.corners) EXPECT_TRUE(std::isfinite(v.x));
}

// One bead on the normal at distance L lights the point by value (linear / (2 L) + quadratic / L^2);
// a bead behind the face or at the point itself adds nothing.
TEST_F(DrawingMethodsTest, SelfEmissionFollowsTheDistanceLaw) {
    build_test_knot({{{{0, 0, 2}, {0, 0, -3}, {0, 0, 0}}, false}});
    ComponentRecord& c = knot.component_table[0];
    c.red = 1;
    c.green = 0.5;
    c.blue = 0;
    drawing_component = 0;
    se_parameters = SEParameters();
    se_parameters.linear = 1;
    se_parameters.quadratic = 2;
    se_parameters.ambient = 0.1;
    params.value = 1;
    Vec3 n{0, 0, 1}, p{0, 0, 0};
    double rgb[3];
    SE_get_colour(rgb, &n, &p);
    double lit = 0.5 / 2 + 2.0 / 4;
    EXPECT_NEAR(rgb[0], 0.1 + lit, 1e-12);
    EXPECT_NEAR(rgb[1], 0.05 + 0.5 * lit, 1e-12);
    EXPECT_EQ(rgb[2], 0);
    se_parameters.clamp = 1;
    se_parameters.quadratic = 100;
    SE_get_colour(rgb, &n, &p);
    EXPECT_EQ(rgb[0], 1);
    se_parameters = SEParameters();
}

// The normal arrows keep every face and leave the table as they found it (their cones, drawn only
// with graphics, go through the default hooks).
TEST_F(DrawingMethodsTest, NormalArrowsKeepTheFacesAndTheTable) {
    set_draw_method("anormal");
    draw_knot();
    EXPECT_EQ(spy.begin_quads, faces_of_tube());
    EXPECT_EQ(spy.end_quads, faces_of_tube());
    EXPECT_EQ(draw_hooks.end_quads, a_end_polygon);
}

// ---- Writers ----

TEST_F(DrawingMethodsTest, VertexMethodWritesOnlyIntoAnOpenFile) {
    static FILE* file = nullptr;
    WriterMethodHooks saved = writer_method_hooks;
    writer_method_hooks.output_file = [] { return file; };
    ASSERT_EQ(set_draw_method("vertex"), 1);
    vertex_points_written = 0;
    draw_knot();
    EXPECT_EQ(vertex_points_written, 0);
    file = std::tmpfile();
    draw_knot();
    EXPECT_EQ(vertex_points_written, faces_of_tube());
    std::rewind(file);
    double x, y, z;
    ASSERT_EQ(std::fscanf(file, "%lf %lf %lf", &x, &y, &z), 3);
    EXPECT_NEAR(std::hypot(x, y), 3, 1.0);
    std::fclose(file);
    file = nullptr;
    writer_method_hooks = saved;
}

// The DXF writers draw into the export file only: with none open they write nothing anywhere.
TEST_F(DrawingMethodsTest, DxfWritersNeedAnOpenFile) {
    for (const char* method : {"3dface-dxf", "polygon-dxf", "broken-polygon-dxf"}) {
        ASSERT_EQ(set_draw_method(method), 1) << method;
        params.npoly = 0;
        draw_knot();
        EXPECT_EQ(params.npoly, 0) << method;  // no face was counted as written
    }
}

TEST_F(DrawingMethodsTest, StashBringsBackTheMethod) {
    set_draw_method("cnormal");
    stash_draw_method(0);
    set_draw_method("3dface");
    stash_draw_method(1);
    EXPECT_STREQ(current_draw_method(), "cnormal");
    EXPECT_EQ(draw_hooks.begin_quads, c_begin_polygon);
}

// ---- The radius machine ----

double program_radius(std::vector<const char*> words) {
    if (!compile_radius_program(static_cast<int>(words.size()), words.data())) return NAN;
    return run_radius_program(-999);
}

TEST_F(DrawingMethodsTest, RadiusProgramsComputeTheirFormula) {
    params.sradius = 0.5;
    params.HVB = 0.25;
    const struct {
        std::vector<const char*> words;
        double radius;
    } cases[] = {
        {{"0.3"}, 0.3},
        {{"0.3", "1"}, 0.3},  // the bottom of the stack
        {{"1", "0", "div"}, 1},
        {{"-2", "sqrt"}, -2},
        {{"1", "2", "min", "3", "max"}, 3},
        {{"2", "3", "exch", "sub"}, 1},
        {{"-1", "clamp", "5", "clamp", "add"}, 1},
        {{"pi", "piby2", "sub", "sin"}, 1},
        {{"piby4", "csaw"}, 0.5},
        {{"piby4", "ssquare"}, 1},
        {{"cyl", "arc", "4", "mul", "sin", "0.3", "mul", "1", "add", "mul"}, 0.5 * (1 + 0.3 * std::sin(1.0))},
        {{"7", "init", "2", "dup", "mul"}, 4},
        {{"1e308", "dup", "mul"}, -999},  // an infinite radius gives the fixed rule's instead
        {{"-1e16"}, -999},                // so does one whose ring frames would overflow
        {{"1e15"}, 1e15},                 // the bound itself is kept
        {{"1", "init"}, NAN},             // nothing left to give: the fixed rule stays in force
    };
    for (const auto& c : cases) {
        double r = program_radius(c.words);
        if (std::isnan(c.radius)) EXPECT_TRUE(std::isnan(r) && !radius_program_active) << c.words[0];
        else EXPECT_NEAR(r, c.radius, 1e-12) << c.words[0];
    }
}

TEST_F(DrawingMethodsTest, RadiusCompilerRefusesBadDepths) {
    const struct {
        std::vector<const char*> words;
        const char* message;
    } cases[] = {
        {{"add"}, "stack underflow for `add' command"},
        {{"1", "min"}, "stack underflow for `min' command"},
        {{"dup"}, "stack underflow for `dup' command"},
        {{"1", "two"}, "parameter `two' is not a number"},
    };
    for (const auto& c : cases) {
        CaptureOutput out;
        EXPECT_TRUE(std::isnan(program_radius(c.words))) << c.message;
        EXPECT_NE(out.take().find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(radius_program_active, 0);
    }
    std::vector<const char*> sixteen(16, "1");
    EXPECT_EQ(program_radius(sixteen), 1);
    std::vector<const char*> seventeen(17, "1");
    CaptureOutput out;
    EXPECT_TRUE(std::isnan(program_radius(seventeen)));
    EXPECT_NE(out.take().find("Stack overflow."), std::string::npos);
    // A full stack still takes operations that do not push.
    sixteen.push_back("add");
    EXPECT_EQ(program_radius(sixteen), 1);
}

// The program gives every ring's radius: rings of a flat circle sit at that distance from the path.
TEST_F(DrawingMethodsTest, RadiusProgramShapesTheTube) {
    params.nsegments = 4;  // ring points straight above and below the path
    run_captured("surface radfunction 0.25");
    ASSERT_EQ(radius_program_active, 1);
    set_draw_method("normal");
    draw_knot();
    double zmax = 0;
    for (const Vec3& v : spy.corners) zmax = std::max(zmax, std::fabs(v.z));
    EXPECT_NEAR(zmax, 0.25, 1e-9);
    run_captured("surface init");
    EXPECT_EQ(radius_program_active, 0);
    spy = Spy();
    draw_knot();
    zmax = 0;
    for (const Vec3& v : spy.corners) zmax = std::max(zmax, std::fabs(v.z));
    EXPECT_NEAR(zmax, params.sradius, 1e-9);
}

TEST_F(DrawingMethodsTest, BeadColoursAreSetSkippedAndReset) {
    std::string t = run_captured("surface colour 5 rgb:1/0/0 1000000 rgb:0/0/1");
    EXPECT_EQ(t, "colour at bead #5 set to (1.00, 0.00, 0.00)\n");
    EXPECT_TRUE(bead_colours_present());
    run_captured("surface init");
    EXPECT_TRUE(bead_colours_present());
    EXPECT_NE(run_captured("surface nope").find("unknown option `nope', choose one of: init radfunc colour"),
              std::string::npos);
    run_captured("reset");
    EXPECT_FALSE(bead_colours_present());
}

}  // namespace
