// The object-knot workbench: the copy letters on the test knot, iquery, the medial-axis
// tracer, the object drawing through the hooks, the component builder and the api knot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/knot_objects.h"
#include "core/runtime.h"
#include "render/scene/draw_hooks.h"
#include "render/objects/object_drawing.h"
#include "render/scene/primitives.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

typedef std::vector<Vec3> Points;

// Five components: 0 open (2 edges, z 3, length 2), 1 closed square (4, z 1, length 4),
// 2 open (1 edge, z 5, length 3), 3 closed triangle (3, z 0, length 12), 4 open (3, z 2, length 3).
void five_components() {
    build_test_knot({{{{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}, false},
                     {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, true},
                     {{{0, 0, 5}, {3, 0, 5}}, false},
                     {{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, true},
                     {{{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}}, false}});
}

// Runs the copy letters in order; returns what they printed on the console.
std::string run_words(const std::vector<const char*>& words) {
    CaptureOutput out;
    for (const char* w : words) run_knot_copy_operations(w);
    return out.take();
}

const Points kSquare4 = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

Filament closed_curve(const Points& p) { return Filament(p, 1); }

struct CountingHooks {
    static int quads, vertices;
    static void vertex(const double*) { vertices++; }
    static void normal(const double*) {}
    static void begin() { quads++; }
    static void end() {}
    CountingHooks() {
        quads = vertices = 0;
        saved = draw_hooks;
        draw_hooks = DrawHooks{normal, vertex, begin, end, begin, end, begin, end, begin, end};
    }
    ~CountingHooks() { draw_hooks = saved; }
    DrawHooks saved;
};
int CountingHooks::quads = 0;
int CountingHooks::vertices = 0;

}  // namespace

TEST(CopyCommand, LettersActOnTheTestKnot) {
    struct Row {
        std::vector<const char*> words;
        const char* configuration;
    } rows[] = {
        {{"from"}, "2o:4c:1o:3c:3o"},
        {{"f", "+"}, "2o:4c:1o:3c:3o:2o:4c:1o:3c..."}, // ten filaments: the text stops at nine
        {{"+", "f"}, "2o:4c:1o:3c:3o"},
        {{"f", "R"}, "3o:3c:1o:4c:2o"},
        {{"f", "S"}, "1o:2o:3c:3o:4c"},
        {{"f", "Z"}, "3c:4c:3o:2o:1o"},
        {{"f", "d"}, "2o:4c:3c:3o"},
        {{"f", "d", "d", "d", "d"}, "2o:4c"},
        {{"f", "s"}, "2o:4c:3o:3c:1o"},
        {{"f", "d", "s"}, "2o:4c:3c:3o"},   // no fifth filament: nothing swapped
        {{"f", "c"}, "3c:4c:1o:3c:4c"},     // one edge cannot close
        {{"f", "o"}, "2o:3o:1o:2o:3o"},
        {{"f", "c", "o"}, "2o:3o:1o:2o:3o"},
        {{"f", "r"}, "2o:4c:1o:3c:3o"},
        {{"f", "v"}, "2o:4c:3o:12c:3o"},
        {{"f", "j", "N", "i", "z", "."}, "2o:4c:1o:3c:3o"},
    };
    for (const Row& r : rows) {
        five_components();
        std::string words;
        for (const char* w : r.words) words += std::string(w) + " ";
        testing::internal::CaptureStdout();
        run_words(r.words);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(test_knot.configurationString(), r.configuration) << words;
    }
}

TEST(CopyCommand, MessagesOfTheLetters) {
    five_components();
    params.dirty = 0;
    std::string out = run_words({"f", "N", "i"});
    EXPECT_EQ(params.dirty, 1);
    EXPECT_EQ(test_knot.name, "Test Name");
    std::string describe = "Test Name: number of filaments is 5\n";
    // The ids are the run's; the rest is fixed.
    EXPECT_NE(out.find(describe), std::string::npos);
    EXPECT_NE(out.find("(1): 4 edges, closed, vertices from 3 to 6\n"), std::string::npos);
    EXPECT_NE(out.find("(2): 1 edge, open, vertices from 7 to 8\n"), std::string::npos);

    // Reversal, then the vertex numbers: the first filament starts at its old end.
    run_words({"f", "r"});
    EXPECT_EQ(test_knot.filaments[0].startPoint().x, 2.0);

    // Edge pairs over the whole knot.
    build_test_knot({{kSquare4, true}});
    out = run_words({"f", "n"});
    EXPECT_EQ(out, "edges 0 and 2\nedges 1 and 3\nkount is 2\n");

    // Resampling closed chains leaves their ends apart, which the sanity report names.
    build_test_knot({{kSquare4, true}});
    out = run_words({"f", "v"});
    EXPECT_EQ(out, "*** filament " + test_knot.filaments[0].name + " is insane with error code 4!\n");
    EXPECT_EQ(test_knot.configurationString(), "16c");
}

TEST(CopyCommand, UnknownLettersSayOnlyThat) {
    struct Row {
        const char* word;
        const char* text;
    } rows[] = {{"q", "unknown option `q'\n"}, {"9", "unknown option `9'\n"}, {" x", "unknown option ` '\n"},
                {"", "unknown option `'\n"},   {"{", "unknown option `{'\n"}, {"*", "unknown option `*'\n"},
                {"e", "unknown option `e'\n"}};
    for (const Row& r : rows) {
        build_test_knot({{kSquare4, true}});
        run_words({"f"});
        test_knot.filaments[0].edges.pop_back(); // insane now, but no report follows an unknown letter
        params.dirty = 0;
        EXPECT_EQ(run_words({r.word}), r.text) << r.word;
        EXPECT_EQ(params.dirty, 0) << r.word;
    }
}

TEST(CopyCommand, ToAndFromTheCurrentKnot) {
    five_components();
    run_words({"f", "R", "d", "t"});
    ASSERT_EQ(knot.component_count, 4);
    EXPECT_EQ(knot.component_table[0].last_bead - knot.component_table[0].first_bead, 3); // the old last
    EXPECT_EQ(knot.component_table[0].closed, 0);
    EXPECT_NE(knot.component_table[1].closed, 0);
    EXPECT_EQ(knot.bead_positions[0].x, 0.0);
    EXPECT_EQ(knot.bead_positions[0].z, 2.0);

    // The traced axis of a square written back as the knot.
    build_test_knot({{kSquare4, true}});
    run_words({"f", ".", "X", "T"});
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 2);
    EXPECT_EQ(knot.component_table[0].closed, 0);
    EXPECT_EQ(test_knot.numFilaments(), 1);
}

