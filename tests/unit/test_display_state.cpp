// The icosahedron subdivision, the dirt check, frame pacing and progressive drawing, the lighting
// preferences reader and `ar`, without a GL context.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/register_all.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "render/scene/display_commands.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_knot.h"
#include "render/lighting/fog.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "render/objects/icosahedron.h"
#include "render/scene/knot_geometry.h"
#include "model/view_matrix.h"
#include "render/lighting/lights.h"
#include "render/scene/render_services.h"
#include "render/overlays/scene_extras.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// Uses one command name as the sign that the whole set is registered, so every test that runs
// command lines can call this first, alone or in any order, and only the first call registers
// anything.
void ensure_commands() {
    if (!command_exists("dfunc")) register_all_commands();
}

// ---- Icosahedron ----

std::vector<std::vector<double>> delivered;
// The callback receives three corner pointers and no user data, so the triangles go to the shared
// vector `delivered`. Each is copied as nine doubles, corners at offsets 0, 3 and 6, so nothing
// depends on the pointers after the call. The vector only grows: a test clears it before each run
// it measures.
void collect(const double* a, const double* b, const double* c) {
    delivered.push_back({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
}

double length(const double* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

TEST(Icosahedron, TablesAreARegularIcosahedronOnTheUnitSphere) {
    // Every vertex on the unit sphere; every face an equilateral triangle of the same edge, and
    // every edge shared by exactly two faces (a closed surface: V - E + F = 12 - 30 + 20 = 2).
    for (const auto& v : icosahedron_vertices) EXPECT_NEAR(length(v), 1.0, 1e-15);
    // Negative means no edge measured yet; the first one measured becomes the reference for the
    // rest.
    double edge = -1;
    std::set<std::pair<int, int>> edges;
    for (const auto& f : icosahedron_faces)
        for (int k = 0; k < 3; k++) {
            int a = f[k], b = f[(k + 1) % 3];
            const double* p = icosahedron_vertices[a];
            const double* q = icosahedron_vertices[b];
            double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
            if (edge < 0) edge = d;
            EXPECT_NEAR(d, edge, 1e-12);
            // Storing the smaller index first makes the edge walked as (a, b) by one face and as
            // (b, a) by its neighbour a single entry. The 20 faces walk 60 edges in all, which
            // must collapse to 30.
            edges.insert({std::min(a, b), std::max(a, b)});
        }
    EXPECT_EQ(edges.size(), 30u);
    // The edge of a unit icosahedron: 4 / sqrt(10 + 2 sqrt 5).
    EXPECT_NEAR(edge, 4 / std::sqrt(10 + 2 * std::sqrt(5.0)), 1e-12);
}

TEST(Icosahedron, LevelZeroDeliversTheFacesBackwardsWithTheLastTwoCornersSwapped) {
    delivered.clear();
    EXPECT_EQ(subdivide_icosahedron(0, collect), 1);
    ASSERT_EQ(delivered.size(), 20u);
    // Triangle n must be face 19 - n. The corners are compared exactly, without a tolerance,
    // because at level zero they should be the table's own values and not recomputed ones.
    for (int n = 0; n < 20; n++) {
        const int* f = icosahedron_faces[19 - n];
        const int order[3] = {f[0], f[2], f[1]};
        for (int k = 0; k < 3; k++)
            for (int c = 0; c < 3; c++) EXPECT_EQ(delivered[n][3 * k + c], icosahedron_vertices[order[k]][c]) << n;
    }
}

TEST(Icosahedron, EachLevelQuadruplesTheTrianglesAndCoversTheSphere) {
    for (int level : {1, 2, 3}) {
        delivered.clear();
        EXPECT_EQ(subdivide_icosahedron(level, collect), 1);
        // Each level splits a triangle into four: 80, 320 and 1280 triangles for levels 1, 2 and
        // 3.
        ASSERT_EQ(delivered.size(), static_cast<size_t>(20 * std::pow(4, level)));
        // Corners on the sphere, faces outward (the icosahedron's faces wind clockwise seen from
        // outside, the swap makes them counter-clockwise), and the spherical areas add up to 4 pi.
        double area = 0;
        for (const auto& t : delivered) {
            const double *a = &t[0], *b = &t[3], *c = &t[6];
            for (const double* p : {a, b, c}) EXPECT_NEAR(length(p), 1.0, 1e-12);
            // The triple product a . (b x c), positive when the corners run counter-clockwise seen
            // from outside. It serves twice: as the winding check and as the numerator of the area
            // formula.
            double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                         a[2] * (b[0] * c[1] - b[1] * c[0]);
            EXPECT_GT(det, 0);
            // The corners are unit vectors, so these dot products are the cosines of the
            // triangle's sides, as the formula below expects.
            double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2], bc = b[0] * c[0] + b[1] * c[1] + b[2] * c[2];
            double ca = c[0] * a[0] + c[1] * a[1] + c[2] * a[2];
            // Van Oosterom and Strackee: tan(E / 2) = det / (1 + ab + bc + ca).
            area += 2 * std::atan2(det, 1 + ab + bc + ca);
        }
        EXPECT_NEAR(area, 4 * M_PI, 1e-9) << level;
    }
}

TEST(Icosahedron, TheTimedRunStopsAtItsLimitAndPutsTheLimitBack) {
    CaptureOutput out;
    delivered.clear();
    double stored = 0;
    // A limit below zero is passed before the first triangle, whatever the clock does.
    EXPECT_EQ(subdivide_icosahedron_timed(&stored, 3, collect, -1.0), 0);
    // The return value alone would not show when the run stopped; an empty list proves that no
    // triangle got out before the timeout.
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(stored, 108.0);
    // The limit passed in holds for one call. The global one must read 1e7 again after a run that
    // timed out, and below after a run that finished.
    EXPECT_EQ(subdivision_time_limit, 1e7);
    EXPECT_EQ(out.take(), " *** icosahedron subdivision timeout\n");
    delivered.clear();
    EXPECT_EQ(subdivide_icosahedron_timed(&stored, 2, collect, 60.0), 1);
    // 20 * 4^2 triangles: with a limit of 60 seconds the run completes.
    EXPECT_EQ(delivered.size(), 320u);
    EXPECT_EQ(subdivision_time_limit, 1e7);
}

TEST(Icosahedron, EachTriangleIsAlsoWrittenToTheOutputFile) {
    ScratchFolder folder("icos-out");
    ASSERT_FALSE(folder.path().empty());
    std::string path = folder / "icos-out.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    set_icosphere_output(f);
    // Outside a GL context the vertex calls do nothing; the file line is what is tested.
    const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, -1};
    icos_tri(a, b, c);
    // Detach the stream before closing it, or a later triangle would be written to a closed file.
    // The close then flushes the line so that the reader below can see it.
    set_icosphere_output(nullptr);
    std::fclose(f);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1.000000 0.000000 0.000000|0.000000 1.000000 0.000000|0.000000 0.000000 -1.000000");
    std::remove(path.c_str());
}

// ---- Dirt check ----

struct DirtCheck : ::testing::Test {
    // These globals outlive a test, so the fixture copies them before a test changes them and puts
    // them back afterwards.
    Parameters saved;
    int saved_mode = 0;
    unsigned saved_show = 0;
    void SetUp() override {
        saved = params;
        saved_mode = knot_drawing_mode;
        saved_show = show_flags;
        // Takes a fresh snapshot, so differences left by earlier tests are not counted as this
        // test's changes. The flag is cleared afterwards because the comparison itself may have
        // raised it.
        check_for_dirt();
        params.dirty = 0;
    }
    void TearDown() override {
        params = saved;
        knot_drawing_mode = saved_mode;
        show_flags = saved_show;
    }
};

TEST_F(DirtCheck, ChangesRaiseDirtOnlyWhereTheDrawingUsesThem) {
    // Each row: what the drawing shows, the change, whether it is dirt.
    struct Row {
        const char* what;
        int mode;
        unsigned show;
        // A plain function pointer is enough because the lambdas capture nothing; each one changes
        // only globals.
        void (*change)();
        bool dirt;
    } rows[] = {
        {"nothing changed", DRAW_SMOOTH_TUBES, 0, [] {}, false},
        {"vscale", DRAW_SMOOTH_TUBES, 0, [] { params.vscale += 1; }, true},
        {"background", DRAW_SMOOTH_TUBES, 0, [] { params.background ^= 0xff; }, true},
        {"nsegments", DRAW_SMOOTH_TUBES, 0, [] { params.nsegments += 2; }, true},
        {"ncurve with tubes", DRAW_SMOOTH_TUBES, 0, [] { params.ncurve += 1; }, true},
        {"ncurve without tubes", DRAW_CYLINDERS, 0, [] { params.ncurve += 1; }, false},
        {"bradius with beads", DRAW_BEADS, 0, [] { params.bradius += 0.1; }, true},
        {"bradius without beads", DRAW_SMOOTH_TUBES, 0, [] { params.bradius += 0.1; }, false},
        {"fscale with forces", DRAW_SMOOTH_TUBES | 64, 0, [] { params.fscale += 1; }, true},
        {"ascale without forces", DRAW_SMOOTH_TUBES, 0, [] { params.ascale += 1; }, false},
        {"flashpoint shown", DRAW_SMOOTH_TUBES, 64, [] { params.flashpoint += 1; }, true},
        {"flashpoint not shown", DRAW_SMOOTH_TUBES, 0, [] { params.flashpoint += 1; }, false},
        {"show flags", DRAW_SMOOTH_TUBES, 0, [] { show_flags ^= 2; }, true},
        {"drawing mode", DRAW_SMOOTH_TUBES, 0, [] { knot_drawing_mode ^= DRAW_BEADS; }, true},
    };
    for (const Row& r : rows) {
        knot_drawing_mode = r.mode;
        show_flags = r.show;
        // The order matters: mode and show flags first, then the snapshot, then the cleared flag,
        // then the change. Without the snapshot here, switching to the row's mode would itself
        // count as dirt. Changes to the parameters pile up from row to row, which does no harm
        // since each row is compared with its own snapshot.
        check_for_dirt();
        params.dirty = 0;
        r.change();
        EXPECT_EQ(drawing_is_dirty(), r.dirt ? 1 : 0) << r.what;
        // The snapshot was refreshed: a second look finds nothing new.
        params.dirty = 0;
        EXPECT_EQ(drawing_is_dirty(), 0) << r.what;
    }
}

TEST_F(DirtCheck, ItNeverClearsTheFlag) {
    // Nothing has changed since the snapshot in SetUp, so a result of 1 can only come from the
    // flag that was already raised.
    params.dirty = 1;
    EXPECT_EQ(drawing_is_dirty(), 1);
}

// ---- Pacing, progressive drawing and the display functions with graphics flagged on ----

int frames_drawn = 0;
// Stands in as the display function, so a test can count redraws without drawing anything.
void count_frame() { frames_drawn++; }

struct FlaggedGraphics : ::testing::Test {
    int saved_graphics = 0;
    void (*saved_display)() = nullptr;
    Parameters saved;
    void SetUp() override {
        ensure_commands();
        saved = params;
        saved_graphics = graphics_enabled;
        saved_display = display_function;
        graphics_enabled = 1;  // no window is live: the view requests are no-ops
        display_function = count_frame;
        frames_drawn = 0;
    }
    void TearDown() override {
        graphics_enabled = saved_graphics;
        display_function = saved_display;
        // Put to -1 rather than to a saved value, so a rate limit set by one test does not slow
        // the redraws of the next. The head state below is reset to fixed values in the same way.
        min_display_interval = -1;
        params = saved;
        head_enabled = 0;
        head_count = 0;
    }
};

TEST_F(FlaggedGraphics, ARateOfZeroOrLessIsRefusedAndThePacingStays) {
    EXPECT_EQ(run_captured("disp limit 50"), "");
    // The command takes a rate and the variable holds its inverse: 1 / 50 = 0.02 seconds.
    EXPECT_DOUBLE_EQ(min_display_interval, 0.02);
    for (const char* line : {"disp limit 0", "disp limit -3"}) {
        std::string out = run_captured(line);
        // Only the error prefix is compared, so the wording of the message may change.
        EXPECT_EQ(out.substr(0, 5), " *** ") << line;
        EXPECT_DOUBLE_EQ(min_display_interval, 0.02) << line;
    }
    CaptureOutput out;
    // The division gives infinity, which is above zero and so would pass a plain sign test; its
    // interval would be 0.
    EXPECT_EQ(set_display_rate_limit(1.0 / 0.0), 0);
    EXPECT_DOUBLE_EQ(min_display_interval, 0.02);
}

TEST_F(FlaggedGraphics, PacedRedrawsKeepTheirMinimumIntervalAndTheRing) {
    run_captured("disp limit 25");  // 0.04 s
    // This redraw comes before the clock starts, so each of the three timed ones has a predecessor
    // to keep its distance from.
    run_captured("disp");
    double t0 = steady_seconds();
    for (int i = 0; i < 3; i++) run_captured("disp");
    double spent = steady_seconds() - t0;
    // Three intervals of 0.04 s less one percent for the clock: at least 0.1188 s.
    EXPECT_GE(spent, 3 * 0.04 * 0.99);
    EXPECT_EQ(frames_drawn, 4);
    // The last redraws' rates are at most the limit (intervals of at least 0.04 s).
    std::string q = run_captured("disp query");
    std::vector<double> rates;
    // strtod moves `end` past each number; when it stands still, no number is left. It also
    // accepts "inf" and "nan", hence the isfinite test below.
    for (const char* p = q.c_str(); *p;) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p) break;
        rates.push_back(v);
        p = end;
    }
    // The query lists 30 rates although only four frames were drawn here.
    ASSERT_EQ(rates.size(), 30u);
    int paced = 0;
    // 1 / 0.04 s is 25 frames a second; 25.5 leaves two percent for timing. The count is "at least
    // 3" because other entries in the ring may fall under the bound too.
    for (double r : rates)
        if (std::isfinite(r) && r > 0 && r <= 25.5) paced++;
    EXPECT_GE(paced, 3) << q;
}

