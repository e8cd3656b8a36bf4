// Reaction-path trees and the knot-distance front of the Velmora tool, in process: the nodes a
// search creates (rational knots one crossing change apart, down to the unknot), the layout in the
// plane, rpdata's refusals and short files, the six remembered trees, the distance-1 list, the
// remembered 3-D path pairs and the escaping of KnotDistance words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/runtime.h"
#include "invariants/distance_neighbours.h"
#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"
#include "output_capture.h"
#include "velmora/knot_distances.h"
#include "velmora/reaction_paths.h"
#include "velmora/velmora_state.h"

namespace {

struct ReactionPaths : ::testing::Test {
    int saved_graphics = graphics_enabled;
    int saved_legacy = velmora_state.legacy;
    void SetUp() override {
        if (!command_exists("tsolver")) register_all_commands();
        add_search_dirs(QX_SOURCE_HOME "/tables", "r");
        graphics_enabled = 0;
        velmora_state.legacy = 0;
        velmora_state.distance_format = 4;
        velmora_state.distance_file.clear();
        install_reaction_tree_hooks({});
    }
    void TearDown() override {
        free_remembered_reaction_trees();
        graphics_enabled = saved_graphics;
        velmora_state.legacy = saved_legacy;
        velmora_state.distance_format = 4;
        velmora_state.distance_file.clear();
    }
};

std::vector<std::string> fractions_in_creation_order(const ReactionPathNode* root) {
    std::vector<std::string> out;
    for (const ReactionPathNode* n = root; n; n = n->next) out.push_back(std::to_string(n->p) + "/" + std::to_string(n->q));
    return out;
}

// 5_1 = N(5/1) reaches the trefoil and 5_2 = N(7/5) by one crossing change; 5_2 reaches the
// unknot, the trefoil and 5_1 again, which are expanded only the first time; every path ends at
// the unknot, which is never expanded.
TEST_F(ReactionPaths, TreeOfFiveOneInCreationOrderWithTheRepeatedKnotsExpandedOnce) {
    CaptureOutput out;
    find_reaction_pathway(5, 1, 0, 2);
    const ReactionPathNode* root = velmora_state.tree_root;
    ASSERT_NE(root, nullptr) << out.take();
    EXPECT_EQ(fractions_in_creation_order(root),
              (std::vector<std::string>{"5/1", "3/1", "7/5", "1/1", "1/1", "3/1", "5/1"}));
    EXPECT_EQ(root->xings, 5);
    ASSERT_EQ(root->child_count, 2);
    const ReactionPathNode* trefoil = root->children[0];
    const ReactionPathNode* five_two = root->children[1];
    EXPECT_EQ(trefoil->parent, root);
    ASSERT_EQ(trefoil->child_count, 1);
    EXPECT_EQ(trefoil->expanded, 1);
    EXPECT_EQ(trefoil->children[0]->xings, 0) << "the unknot";
    ASSERT_EQ(five_two->child_count, 3);
    EXPECT_EQ(five_two->children[0]->xings, 0) << "the unknot";
    for (int k : {1, 2}) {
        const ReactionPathNode* seen_again = five_two->children[k];
        EXPECT_EQ(seen_again->expanded, 0) << seen_again->p;
        EXPECT_EQ(seen_again->child_count, 0) << seen_again->p;
    }
    EXPECT_EQ(velmora_state.tree_expanding, nullptr) << "no rpdata may follow an ended search";
    EXPECT_NE(out.take().find("found rpath in "), std::string::npos);
}

// Labels 40 pixels wide: the box is 7 pixels beyond the text each side, 12 up and down; the root's
// children go round the circle from -pi, a grandchild fans over a quarter circle about its parent's
// direction, every link 102.2 long.
TEST_F(ReactionPaths, LayoutPlacesChildrenOnCirclesOfTheLinkLength) {
    install_reaction_tree_hooks({[](const char*) { return 40; }});
    ReactionPathNode* root = new_reaction_path_node(7, 3, nullptr);
    for (int k = 0; k < 2; k++) root->children.push_back(new_reaction_path_node(3 - 2 * k, 1, root));
    root->child_count = 2;
    ReactionPathNode* right = root->children[1];
    for (int k = 0; k < 2; k++) right->children.push_back(new_reaction_path_node(1, 1, right));
    right->child_count = 2;
    layout_reaction_tree(root, 0, 0, 0, 2 * M_PI);
    const double L = 102.2;
    struct Row {
        const ReactionPathNode* node;
        double x, y;
    } rows[] = {{root, 0, 0},
                {root->children[0], -L, 0},
                {right, L, 0},
                {right->children[0], L + L * std::cos(-M_PI / 4), L * std::sin(-M_PI / 4)},
                {right->children[1], L + L * std::cos(0.0), 0}};
    for (const Row& r : rows) {
        EXPECT_NEAR(r.node->position.x, r.x, 1e-9) << r.node->p << "/" << r.node->q;
        EXPECT_NEAR(r.node->position.y, r.y, 1e-9);
        EXPECT_DOUBLE_EQ(r.node->text_offset.x, -20);
        EXPECT_DOUBLE_EQ(r.node->text_offset.y, -5);
        EXPECT_DOUBLE_EQ(r.node->box_low.x, -27);
        EXPECT_DOUBLE_EQ(r.node->box_high.y, 12);
    }
    free_reaction_tree(root);
}

TEST_F(ReactionPaths, RpdataIsRefusedWithoutANodeAndAShortFileKeepsThePairsRead) {
    std::string file = make_temp_file_name();
    ASSERT_TRUE(write_fraction_pair_file(file, {{3, 1}, {-5, 2}}));
    {
        CaptureOutput out;
        read_reaction_path_children(2, file.c_str());
        EXPECT_NE(out.take().find("no reaction-path node is being expanded"), std::string::npos);
    }
    ReactionPathNode* node = new_reaction_path_node(7, 3, nullptr);
    velmora_state.tree_root = velmora_state.tree_last = velmora_state.tree_expanding = node;
    {
        CaptureOutput out;
        read_reaction_path_children(5, file.c_str());
        EXPECT_NE(out.take().find("ends after 2 of 5 pairs"), std::string::npos);
    }
    ASSERT_EQ(node->child_count, 2);
    ASSERT_EQ(node->children.size(), 2u);
    EXPECT_EQ(node->children[1]->p, -5);
    EXPECT_EQ(node->children[1]->q, 2);
    EXPECT_EQ(node->children[1]->parent, node);
    EXPECT_EQ(velmora_state.tree_last, node->children[1]);
    {
        CaptureOutput out;
        read_reaction_path_children(1, file.c_str());
        EXPECT_NE(out.take().find("has its children already"), std::string::npos);
        EXPECT_EQ(node->child_count, 2);
    }
    ReactionPathNode* empty = new_reaction_path_node(5, 2, nullptr);
    velmora_state.tree_expanding = empty;
    read_reaction_path_children(0, file.c_str());
    EXPECT_EQ(empty->child_count, 0);
    read_reaction_path_children(-7, file.c_str());
    EXPECT_EQ(empty->child_count, 0);
    {
        CaptureOutput out;
        read_reaction_path_children(2, "no-such-pair-file.bin");
        EXPECT_NE(out.take().find("Can't open temporary file."), std::string::npos);
    }
    std::remove(file.c_str());
    free_reaction_tree(node);
    free_reaction_tree(empty);
    velmora_state.tree_root = velmora_state.tree_last = velmora_state.tree_expanding = nullptr;
}

// Six slots, newest first; a seventh tree pushes the oldest out (freed; the sanitizer build sees
// a double free or a leak), and asking for a remembered knot gives the same tree back.
TEST_F(ReactionPaths, SixTreesAreRememberedNewestFirstAndPerDistanceFormat) {
    CaptureOutput out;
    const int knots[7][2] = {{3, 1}, {5, 2}, {7, 3}, {5, 1}, {7, 5}, {13, 3}, {9, 2}};
    std::vector<const ReactionPathNode*> roots;
    for (const auto& k : knots) {
        find_reaction_pathway(k[0], k[1], 0, 2);
        roots.push_back(velmora_state.tree_root);
    }
    for (int slot = 0; slot < 6; slot++) EXPECT_EQ(velmora_state.remembered_trees[slot].root, roots[6 - slot]);
    find_reaction_pathway(7, 3, 0, 2);
    EXPECT_EQ(velmora_state.tree_root, roots[2]) << "remembered";
    out.take();
    find_reaction_pathway(3, 1, 0, 2);
    EXPECT_NE(out.take().find("Reaction pathway from N(3/1)"), std::string::npos) << "pushed out, so built again";
    execute_command_line("tsolver tdist uncomp");
    out.take();
    find_reaction_pathway(9, 2, 0, 2);
    EXPECT_NE(out.take().find("Reaction pathway from N(9/2)"), std::string::npos) << "other format, built again";
    EXPECT_EQ(velmora_state.remembered_trees[0].distance_format, 2);
    EXPECT_EQ(velmora_state.remembered_trees[1].distance_format, 4);
}

// 5_2 = N(7/3) is one crossing change from the unknot and from the trefoil (and from knots of
// more crossings, which the table lists after them).
TEST_F(ReactionPaths, DistanceOneListOfFiveTwoAndItsRefusals) {
    CaptureOutput out;
    velmora_state.last_distance_pair[0] = velmora_state.last_distance_pair[1] = -10221022;
    struct Row {
        int A, B;
        bool ok;
        const char* message;
    } rows[] = {{6, 4, false, "A and B must be co-prime"}, {4, 1, false, "A must be odd"}, {7, 3, true, "A: construct"}};
    for (const Row& r : rows) {
        velmora_state.A = r.A, velmora_state.B = r.B;
        EXPECT_EQ(find_distance_one_knots(), r.ok) << r.A << "/" << r.B;
        EXPECT_NE(out.take().find(r.message), std::string::npos) << r.A << "/" << r.B;
    }
    ASSERT_TRUE(velmora_state.distance_list);
    const FractionList& list = *velmora_state.distance_list;
    EXPECT_EQ(list.index, 0);
    ASSERT_GE(list.count, 2);
    ASSERT_EQ(list.first.size(), size_t(list.count));
    // In table order the knots of lower crossing number come first: only the unknot and 3_1.
    EXPECT_EQ(std::make_pair(list.first[0], list.second[0]), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(list.first[1], list.second[1]), std::make_pair(3, 1));
    int slot = rational_knot_slot(7, 3), moves = 0;
    for (int k = 0; k < kRationalSlots; k++) moves += k != slot && distance_one_move(slot, k);
    EXPECT_EQ(list.count, moves);
    for (int k = 0; k < list.count; k++)
        EXPECT_TRUE(distance_one_move(slot, rational_knot_slot(list.first[k], list.second[k]))) << k;
    EXPECT_TRUE(find_distance_one_knots());
    EXPECT_EQ(out.take().find("A: construct"), std::string::npos) << "the same pair asks nothing again";
    // Through the constructor too: a second search for the same knot runs nothing.
    velmora_state.legacy = 1;
    velmora_state.A = 5, velmora_state.B = 2;
    find_distance_one_knots();
    EXPECT_NE(out.take().find("A: construct KnotDistance 2718281 5 2 "), std::string::npos);
    EXPECT_TRUE(find_distance_one_knots());
    EXPECT_EQ(out.take().find("construct"), std::string::npos);
    velmora_state.A = velmora_state.B = 1;
}

// The constructor's answer (a pair file and the sub-command line naming it) holds the list the
// in-process search makes, for the distance-1 zoo and for a bounded tree node.
TEST_F(ReactionPaths, ConstructorPairFilesHoldTheInProcessLists) {
    struct Row {
        int p, q, flags, bound;
        const char* line;
    } rows[] = {{7, 3, 4, 0, "tsolver distances \"%s.pairs\" %d"}, {13, 3, 5, 7, "tsolver rpdata 13 3 %d \"%s.pairs\""}};
    for (const Row& r : rows) {
        std::string base = make_temp_file_name();
        std::string command = std::string(QX_HELPER_DIR "/QX-cons-KnotDistance ") + base + " 0 2718281 " +
                              std::to_string(r.p) + " " + std::to_string(r.q) + " /no#20such/file /tmp " +
                              std::to_string(r.flags) + (r.bound ? " " + std::to_string(r.bound) : "") + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
        std::vector<std::pair<int, int>> expected, got;
        std::string error;
        ASSERT_TRUE(load_distance_data(QX_SOURCE_HOME "/tables/tDistvalues3.lzwe"));
        ASSERT_TRUE(distance_one_neighbours(r.p, r.q, r.bound, &expected, &error)) << error;
        char line[600];
        if (r.bound)
            std::snprintf(line, sizeof line, r.line, int(expected.size()), base.c_str());
        else
            std::snprintf(line, sizeof line, r.line, base.c_str(), int(expected.size()));
        EXPECT_NE(output.find(line), std::string::npos) << output;
        FILE* f = std::fopen((base + ".pairs").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read_fraction_pairs(f, int(expected.size()) + 1, &got), int(expected.size()));
        std::fclose(f);
        EXPECT_EQ(got, expected);
        std::remove((base + ".pairs").c_str());
        std::remove(base.c_str());
    }
}

TEST_F(ReactionPaths, RememberedPairsShiftAfterSixAndIgnoreRepeats) {
    graphics_enabled = 1;
    for (auto& r : velmora_state.remembered_paths) r = VelmoraState::RememberedPath();
    velmora_state.remembered_count = 0;
    for (int k = 1; k <= 7; k++) remember_3d_path(k * 2 + 1, 1, 1, 1);
    remember_3d_path(15, 1, 1, 1);  // already held
    EXPECT_EQ(velmora_state.remembered_count, 7);
    for (int slot = 0; slot < 6; slot++) {
        EXPECT_EQ(velmora_state.remembered_paths[slot].A, (slot + 2) * 2 + 1);
        EXPECT_TRUE(velmora_state.remembered_paths[slot].button_shown);
    }
    EXPECT_STREQ(velmora_state.remembered_paths[5].label, "15/1 <> 1/1");
    for (auto& r : velmora_state.remembered_paths) r = VelmoraState::RememberedPath();
    velmora_state.remembered_count = 0;
}

TEST(KnotDistanceWords, EveryByteOutsideTheSafeSetIsHexAndDecodesBack) {
    struct Row {
        const char* text;
        const char* escaped;
    } rows[] = {{"/home/a_b/x-1.dat.gz", "/home/a_b/x-1.dat.gz"},
                {"my dir/100%#1", "my#20dir/100#25#231"},
                {"a;b\"c$(d)`e'", "a#3bb#22c#24#28d#29#60e#27"},
                {"\xc3\xa9\t\n", "#c3#a9#09#0a"}};
    for (const Row& r : rows) {
        EXPECT_EQ(escape_distance_word(r.text), r.escaped);
        EXPECT_EQ(unescape_hex_argument(escape_distance_word(r.text)), r.text);
    }
}

}  // namespace