TEST(CopyCommand, ShiftByTheIntegerPartOfPar1) {
    build_test_knot({{kSquare4, true}});
    run_words({"f"});
    uint32_t third = test_knot.filaments[0].edges[2].id;
    double saved = params.par1;
    params.par1 = 2.7;
    testing::internal::CaptureStdout();
    std::string console = run_words({"z"});
    std::string out = testing::internal::GetCapturedStdout();
    params.par1 = saved;
    EXPECT_EQ(out, "par1 is 2\n");
    EXPECT_EQ(console, "");
    EXPECT_EQ(test_knot.filaments[0].edges[0].id, third);

    test_knot = Knot();
    params.par1 = 1e30;
    testing::internal::CaptureStdout();
    console = run_words({"z"});
    out = testing::internal::GetCapturedStdout();
    params.par1 = saved;
    EXPECT_EQ(out, "par1 is 2147483647\n");
    EXPECT_EQ(console, "nothing to shift\n");
}

TEST(MedialAxis, GrowthStepsSeedAndTrace) {
    Filament curve = closed_curve(kSquare4);
    axis_verbose = 0;
    reset_medial_axis();
    EXPECT_EQ(medial_axis.name, "medial axis");
    // An empty axis takes a vertex without an edge; the next step starts again from the curve.
    EXPECT_EQ(grow_medial_axis(curve, true, false), 1);
    EXPECT_EQ(medial_axis.numElements(), 1);
    EXPECT_EQ(medial_axis.numEdges(), 0);
    Vec3 first = medial_axis.vertices[0].point;
    EXPECT_NEAR(vector_length(&first), 0.2, 1e-12);
    EXPECT_TRUE(curve.contains(first));
    EXPECT_EQ(grow_medial_axis(curve, true, false), 1);
    EXPECT_EQ(medial_axis.numEdges(), 1);
    EXPECT_NEAR(vector_length(&medial_axis.vertices[1].point), 0.2, 1e-12); // again 0.2 from the corner

    // Seeding: one edge left, inside the curve, sane.
    reset_medial_axis();
    seed_medial_axis(curve);
    ASSERT_EQ(medial_axis.numEdges(), 1);
    EXPECT_EQ(medial_axis.sanityCheck(), 0);
    EXPECT_TRUE(curve.contains(medial_axis.edges[0].a.point));
    EXPECT_GT(curve.distanceTo(medial_axis.edges[0].a.point), 0.2);

    // A curve without edges gives no step.
    reset_medial_axis();
    EXPECT_EQ(grow_medial_axis(Filament(), true, false), 0);
    EXPECT_EQ(medial_axis.numElements(), 0);
}