TEST_F(FlaggedGraphics, DispDrawsEvenWhileDrawingIsOffAndPutsTheFlagBack) {
    params.Drawing = 0;
    run_captured("disp t");
    EXPECT_EQ(frames_drawn, 1);
    EXPECT_EQ(params.Drawing, 0);
    EXPECT_EQ(run_captured("disp aug6"), "august 6\n");
}

TEST_F(FlaggedGraphics, HeadGrowsTheKnotAtItsRateAndRunsItsCompletionCommand) {
    std::vector<Vec3> pts;
    // Ten beads on a unit circle, 0.6 radians apart.
    for (int i = 0; i < 10; i++) pts.push_back({std::cos(i * 0.6), std::sin(i * 0.6), 0});
    build_test_knot({{pts, true}});
    run_captured("head 4");
    EXPECT_EQ(head_enabled, 1);
    EXPECT_EQ(head_count, 4);
    // tdraw before any tset: the rate is 0, the count stays 0 and the drawing goes on.
    run_captured("head tdraw");
    EXPECT_EQ(head_count, 0);
    EXPECT_EQ(head_enabled, 1);
    // 1000 beads a microsecond: the next tdraw is past the knot's 10 beads, so drawing ends and
    // the completion command runs once.
    run_captured("head tset 1000 0.000001 \"nonprop 2 3 4\"");
    // At that rate ten beads take about 10 nanoseconds, less than the time between two commands.
    run_captured("head tdraw");
    EXPECT_EQ(head_enabled, 0);
    EXPECT_EQ(nonprop_scale.y, 3.0);
    // Reset by hand, so that a second run of the completion command would show as 3 again after
    // the next tdraw.
    nonprop_scale = {1, 1, 1};
    run_captured("head tdraw");
    EXPECT_EQ(nonprop_scale.y, 1.0);
    run_captured("head off");
    EXPECT_EQ(head_enabled, 0);
    build_test_knot({});
}

