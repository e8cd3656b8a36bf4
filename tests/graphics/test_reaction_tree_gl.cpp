// The reaction-path tree's window mode on the live view window: the tree of 5_2 = N(7/3) drawn as
// boxes joined by lines, the link under the pointer picked within its 5-pixel band, a click on it
// setting A/B and Z/V, a click on the background only dragging, and a resize keeping the tree's
// height. Skipped without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/command.h"
#include "core/files.h"
#include "render/scene/gl_state.h"
#include "graphics_support.h"
#include "tangles/tangle_services.h"
#include "ui/modes/modes.h"
#include "ui/windows/windows.h"
#include "velmora/reaction_paths.h"
#include "velmora/velmora_state.h"

namespace {

using graphics_test::display_ready;

struct ReactionTreeGl : ::testing::Test {
    int w = 0, h = 0;
    // The tool's state as the tests found it comes back after (the path search changes it).
    VelmoraState saved;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        saved = velmora_state;
        add_search_dirs(QX_SOURCE_HOME "/tables", "r");
        free_remembered_reaction_trees();
        execute_command_line("tsolver legacy 0");
        execute_command_line("tsolver rpath 7 3");
        for (int i = 0; i < 5; i++) glutMainLoopEvent();
        w = window_table[VIEW_WINDOW].width;
        h = window_table[VIEW_WINDOW].height;
    }
    void TearDown() override {
        if (!display_ready()) return;
        set_interaction_mode(0);
        free_remembered_reaction_trees();
        velmora_state = saved;
    }
    // Window coordinates as GLUT gives them (y down) of a point of the tree's plane.
    int gx(double x) const { return int(std::lround(velmora_state.tree_origin.x + x + w / 2.0)); }
    int gy(double y) const { return int(std::lround(h - (velmora_state.tree_origin.y + y))); }
};

TEST_F(ReactionTreeGl, TreeIsDrawnInModeTwentyWithItsBoxes) {
    ASSERT_EQ(interaction_mode, 20);
    ASSERT_NE(velmora_state.tree_root, nullptr);
    EXPECT_DOUBLE_EQ(velmora_state.tree_origin.y, h / 2.0) << "placed at mid height";
    set_double_buffering(0);  // drawn into the buffer that is read back
    reaction_path_tree_display_function();
    set_double_buffering(1);
    // 7/3 with 1/1, 3/1 (and the unknot below it) and 5/1; 5/1 with 3/1 and 7/5; 7/5 with 1/1,
    // 3/1 and 5/1.
    EXPECT_EQ(velmora_state.node_counter, 10);
    int rw = 0, rh = 0;
    std::vector<unsigned char> rgb = graphics_test::read_view_pixels(&rw, &rh);
    ASSERT_EQ(rw, w);
    // The root's box reaches 7 pixels beyond its label: a point in that margin is box colour.
    const ReactionPathNode* root = velmora_state.tree_root;
    int bx = int(velmora_state.tree_origin.x + w / 2.0 + root->box_high.x - 3);
    int by = int(velmora_state.tree_origin.y + 8);
    const unsigned char* p = graphics_test::pixel_at(rgb, rw, bx, by);
    EXPECT_NEAR(p[0], 0.1 * 255, 3);
    EXPECT_NEAR(p[1], 0.25 * 255, 3);
    EXPECT_NEAR(p[2], 0.4 * 255, 3);
    const unsigned char* far_away = graphics_test::pixel_at(rgb, rw, 5, rh - 5);
    EXPECT_FALSE(far_away[2] > 90 && far_away[2] < 115 && far_away[0] < 40) << "background is no box";
    // The "10 nodes" line: white 8x13 text centred at the bottom, at y = 30.
    int white = 0;
    for (int y = 28; y < 44; y++)
        for (int x = rw / 2 - 40; x < rw / 2 + 40; x++) {
            const unsigned char* q = graphics_test::pixel_at(rgb, rw, x, y);
            white += q[0] == 255 && q[1] == 255 && q[2] == 255;
        }
    EXPECT_GT(white, 30);
}

TEST_F(ReactionTreeGl, PointerNearALinkPicksItAndAClickSolvesBetweenItsKnots) {
    const ReactionPathNode* root = velmora_state.tree_root;
    ASSERT_EQ(root->child_count, 3);
    const ReactionPathNode* trefoil = root->children[1];
    ASSERT_EQ(trefoil->p, 3);
    Vec3 a = root->position, b = trefoil->position;
    double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    double length = std::hypot(b.x - a.x, b.y - a.y), nx = -(b.y - a.y) / length, ny = (b.x - a.x) / length;
    reaction_path_tree_passive_motion_function(gx(mx + 3 * nx), gy(my + 3 * ny));
    EXPECT_EQ(velmora_state.tree_picked, trefoil) << "3 pixels off the link";
    reaction_path_tree_passive_motion_function(gx(mx + 9 * nx), gy(my + 9 * ny));
    EXPECT_EQ(velmora_state.tree_picked, nullptr) << "9 pixels off the link";
    const ReactionPathNode* unknot = trefoil->children[0];
    reaction_path_tree_passive_motion_function(gx((b.x + unknot->position.x) / 2), gy((b.y + unknot->position.y) / 2));
    EXPECT_EQ(velmora_state.tree_picked, unknot);
    reaction_path_tree_display_function();
    reaction_path_tree_mouse_function(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    reaction_path_tree_mouse_function(GLUT_LEFT_BUTTON, GLUT_UP, 10, 10);
    EXPECT_EQ(velmora_state.A, 3);
    EXPECT_EQ(velmora_state.B, 1);
    EXPECT_EQ(velmora_state.Z, 1);
    EXPECT_EQ(velmora_state.V, 1);
    EXPECT_NE(interaction_mode, 20) << "the click leaves the tree";
}

TEST_F(ReactionTreeGl, BackgroundClickOnlyDragsAndResizeKeepsTheHeight) {
    velmora_state.A = 1, velmora_state.B = 1, velmora_state.Z = 3, velmora_state.V = 1;
    reaction_path_tree_passive_motion_function(5, 5);
    ASSERT_EQ(velmora_state.tree_picked, nullptr);
    Vec3 start = velmora_state.tree_origin;
    reaction_path_tree_mouse_function(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    reaction_path_tree_motion_function(130, 80);
    reaction_path_tree_mouse_function(GLUT_LEFT_BUTTON, GLUT_UP, 130, 80);
    EXPECT_DOUBLE_EQ(velmora_state.tree_origin.x, start.x + 30);
    EXPECT_DOUBLE_EQ(velmora_state.tree_origin.y, start.y + 20);
    EXPECT_EQ(velmora_state.A, 1);
    EXPECT_EQ(velmora_state.Z, 3);
    EXPECT_EQ(interaction_mode, 20);
    double y = velmora_state.tree_origin.y;
    reaction_path_tree_reshape_function(w, h + 100);
    EXPECT_DOUBLE_EQ(velmora_state.tree_origin.y, y + 50);
    reaction_path_tree_reshape_function(w, h);
    EXPECT_DOUBLE_EQ(velmora_state.tree_origin.y, y);
}

TEST_F(ReactionTreeGl, OneNodeTreeOfTheUnknot) {
    execute_command_line("tsolver rpath 1 1");
    ASSERT_NE(velmora_state.tree_root, nullptr);
    EXPECT_EQ(velmora_state.tree_root->child_count, 0);
    reaction_path_tree_display_function();
    EXPECT_EQ(velmora_state.node_counter, 1);
}

}  // namespace