TEST(MedialAxis, FullGrowthStaysInsideInStepsOfTheCircle) {
    // Every step is 0.2 long and ends inside the curve, clear of it; the growth ends on its own.
    Filament curve = closed_curve({{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}});
    axis_verbose = 0;
    reset_medial_axis();
    seed_medial_axis(curve);
    grow_medial_axis_fully(curve);
    ASSERT_GT(medial_axis.numEdges(), 20);
    EXPECT_LT(medial_axis.numEdges(), 1023);
    for (const Edge& e : medial_axis.edges) {
        EXPECT_NEAR(e.length(), 0.2, 1e-9);
        EXPECT_TRUE(curve.contains(e.b.point));
        EXPECT_GT(curve.distanceTo(e.b.point), 0.0);
    }
    double lo = 1e9, hi = -1e9;
    for (const Vertex& v : medial_axis.vertices) {
        lo = std::min(lo, v.point.x);
        hi = std::max(hi, v.point.x);
    }
    EXPECT_LT(lo, 1.0);
    EXPECT_GT(hi, 9.0);
    EXPECT_EQ(medial_axis.sanityCheck(), 0);
}

TEST(MedialAxis, TheAngleTestRefusesSharpTurns) {
    // An axis edge heading for a wall 0.1 beyond its end: the best point lies back and to the
    // side, a turn of well over 102.2 degrees.
    Filament curve = closed_curve({{-5, -5, 0}, {0.3, -5, 0}, {0.3, 5, 0}, {-5, 5, 0}});
    axis_verbose = 0;
    reset_medial_axis();
    medial_axis.addPoint(0, 0, 0);
    medial_axis.addPoint(0.2, 0, 0);
    Filament before = medial_axis;
    EXPECT_EQ(grow_medial_axis(curve, true, true), 0);
    EXPECT_EQ(medial_axis.numEdges(), 1);
    Vec3 best;
    Vec3 end{0.2, 0, 0}, previous{0, 0, 0};
    axis_verbose = 1;
    CaptureOutput out;
    EXPECT_EQ(choose_axis_step(curve, best, end, previous, true, false), 1);
    std::string text = out.take();
    axis_verbose = 0;
    EXPECT_EQ(text.find("turning angle is 11"), 0u) << text;
    EXPECT_GT(std::fabs(best.y), 0.15);
    // Without a direction any qualifying point is taken; a zero-length direction is refused.
    EXPECT_EQ(choose_axis_step(curve, best, end, end, true, false), 0);
    EXPECT_EQ(choose_axis_step(curve, best, end, end, false, true), 1);
}

