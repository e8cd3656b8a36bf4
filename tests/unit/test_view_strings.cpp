// The view-string table: position codes, the string and nstring commands, refusals and hit boxes.
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/runtime.h"
#include "output_capture.h"
#include "ui/text/view_strings.h"
#include "ui/windows/windows.h"

namespace {

// The string table, the blank character, the window size and the graphics flag are globals that
// outlive a test, so the fixture saves or clears them on both sides of each test. A test that
// needs other values can change them freely, because TearDown puts them back.
struct ViewStringTest : ::testing::Test {
    int saved_width = 0, saved_height = 0, saved_graphics = 0;
    void SetUp() override {
        // Another suite in the same run may already have registered the commands, hence the check
        // first.
        if (!command_exists("nstring")) register_all_commands();
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        saved_width = window_table[VIEW_WINDOW].width;
        saved_height = window_table[VIEW_WINDOW].height;
        // A fixed size makes places counted from the far edge, such as -30, independent of the
        // window that was there before. The old size has to be saved first.
        window_table[VIEW_WINDOW].width = 640;
        window_table[VIEW_WINDOW].height = 480;
        clear_view_strings();
        blank_character = 0;
    }
    void TearDown() override {
        clear_view_strings();
        blank_character = 0;
        window_table[VIEW_WINDOW].width = saved_width;
        window_table[VIEW_WINDOW].height = saved_height;
        graphics_enabled = saved_graphics;
    }
};

// The extent is passed in, so no window or fixture is needed. A minus sign counts back from the
// extent (640 - 10 = 630), and m starts from the half, rounded down: 481 / 2 + 7 = 247. Text that
// is not understood, like x12, gives 0 and 'l'.
TEST(ViewStringCodes, PositionAndJustification) {
    struct Case {
        const char* code;
        int extent;
        int value;
        char justification;
    } cases[] = {
        {"10", 640, 10, 'l'},  {"-10", 640, 630, 'l'}, {"m-20", 640, 300, 'l'}, {"mc", 640, 320, 'c'},
        {"c", 640, 0, 'c'},    {"cr", 640, 0, 'r'},    {"+5", 640, 5, 'l'},     {"m+7", 481, 247, 'l'},
        {"f-3", 100, 97, 'l'}, {"", 640, 0, 'l'},      {"x12", 640, 0, 'l'},    {"r-15", 200, 185, 'r'},
    };
    for (const Case& c : cases) {
        // No row expects '?', so a call that leaves the justification unset fails.
        char j = '?';
        EXPECT_EQ(new_place_string_aux(c.code, c.extent, &j), c.value) << c.code;
        EXPECT_EQ(j, c.justification) << c.code;
    }
}

TEST_F(ViewStringTest, NstringPlacesTextInItsSlot) {
    // The last number is the slot. No action is given, so the string must not become clickable.
    run_captured("nstring 10 -30 Hello 3");
    EXPECT_STREQ(view_strings[3].text, "Hello");
    EXPECT_EQ(view_strings[3].visible, 1);
    EXPECT_EQ(view_strings[3].kind, 1);
    EXPECT_EQ(view_strings[3].clickable, 0);
    EXPECT_EQ(any_clickable_string, 0);
}

TEST_F(ViewStringTest, BlankCharacterAndRepos) {
    run_captured("nstring blank _");
    EXPECT_EQ(blank_character, '_');
    // The underscore becomes a space when the string is stored, so the repeat below must leave the
    // text as it is.
    run_captured("nstring 10 10 Two_words 0");
    EXPECT_STREQ(view_strings[0].text, "Two words");
    EXPECT_EQ(run_captured("nstring rep"), "");
    EXPECT_STREQ(view_strings[0].text, "Two words");
    run_captured("reset");
    EXPECT_EQ(blank_character, 0);
    EXPECT_EQ(view_strings[0].visible, 0);
}

TEST_F(ViewStringTest, SlotsOutsideTheTableAreRefused) {
    for (const char* line : {"nstring 10 10 Hi 20", "nstring 10 10 Hi -1", "string 20 1 2 3 0 Hi", "string -1 Hi",
                             "string 25"}) {
        std::string out = run_captured(line);
        EXPECT_NE(out.find("Parameter out of bounds."), std::string::npos) << line;
    }
    // A refused line must not have written to some other slot either.
    for (const ViewString& s : view_strings) EXPECT_EQ(s.visible, 0);
}

TEST_F(ViewStringTest, StringCommandForms) {
    // A slot with only a text stores it without showing it; a slot alone flips the visibility.
    run_captured("string 4 Short");
    EXPECT_STREQ(view_strings[4].text, "Short");
    EXPECT_EQ(view_strings[4].visible, 0);
    run_captured("string 4");
    EXPECT_EQ(view_strings[4].visible, 1);
    run_captured("string 4");
    EXPECT_EQ(view_strings[4].visible, 0);
    // The full form is slot, x, y, z, font, text, and it shows the string at once.
    run_captured("string 4 1.5 2.5 -3 2 Long");
    EXPECT_STREQ(view_strings[4].text, "Long");
    EXPECT_EQ(view_strings[4].visible, 1);
    EXPECT_EQ(view_strings[4].kind, 0);
    EXPECT_EQ(view_strings[4].font, 2);
    EXPECT_DOUBLE_EQ(view_strings[4].position.x, 1.5);
    EXPECT_DOUBLE_EQ(view_strings[4].position.z, -3);
    run_captured("string");
    EXPECT_EQ(view_strings[4].visible, 0);
    EXPECT_STREQ(view_strings[4].text, "");
}

TEST_F(ViewStringTest, OverlongTextsAreRefusedAndActionsCut) {
    std::string ok(198, 'a'), long_text(199, 'b');
    Vec3 p = {0, 0, 0};
    place_text_string(0, 2, p, 0, ok.c_str(), "", 2);
    EXPECT_EQ(std::string(view_strings[2].text), ok);
    CaptureOutput out;
    // Slot 2 is reused so that the check below can see the refusal leaving the earlier text in
    // place.
    place_text_string(0, 2, p, 0, long_text.c_str(), "", 2);
    EXPECT_NE(out.take().find("text is too long"), std::string::npos);
    EXPECT_EQ(std::string(view_strings[2].text), ok);
    // Unlike the text, a long action is accepted and shortened, here from 60 characters to 39.
    std::string action(60, 'c');
    new_place_string(5, "10", "10", "Go", action.c_str(), 5);
    EXPECT_EQ(std::string(view_strings[5].action), std::string(39, 'c'));
}

TEST_F(ViewStringTest, BoxesAreHitStrictlyInsideAndTheHigherSlotWins) {
    // Without graphics the text has no width: the box spans x - 10 .. x + 10, y - 10 .. y + 20.
    new_place_string(2, "100", "100", "A", "echo a", 5);
    // This box spans x 95 to 115 and overlaps the first one's 90 to 110: x = 92 is in slot 2
    // alone, x = 100 in both.
    new_place_string(7, "105", "100", "B", "echo b", 5);
    ASSERT_EQ(any_clickable_string, 1);
    EXPECT_EQ(view_strings[2].box_window[0][0], 90);
    EXPECT_EQ(view_strings[2].box_window[2][1], 120);
    // Boxes are measured from the bottom of the window but the lookup takes y from the top, hence
    // h - y.
    const int h = window_table[VIEW_WINDOW].height;
    EXPECT_EQ(find_view_string_at(92, h - 100), 2);
    EXPECT_EQ(find_view_string_at(100, h - 100), 7);
    EXPECT_EQ(find_view_string_at(90, h - 100), -1);    // on the left edge
    EXPECT_EQ(find_view_string_at(92, h - 90), -1);     // on the bottom edge
    EXPECT_EQ(find_view_string_at(92, h - 119), 2);
    EXPECT_EQ(find_view_string_at(92, h - 120), -1);    // on the top edge
    EXPECT_EQ(find_view_string_at(300, 300), -1);
    clear_view_strings();
    EXPECT_EQ(find_view_string_at(100, h - 100), -1);
}

}  // namespace
