// Graph mode drawn under a display (Xvfb in CI): a coloured random tree gets the hues
// hstart + depth x hincr within its first frame, and a coloured path shows its edges in those hues
// (pixel classes by dominant channel). Without a display every test is skipped.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <vector>

#include "construct/graph.h"
#include "construct/graph_model.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/frame.h"
#include "render/colour/materials.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/graph_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

struct GraphGl : ::testing::Test {
    Parameters saved;
    int saved_mode = 0;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        saved = params;
        saved_mode = knot_drawing_mode;
        set_draw_method("normal");
        params.background = 0;
        params.HVA = 1;
        if (knot.bead_capacity < 1000) allocate_beads(1000, 1);
        graph = GraphModel();
        graph.matrix_allocated = true;
        knot_drawing_mode = DRAW_CYLINDERS;
    }
    void TearDown() override {
        if (!display_ready()) return;
        params = saved;
        knot_drawing_mode = saved_mode;
        for (int i = 0; i < kMaterialSlots; i++) material_table[i] = default_material_table[i];
        graph = GraphModel();
        knot.bead_count = 0;
    }
};

std::vector<unsigned char> draw_frame(int* w, int* h) {
    pump();
    set_double_buffering(0);
    draw_view_window();
    std::vector<unsigned char> rgb = read_view_pixels(w, h);
    set_double_buffering(1);
    return rgb;
}

TEST_F(GraphGl, ColouredTreeTakesItsHuesInTheFirstFrame) {
    CaptureOutput out;
    sRand(5);
    construct_random_tree(2, 200, 4, 0.6, 0.3);
    ASSERT_GE(knot.bead_count, 10);
    execute_command_line("cgraph 10 25");
    ASSERT_TRUE(graph.colouring);
    int w = 0, h = 0;
    draw_frame(&w, &h);
    std::vector<int> depth = graph_depths();
    for (int b = 0; b < knot.bead_count; b++)
        EXPECT_DOUBLE_EQ(knot.bead_velocities[b].x, 10 + depth[b] * 25.0) << "bead " << b << " depth " << depth[b];
}

TEST_F(GraphGl, ColouredPathShowsOneHuePerDepth) {
    CaptureOutput out;
    construct_random_tree(1, 5, 4, 1, 0);  // the path 0 - 1 - 2 - 3
    ASSERT_EQ(knot.bead_count, 4);
    for (int b = 0; b < 4; b++) knot.bead_positions[b] = Vec3{-7.5 + 5.0 * b, 0, 0};
    params.cyl_rad = 0.9;
    execute_command_line("cgraph 0 120");  // red, green, blue edges from the parents' hues
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = draw_frame(&w, &h);
    // Pixels whose brightest channel leads the others clearly, by class; their mean x per class.
    double sum[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = pixel_at(rgb, w, x, y);
            for (int c = 0; c < 3; c++)
                if (p[c] > 60 && p[c] > p[(c + 1) % 3] + 40 && p[c] > p[(c + 2) % 3] + 40) sum[c] += x, count[c]++;
        }
    for (int c = 0; c < 3; c++) ASSERT_GT(count[c], 200) << "class " << c;
    EXPECT_LT(sum[0] / count[0], sum[1] / count[1]) << "red left of green";
    EXPECT_LT(sum[1] / count[1], sum[2] / count[2]) << "green left of blue";
    EXPECT_DOUBLE_EQ(knot.bead_velocities[3].x, 360);

    // One relaxation iteration turns the colouring off; the next frame draws one material.
    relax_graph(1);
    EXPECT_FALSE(graph.colouring);
}

}  // namespace