TEST(MedialAxis, LettersForTheAxisEndsAndDistances) {
    build_test_knot({{kSquare4, true}});
    axis_verbose = 0;
    run_words({"f", ".", "X"});
    ASSERT_EQ(medial_axis.numEdges(), 1);
    run_words({"/", "/", ","});
    EXPECT_EQ(medial_axis.numEdges(), 4);
    run_words({"B", "F"});
    EXPECT_EQ(medial_axis.numEdges(), 2);
    medial_axis.rebuildElements();
    std::string out = run_words({"?"});
    // "\n\n", then the distance of each axis vertex from the square.
    std::string expect = "\n\n";
    for (const Vertex& v : medial_axis.vertices) {
        char line[64];
        std::snprintf(line, sizeof line, "%f\n", test_knot.filaments[0].distanceTo(v.point));
        expect += line;
    }
    EXPECT_EQ(out, expect);
    run_words({"F", "F"});
    EXPECT_EQ(medial_axis.numEdges(), 0);
    EXPECT_EQ(medial_axis.numElements(), 0);
    // An axis whose element list lost step with its edges is named by the sanity report.
    medial_axis.addPoint(0.5, 0.5, 0);
    medial_axis.addPoint(0.5, 1, 0);
    medial_axis.vertices.pop_back();
    EXPECT_EQ(run_words({"j"}), "*** filament medial axis is insane with error code 3!\n");
    reset_medial_axis();
    test_knot = Knot();
    EXPECT_EQ(run_words({"?"}), "\n\n");
}

TEST(MedialAxis, TracingEveryFilament) {
    build_test_knot({{kSquare4, true},
                     {{{10, 0, 1}, {14, 0, 1}, {14, 2, 1}, {10, 2, 1}}, true},
                     {{{20, 0, 0}, {23, 0, 0}, {20, 3, 0}}, true}});
    axis_verbose = 0;
    run_words({"f"});
    std::string out = run_words({"A"});
    EXPECT_EQ(out, "");
    ASSERT_EQ(test_knot.numFilaments(), 3);
    for (int i = 0; i < 3; i++) {
        const Filament& f = test_knot.filaments[i];
        EXPECT_EQ(f.name, std::to_string(i));
        EXPECT_EQ(f.closed, 0);
        ASSERT_GE(f.numEdges(), 2);
    }
    // The second curve lies at z = 1: its axis's ends are 0.5 lower, the inner points are not.
    const Filament& second = test_knot.filaments[1];
    EXPECT_DOUBLE_EQ(second.edges.front().a.point.z, 0.5);
    EXPECT_DOUBLE_EQ(second.edges.back().b.point.z, 0.5);
    EXPECT_DOUBLE_EQ(second.edges.front().b.point.z, 1.0);
    EXPECT_EQ(axis_verbose, 1);
    EXPECT_EQ(medial_axis.numElements(), 0);
    // The tracer now speaks.
    EXPECT_EQ(run_words({"."}), "axis init\n");
    axis_verbose = 0;

    test_knot = Knot();
    EXPECT_EQ(run_words({"A"}), "Nothing to trace\n");
}

TEST(KnotObjects, IqueryListsPositionsAndIds) {
    register_knot_object_commands();
    build_test_knot({{kSquare4, true}, {{{0, 0, 0}, {1, 0, 0}}, false}});
    run_words({"f"});
    CaptureOutput out;
    execute_command_line("iquery");
    std::string expect = "0: " + std::to_string(test_knot.filaments[0].id) + "\n1: " +
                         std::to_string(test_knot.filaments[1].id) + "\n";
    EXPECT_EQ(out.take(), expect);
    execute_command_line("ij");
    EXPECT_EQ(out.take(), "");
    test_knot = Knot();
    execute_command_line("iq");
    EXPECT_EQ(out.take(), "");
}