TEST_F(FlaggedGraphics, DisplayFunctionsKeepTheirLimits) {
    struct {
        // In the columns below, -1 means the value is not checked for that row. The rows run in
        // sequence on the same state: 500 passes are cut to 222, and the order 7 must survive the
        // refused 109 in the next row.
        const char* line;
        int mode, passes, order;
    } rows[] = {
        {"dfunc glowing 1", 1, 2, -1},
        {"dfunc glowing 500", 1, 222, -1},
        {"dfunc symmetry 7 2", 2, -1, 7},
        {"dfunc symmetry 109", 2, -1, 7},  // refused: the order stays
        {"dfunc flatten", 4, -1, -1},
        {"dfunc new", 3, -1, -1},
        {"dfunc n", 0, -1, -1},
    };
    for (const auto& r : rows) {
        run_captured(r.line);
        EXPECT_EQ(display_mode, r.mode) << r.line;
        if (r.passes >= 0) {
            EXPECT_EQ(glow_passes, r.passes) << r.line;
        }
        if (r.order >= 0) {
            EXPECT_EQ(symmetry_order, r.order) << r.line;
        }
    }
    // Set by "symmetry 7 2" and still in place after the refused order and the later modes.
    EXPECT_EQ(symmetry_mirror, 2);
    EXPECT_EQ(scene_function, draw_knot);
}

