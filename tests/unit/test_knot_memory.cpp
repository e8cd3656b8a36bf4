// The knot memory: storing and loading named knots, combining, undo snapshots and their arming,
// and the size of a stored snapshot.
#include <gtest/gtest.h>

#include <cstring>

#include "model/knot_memory.h"
#include "core/parameters.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "tests/unit/knot_test_support.h"

namespace {

// Beads 0 to 2 form a closed triangle and beads 3 and 4 an open chain, so a stored knot holds both
// kinds of link. The name and the twist are set after the build, as marks by which a load can be
// recognised.
void two_components() {
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}, {{{5, 0, 0}, {6, 0, 0}}, false}});
    std::strcpy(knot.component_table[0].name, "ring");
    knot.component_table[1].twist = 2.0;
}

// The memo store is shared by the whole program, so it is emptied on both sides of a test: a
// leftover entry would upset the existence and size checks.
class KnotMemory : public ::testing::Test {
protected:
    void SetUp() override { clear_memo_store(); }
    void TearDown() override { clear_memo_store(); }
};

}  // namespace

TEST_F(KnotMemory, StoreAndLoadBringBackBeadsAndRecords) {
    two_components();
    ASSERT_EQ(save_knot_to_memory("pair"), 1);
    // Replaces the live knot and blanks the name, so the values checked after the load must come
    // from the store.
    build_test_knot({{{{9, 9, 9}, {8, 8, 8}}, false}});
    knot.component_table[0].name[0] = '\0';
    ASSERT_EQ(load_knot_from_memory("pair", 0, 1, 0), 1);
    ASSERT_EQ(knot.component_count, 2);
    ASSERT_EQ(knot.bead_count, 5);
    EXPECT_DOUBLE_EQ(knot.bead_positions[4].x, 6.0);
    EXPECT_STREQ(knot.component_table[0].name, "ring");
    EXPECT_DOUBLE_EQ(knot.component_table[1].twist, 2.0);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    // The triangle is closed, so the link of its last bead wraps to bead 0.
    EXPECT_EQ(knot.next_bead[2], 0);
    EXPECT_EQ(load_knot_from_memory("absent", 0, 1, 0), 0);
}

TEST_F(KnotMemory, CombineAppendsAndPlainLoadIntoEmptyKnot) {
    two_components();
    save_knot_to_memory("pair");
    build_test_knot({{{{9, 9, 9}, {8, 8, 8}}, false}});
    ASSERT_EQ(load_knot_from_memory("pair", 1, 1, 0), 1);
    EXPECT_EQ(knot.component_count, 3);
    EXPECT_EQ(knot.bead_count, 7);
    // The two beads already present keep indices 0 and 1, so the loaded triangle starts at 2.
    EXPECT_EQ(knot.component_table[1].first_bead, 2);
    EXPECT_STREQ(knot.component_table[1].name, "ring");
    // Stored links are shifted with the beads: the triangle now fills 2 to 4, and its first bead
    // is preceded by its last.
    EXPECT_EQ(knot.prev_bead[2], 4);
    build_test_knot({});
    ASSERT_EQ(load_knot_from_memory("pair", 1, 1, 0), 1);
    EXPECT_EQ(knot.component_count, 2);
}

TEST_F(KnotMemory, EmptyKnotRemovesOrStoresNothing) {
    two_components();
    save_knot_to_memory("x");
    build_test_knot({});
    // Saving an empty knot under a used name deletes that entry.
    save_knot_to_memory("x");
    save_knot_to_memory("y");
    EXPECT_FALSE(memo_entry_exists("x"));
    EXPECT_FALSE(memo_entry_exists("y"));
    EXPECT_EQ(memo_store_size(), 0);
}

TEST_F(KnotMemory, UndoSnapshotsNeedTheArmedFlag) {
    two_components();
    undo_armed = 0;
    EXPECT_FALSE(save_undo_state());
    undo_armed = 1;
    EXPECT_TRUE(save_undo_state());
    EXPECT_FALSE(save_undo_state()); // one per user action
    EXPECT_TRUE(memo_entry_exists("undo0"));
    undo_armed = 1;
    build_test_knot({});
    EXPECT_FALSE(save_undo_state()); // nothing to store
}

TEST_F(KnotMemory, UndoRestoresNewestThenStepsBackWithinASecond) {
    for (int k = 0; k < 3; k++) {
        build_test_knot({{{{double(k), 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}});
        // A successful snapshot uses up the flag, so it is armed again in each round. The three
        // snapshots differ in the x of bead 0: 0, 1 and 2.
        undo_armed = 1;
        save_undo_state();
    }
    build_test_knot({{{{7, 7, 7}, {1, 0, 0}}, false}});
    perform_undo("");
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, 2.0);
    EXPECT_TRUE(memo_entry_exists("redo"));
    perform_undo("");
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, 1.0);
    // After "init" there is no snapshot to go back to, so the next undo leaves x at 7.
    perform_undo("init");
    build_test_knot({{{{7, 7, 7}, {1, 0, 0}}, false}});
    perform_undo("");
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, 7.0);
}

TEST_F(KnotMemory, EntryAsKnotAndSnapshotSize) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 1000; i++) pts.push_back(Vec3{double(i), 0, 0});
    build_test_knot({{pts, true}});
    save_knot_to_memory("big");
    // Positions packed, plus one record per component.
    EXPECT_LE(memo_store_bytes(), 1000 * sizeof(Vec3) + sizeof(ComponentRecord));
    Knot k;
    ASSERT_TRUE(memo_entry_as_knot("big", k));
    EXPECT_EQ(k.configurationString(), "1000c");
    EXPECT_EQ(k.filaments[0].vertices[999].index, 999);
}
