// The console ring as the command window shows it, and the window registry's pure parts.
#include <gtest/gtest.h>

#include <string>

#include "core/output.h"
#include "ui/windows/console.h"
#include "ui/windows/windows.h"

namespace {

// Gives each test an empty, open console with the cursor at the start and column mode off. These
// are globals, so TearDown closes the console again for later tests. The ring is read from
// console_line, the newest line, and older lines follow at rising indices that wrap at
// kConsoleLines.
struct ConsoleFixture : ::testing::Test {
    void SetUp() override {
        console_clear_ring();
        console_line = 0;
        console_column = 0;
        console_column_mode = 0;
        console_open = 1;
    }
    void TearDown() override {
        console_open = 0;
        console_column_mode = 0;
    }
    // Line k back from the newest (0 = newest).
    static std::string line(int k) { return console_ring[(console_line + k) % kConsoleLines]; }
};

TEST_F(ConsoleFixture, LongTextWrapsAt128Characters) {
    // 300 characters fill two lines of 128 and leave 44 on the newest.
    std::string text(300, 'x');
    console_text_write(text.c_str());
    EXPECT_EQ(line(2), std::string(128, 'x'));
    EXPECT_EQ(line(1), std::string(128, 'x'));
    EXPECT_EQ(line(0), std::string(44, 'x'));
}

TEST_F(ConsoleFixture, BackspaceMovesBackWithoutErasing) {
    // The two backspaces take the cursor from column 3 to column 1. X replaces b and the line ends
    // behind it, so c is no longer shown.
    console_text_write("abc\b\bX");
    EXPECT_EQ(line(0), "aX");
}

TEST_F(ConsoleFixture, NewlinesStartLinesNewestLast) {
    console_text_write("first\nsecond\n");
    EXPECT_EQ(line(0), "");
    EXPECT_EQ(line(1), "second");
    EXPECT_EQ(line(2), "first");
}

TEST_F(ConsoleFixture, ColumnModePadsToThirtyColumnCells) {
    console_column_mode = 1;
    // A newline moves on to the next cell, at columns 30, 60 and 90. The one after d goes only to
    // column 98, and the one after e starts a new line, which leaves 99 characters.
    console_text_write("a\nb\nc\nd\ne\n");
    std::string l = line(1);
    ASSERT_EQ(l.size(), 99u);
    EXPECT_EQ(l[0], 'a');
    EXPECT_EQ(l[30], 'b');
    EXPECT_EQ(l[60], 'c');
    EXPECT_EQ(l[90], 'd');
    EXPECT_EQ(l[98], 'e');
    EXPECT_EQ(line(0), "");
}

TEST_F(ConsoleFixture, ColumnModeDropsNewlineAtCellStart) {
    console_column_mode = 1;
    // The two leading newlines find the cursor at column 0 and add nothing. The last one pads ab
    // to 30 columns.
    console_text_write("\n\nab\n");
    EXPECT_EQ(line(0), "ab" + std::string(28, ' '));
}

TEST(WindowRegistry, NamesAndGeometry) {
    // Several names share a slot. A name must match in full and in case, so View and mon find
    // nothing.
    struct { const char* name; int slot; } cases[] = {
        {"view", 0}, {"arena", 0}, {"cpanel", 1}, {"panel", 1}, {"command", 2}, {"monitor", 2},
        {"all", window_slot_all}, {"View", window_slot_none}, {"mon", window_slot_none},
    };
    capture_output = 1;
    for (const auto& c : cases) EXPECT_EQ(windowIDfromTitle(c.name, 1), c.slot) << c.name;
    // Drops whatever the lookups above reported, so the text compared below comes from nosuch
    // alone.
    captured_output.clear();
    windowIDfromTitle("nosuch", 0);
    capture_output = 0;
    EXPECT_EQ(captured_output,
              "*** no window with name `nosuch'\nchoose from: all arena command cpanel monitor panel view\n");
    EXPECT_EQ(root_view_side(1256), 827);
}

TEST(WindowRegistry, StartUpNamesEverySlot) {
    init_window_table();
    for (int i = 0; i < kWindowSlots; i++) {
        EXPECT_EQ(window_table[i].id, no_window_id);
        EXPECT_EQ(window_table[i].open, 0);
        EXPECT_EQ(std::string(window_table[i].name), "Window #" + std::to_string(i));
    }
}

}  // namespace