// ---- Arrow heads and the parameter slot ----

TEST(ArrowHeadSettings, EveryKeywordButTheSpacingRebuildsTheArrowList) {
    ensure_commands();
    struct {
        const char* line;
        bool rebuild;
    } rows[] = {{"arrow base 1 2", true}, {"arrow height 1 2", true}, {"arrow offset 0 1", true},
                {"arrow slices 8", true},  {"arrow stacks 3", true},    {"arrow cap 1", true},
                {"arrow N 5", false},      {"arrow reset", true},       {"arrow nonsense", false}};
    for (const auto& r : rows) {
        // Both flags are cleared for every row, so what is read afterwards comes from that row's
        // command alone.
        arrow_heads.rebuild = 0;
        params.dirty = 0;
        run_captured(r.line);
        EXPECT_EQ(arrow_heads.rebuild != 0, r.rebuild) << r.line;
        // A redraw is expected from every row, including the spacing and the unknown keyword,
        // which leave the list alone.
        EXPECT_EQ(params.dirty, 1) << r.line;
    }
    init_arrow_heads();
}

TEST(DrawingParameterSlot, RestoresTheViewAndRadiiButNotTheZoom) {
    ensure_commands();
    Parameters saved = params;
    Matrix4 saved_view = view_matrix;
    Matrix4 turned = view_matrix;
    // These four entries make a quarter turn about the z axis. Entries 1 and 4 are 0 in the
    // identity set later, so finding 1 and -1 there shows that the saved view came back.
    turned.m[0] = 0;
    turned.m[1] = 1;
    turned.m[4] = -1;
    turned.m[5] = 0;
    set_view_matrix(&turned);
    params.sradius = 0.7;
    params.trz = -3;
    knot_drawing_mode = DRAW_BEADS;
    run_captured("parsave");
    Matrix4 identity = saved_view;
    // In a 4 by 4 matrix stored as 16 numbers the diagonal is at 0, 5, 10 and 15, the multiples of
    // 5.
    for (int i = 0; i < 16; i++) identity.m[i] = i % 5 == 0 ? 1 : 0;
    set_view_matrix(&identity);
    params.sradius = 2;
    params.trz = -9;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    run_captured("parrestore");
    EXPECT_EQ(view_matrix.m[1], 1);
    EXPECT_EQ(view_matrix.m[4], -1);
    EXPECT_DOUBLE_EQ(params.sradius, 0.7);
    EXPECT_EQ(knot_drawing_mode, DRAW_BEADS);
    // The value set after parsave, not the saved -3: the zoom stays where the user last put it.
    EXPECT_DOUBLE_EQ(params.trz, -9);
    set_view_matrix(&saved_view);
    params = saved;
    // The drawing mode is a global outside `params`, so the line above does not reset it.
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
}

