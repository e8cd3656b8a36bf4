// The DNA looping display and the base-pair triads under a display: what each Show: bit draws
// (counted by the drawing), the zone list built once per close angle, nothing at all with the
// bits 0, and triads drawn plain and fancy from atom and base models without a GL error.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/command.h"
#include "core/parameters.h"
#include "dna/bptriad.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "model/draw_mode.h"
#include "render/objects/dna_looping_drawing.h"
#include "render/scene/frame.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/text/txt.h"
#include "ui/windows/windows.h"

namespace {
using graphics_test::display_ready;
using graphics_test::pump;

// The view window is selected after pump(), since handling events may leave another window current
// and GL calls act on the current one. glFinish() returns once the drawing is complete.
void draw_once() {
    pump();
    select_view_window();
    draw_view_window();
    glFinish();
}
}  // namespace

TEST(DnaLoopingDisplayGl, EachShowBitDrawsItsPart) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // The error flag is read below for these draws alone, not for whatever ran before them.
    while (glGetError() != GL_NO_ERROR) {
    }
    build_test_knot({});
    const int saved = sphere_display_flags;
    dna_loop_solution_found = 1;
    dna_params.close = 20;
    dna_set_close_angle();
    const struct {
        int bits;
        int cones, fans, arrows, zone_caps, points, labels, leaders, vector_labels;
    } cases[] = {
        {8, 2, 0, 0, 0, 0, 0, 0, 0},  {16, 0, 2, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 4, 0, 0, 0, 0, 4},
        {32, 0, 0, 0, 4, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 4, 4, 4, 0},  {511, 2, 2, 4, 4, 4, 4, 4, 4},
        {64 | 128, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        sphere_display_flags = c.bits;
        draw_once();
        const DnaLoopingDrawCounts& n = dna_looping_draw_counts;
        EXPECT_EQ(n.cones, c.cones) << c.bits;
        EXPECT_EQ(n.fans, c.fans) << c.bits;
        EXPECT_EQ(n.arrows, c.arrows) << c.bits;
        EXPECT_EQ(n.zone_caps, c.zone_caps) << c.bits;
        EXPECT_EQ(n.points, c.points) << c.bits;
        EXPECT_EQ(n.point_labels, c.labels) << c.bits;
        EXPECT_EQ(n.leader_lines, c.leaders) << c.bits;
        EXPECT_EQ(n.vector_labels, c.vector_labels) << c.bits;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // without a solution neither points nor labels
    dna_loop_solution_found = 0;
    sphere_display_flags = 2 | 4;
    draw_once();
    EXPECT_EQ(dna_looping_draw_counts.points, 0);
    EXPECT_EQ(dna_looping_draw_counts.point_labels, 0);
    EXPECT_EQ(dna_looping_draw_counts.arrows, 4);

    // an offset of 0.9 leaves the leader lines out
    dna_loop_solution_found = 1;
    dna_params.label_offset = 0.9;
    sphere_display_flags = 2;
    draw_once();
    EXPECT_EQ(dna_looping_draw_counts.point_labels, 4);
    EXPECT_EQ(dna_looping_draw_counts.leader_lines, 0);
    dna_params.label_offset = 0.7;

    // with the bits 0 the frame does not call the display at all
    dna_looping_draw_counts.cones = 99;
    sphere_display_flags = 0;
    draw_once();
    EXPECT_EQ(dna_looping_draw_counts.cones, 99);
    sphere_display_flags = saved;
    dna_loop_solution_found = 0;
}

TEST(DnaLoopingDisplayGl, TheZoneListIsBuiltOnceForEachCloseAngle) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    const int saved = sphere_display_flags;
    sphere_display_flags = 32;
    run_captured("ldna close 30");
    draw_once();
    // Taken after the first frame at 30 degrees, because this counter adds up across frames and
    // earlier tests may have raised it. The two further frames must leave it alone, and the change
    // to 60 adds exactly one.
    const int builds = dna_looping_draw_counts.zone_list_builds;
    draw_once();
    draw_once();
    EXPECT_EQ(dna_looping_draw_counts.zone_list_builds, builds);
    run_captured("ldna close 60");
    draw_once();
    EXPECT_EQ(dna_looping_draw_counts.zone_list_builds, builds + 1);
    sphere_display_flags = saved;
}

TEST(BptriadsGl, PlainAndFancyTriadsDrawWithoutAGlError) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    std::vector<Vec3> chain;
    for (int i = 0; i < 12; i++) chain.push_back({0.5 * i, 0, 0});
    build_test_knot({{chain, false}});
    run_captured("dna standard 34.3");
    // Four letters on 12 beads: the word fits three times.
    run_captured("dna sequence GATC");
    const int saved_mode = knot_drawing_mode;
    knot_drawing_mode = 1 | 0x400000;
    run_captured("dna dimensions 1 0.5 0.2");
    draw_once();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::string shape = "base-shape-test.txt";
    if (FILE* f = std::fopen(shape.c_str(), "w")) {
        // The unknown q command comes last, after the valid ones, so its message shows that the
        // reader got through the whole shape.
        std::fputs("% two atoms of a base\ns 0.5\nP\nt 1 0 0\nr 90 0 0 1\na 0 0 0 0\np\na 1 0 1 0\nq what\n\n", f);
        std::fclose(f);
    }
    run_captured("dna atom 2");
    run_captured("dna atom 0 1 1 0 0");
    run_captured("dna atom shape 5");
    run_captured("dna atom 1 0.5 0 0 1");
    run_captured("dna base 4");
    // The four bases made room for by "dna base 4" are numbered 0 to 3, and each loads the same
    // shape.
    for (int k = 0; k < 4; k++) {
        std::string out = run_captured(("dna base " + std::to_string(k) + " " + shape).c_str());
        EXPECT_NE(out.find("unrecognized command `q'"), std::string::npos) << out;
    }
    EXPECT_EQ(run_captured("dna base 0 -"), "");
    run_captured("dna draw fancy");
    EXPECT_EQ(bptriad.draw_mode, 1);
    draw_once();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    run_captured("dna draw toggle");
    EXPECT_EQ(bptriad.draw_mode, 0);
    // The shape is written to the working directory, so it is removed here, once the fancy frame
    // has been drawn.
    std::remove(shape.c_str());
    knot_drawing_mode = saved_mode;

    // the labels are text objects holding the letters as they are
    build_test_knot({{chain, false}, {{{0, 3, 0}, {1, 3, 0}, {2, 3, 0}}, false}});
    run_captured("dna sequence CAT");
    const int before = txt_object_count();
    run_captured("dna txt");
    // One text object per component, hence two. The assertion stops the test before txt_current is
    // used if none were made.
    ASSERT_EQ(txt_object_count(), before + 2);
    // The letters run on across components: bead 12 takes letter 12 mod 3 = 0, the C. A first
    // chain of 13 beads would give "ATC" here.
    EXPECT_EQ(txt_current->s, "1: CAT");  // 12 beads before it: the word starts over
}