TEST(KnotObjects, DrawingGoesThroughTheHooks) {
    int saved_nseg = params.nsegments, saved_graphics = graphics_enabled;
    graphics_enabled = 0;
    params.nsegments = 6;
    build_test_knot({{kSquare4, true}, {{{0, 0, 0}, {1, 0, 0}}, false}});
    run_words({"f", "."});
    // Bead spheres come from the shared bead list straight into GL: writers (and these hooks) see
    // only the cylinders.
    const int sphere = 0;
    {
        CountingHooks hooks;
        draw_object_knots();
        // Square: 4 cylinders and 4 beads; open edge: 1 cylinder and 2 beads; empty axis: nothing.
        EXPECT_EQ(CountingHooks::quads, 5 * 6 + 6 * sphere);
        EXPECT_EQ(CountingHooks::vertices, 4 * CountingHooks::quads);
    }
    test_knot.filaments[0].hidden = true;
    medial_axis.addPoint(1, 1, 0);
    {
        CountingHooks hooks;
        draw_object_knots();
        EXPECT_EQ(CountingHooks::quads, 1 * 6 + 2 * sphere + sphere);
    }
    {
        // A cylinder between equal points draws nothing.
        CountingHooks hooks;
        Vec3 p{1, 2, 3};
        draw_cylinder_segment(0.1, &p, &p);
        EXPECT_EQ(CountingHooks::quads, 0);
    }
    params.nsegments = saved_nseg;
    graphics_enabled = saved_graphics;
}

TEST(KnotObjects, ComponentBuilderAppendsToTheCurrentKnot) {
    set_knot_name("");
    build_test_knot({{kSquare4, true}});
    Vec3 none{0, 0, 0};
    build_component(none, BUILD_BEGIN);
    EXPECT_EQ(builder_knot.name.rfind("Knot #", 0), 0u);
    build_component({5, 0, 0}, BUILD_POINT);
    build_component({6, 0, 0}, BUILD_POINT);
    build_component(none, BUILD_FINISH | BUILD_CLOSE);
    // Two points cannot close: the component stays open.
    ASSERT_EQ(knot.component_count, 2);
    EXPECT_EQ(knot.component_table[1].closed, 0);
    EXPECT_EQ(knot.component_table[1].last_bead - knot.component_table[1].first_bead, 1);
    EXPECT_EQ(knot.bead_positions[5].x, 6.0);

    // The finished knot took the builder's name; the next one begins with it.
    std::string first = builder_knot.name;
    ASSERT_NE(knot_name, nullptr);
    EXPECT_EQ(std::string(knot_name), first);
    build_component(none, BUILD_BEGIN);
    EXPECT_EQ(builder_knot.name, first);
    for (Vec3 p : Points{{0, 0, 9}, {1, 0, 9}, {1, 1, 9}}) build_component(p, BUILD_POINT);
    build_component(none, BUILD_FINISH | BUILD_CLOSE);
    ASSERT_EQ(knot.component_count, 3);
    EXPECT_NE(knot.component_table[2].closed, 0);
    EXPECT_EQ(knot.bead_count, 9);

    build_component(none, BUILD_BEGIN);
    for (Vec3 p : Points{{0, 0, 7}, {1, 0, 7}, {1, 1, 7}}) build_component(p, BUILD_POINT);
    build_component(none, BUILD_FINISH);
    ASSERT_EQ(knot.component_count, 4);
    EXPECT_EQ(knot.component_table[3].closed, 0);
}

TEST(KnotObjects, ApiKnotReplacesTheCurrentKnot) {
    build_test_knot({{kSquare4, true}, {kSquare4, true}});
    CaptureOutput out;
    clearKnot();
    add_filament_to_api_knot({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1);
    add_filament_to_api_knot({{5, 0, 0}, {6, 0, 0}}, 0);
    copy_api_knot_to_arena();
    EXPECT_EQ(out.take(), "clearKnot\nadd filament\nadd filament\ncopy to Arena\n");
    ASSERT_EQ(knot.component_count, 2);
    EXPECT_NE(knot.component_table[0].closed, 0);
    EXPECT_EQ(knot.bead_count, 5);
}