// ---- Lighting preferences and the web page ----

TEST(LightingPreferences, OnlyANonZeroIntegerTurnsTwoSidedLightingOn) {
    ScratchFolder folder("twosided");
    ASSERT_FALSE(folder.path().empty());
    std::string path = folder / "twosided-pref";
    struct {
        const char* text;
        // Any non-zero integer counts, negative ones too. Text that is no number, an empty file
        // and a number too large for an integer all read as 0.
        int expected;
    } rows[] = {{"1\n", 1}, {"  7", 1}, {"0\n", 0}, {"-2", 1}, {"yes", 0}, {"", 0}, {"99999999999999999999", 0}};
    for (const auto& r : rows) {
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the text is on disk, without remains of the previous row, before it is read.
        std::ofstream(path) << r.text;
        EXPECT_EQ(read_twosided_preference(path), r.expected) << "'" << r.text << "'";
    }
    std::remove(path.c_str());
    // A missing file, unlike the empty one in the table, is tested here; it also gives 0.
    EXPECT_EQ(read_twosided_preference(path), 0);
}

TEST(WebPage, ArOpensTheSettingThroughWwwAndSecureModeRefusesIt) {
    ensure_commands();
    EXPECT_NE(ar_web_address().find("/doc/index.html"), std::string::npos);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(ar_web_address().rfind("file://", 0), 0u);
    int saved = secure_mode;
    secure_mode = 1;
    // An address with a blank and a ';' stays one argument of www: nothing else runs.
    set_ar_web_address("example.org/a b;par sradius = 7");
    // Taken before the command runs: if the ';' in the address split the line, "par sradius = 7"
    // would run and change this value.
    double sradius = params.sradius;
    EXPECT_EQ(run_captured("ar"), " *** secure mode: not opening web pages\n");
    EXPECT_EQ(run_captured("AR"), " *** secure mode: not opening web pages\n");
    EXPECT_DOUBLE_EQ(params.sradius, sradius);
    secure_mode = saved;
    set_ar_web_address("");
}

}  // namespace
