// On/off switches, heap-string setters, character tests and the two-component comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/switches.h"
#include "model/knot_arrays.h"
#include "model/component_pairs.h"
#include "model/draw_mode.h"
#include "model/draw_mode_switch.h"

namespace {

// Captures what print_text and report_message show.
struct Captured {
    // Capturing starts from an empty buffer, so text() holds just what was printed during this
    // object's life.
    Captured() {
        capture_output = 1;
        captured_output.clear();
    }
    // Turning capture off in the destructor covers an early return from a failed ASSERT as well.
    ~Captured() { capture_output = 0; }
    std::string text() const { return captured_output; }
};

// The words "t" and "toggle" flip the flag, so they appear with the start value that shows it. For
// a number the value argument decides and anything but zero means on, including -2.
TEST(OnOffOption, WordsAndNumbers) {
    struct Row {
        const char* word;
        int value;
        bool start;
        bool expected;
    } rows[] = {
        {"t", 0, false, true},   {"t", 0, true, false},    {"toggle", 0, true, false},
        {"en", 0, false, true},  {"on", 0, false, true},   {"dis", 0, true, false},
        {"off", 0, true, false}, {"1", 1, false, true},    {"0", 0, true, false},
        {"7", 7, false, true},   {"-2", -2, false, true},  {"enabled", 0, false, true},
    };
    for (const Row& r : rows) {
        bool flag = r.start;
        Captured c;
        // The fourth argument is 2 when a word follows the keyword, and 1 in the test where the
        // keyword stands alone. The return value 1 means the word was accepted.
        EXPECT_EQ(set_on_off_option(&flag, r.word, r.value, 2, "thing"), 1) << r.word;
        EXPECT_EQ(flag, r.expected) << r.word;
        EXPECT_EQ(c.text(), std::string("thing is ") + (r.expected ? "on\n" : "off\n")) << r.word;
    }
}

TEST(OnOffOption, UnknownLetterWordChangesAndPrintsNothing) {
    // These are near misses: too short, wrong case, or one letter too many. Matching is
    // case-sensitive, and a refused word must leave both the flag and the output alone.
    for (const char* word : {"maybe", "o", "On", "toggles", "offf"}) {
        bool flag = true;
        Captured c;
        EXPECT_EQ(set_on_off_option(&flag, word, 0, 2, "thing"), 0) << word;
        EXPECT_TRUE(flag) << word;
        EXPECT_EQ(c.text(), "") << word;
    }
}

TEST(OnOffOption, KeywordAloneOnlyReports) {
    bool flag = true;
    Captured c;
    // With the keyword alone the state is printed and the call still counts as accepted.
    EXPECT_EQ(set_on_off_option(&flag, "", 0, 1, "stereo"), 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(c.text(), "stereo is on\n");
}

TEST(OnOffOption, IntFlagIsStoredAsZeroOrOneOnlyWhenAccepted) {
    // 5 is neither 0 nor 1, so it shows whether a refusal writes the flag back: after "maybe" it
    // must still be 5, not 1.
    int flag = 5;
    {
        Captured c;
        EXPECT_EQ(set_int_on_off_option(&flag, "maybe", 0, 2, "x"), 0);
    }
    EXPECT_EQ(flag, 5);
    {
        Captured c;
        EXPECT_EQ(set_int_on_off_option(&flag, "on", 0, 2, "x"), 1);
    }
    EXPECT_EQ(flag, 1);
    flag = 5;
    {
        Captured c;
        // Any nonzero flag counts as on, so toggling 5 gives 0.
        EXPECT_EQ(set_int_on_off_option(&flag, "t", 0, 2, "x"), 1);
    }
    EXPECT_EQ(flag, 0);
}

// The mode is a sum of bits, and 18 is 16 + 2. The modes 3 and 17 contain the bit 1 as well but
// stay as they are, so the switch must compare the whole mode and not test the bit.
TEST(SmoothTubes, OnlySmoothAloneBecomesCylindersAndBeads) {
    int saved = knot_drawing_mode;
    struct Row {
        int before, after;
    } rows[] = {{1, 18}, {2, 2}, {3, 3}, {16, 16}, {17, 17}};
    for (const Row& r : rows) {
        knot_drawing_mode = r.before;
        switch_smooth_tubes_to_beads();
        EXPECT_EQ(knot_drawing_mode, r.after) << r.before;
    }
    knot_drawing_mode = saved;
}

TEST(StringTests, CharacterTests) {
    EXPECT_TRUE(string_has_dot("a.b"));
    EXPECT_FALSE(string_has_dot("ab"));
    EXPECT_FALSE(string_has_dot(""));
    EXPECT_TRUE(string_has_colon("rgb:1/0/0"));
    EXPECT_FALSE(string_has_colon("#ff0000"));
    EXPECT_TRUE(string_has_char("x=y", '='));
    // The terminator is not part of the text; a plain strchr would find it and answer yes.
    EXPECT_FALSE(string_has_char("", '\0'));
}

TEST(StringSetters, CopyWithSpareRoomAndClear) {
    char* s = nullptr;
    set_string(&s, "abc");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "abc");
    // 3 + 100 characters must fit in the buffer made for "abc", so set_string has to allocate well
    // beyond the length of its text.
    std::strcat(s, std::string(100, 'x').c_str());  // the spare room may be used in place
    EXPECT_EQ(std::strlen(s), 103u);
    set_string(&s, "second");
    EXPECT_STREQ(s, "second");
    // Setting null clears the caller's pointer, which also ends the ownership of the text.
    set_string(&s, nullptr);
    EXPECT_EQ(s, nullptr);
}

// The beginnings "n", "no" and "non" count as "none" too. A longer word such as "nonesuch", or one
// that departs from it such as "name", is copied.
TEST(StringSetters, UnlessNone) {
    struct Row {
        const char* src;
        const char* expected;
    } rows[] = {{"n", nullptr},       {"no", nullptr},      {"non", nullptr}, {"none", nullptr},
                {nullptr, nullptr},   {"nonesuch", "nonesuch"}, {"name", "name"}};
    for (const Row& r : rows) {
        char* s = nullptr;
        // Starting from a set string shows that "none" clears the old value and does not merely
        // skip the copy.
        set_string(&s, "old");
        set_string_unless_none(&s, r.src);
        if (r.expected) {
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, r.expected);
        } else {
            EXPECT_EQ(s, nullptr) << (r.src ? r.src : "(null)");
        }
        set_string(&s, nullptr);
    }
}

// A knot of components with the given bead counts, all beads at the origin.
static void make_knot(std::initializer_list<int> sizes) {
    int total = 0;
    for (int n : sizes) total += n;
    allocate_beads(total, 1);
    allocate_components(static_cast<int>(sizes.size()), 1);
    int first = 0, k = 0;
    for (int n : sizes) {
        // Bead ranges are inclusive and follow one another without gaps: sizes {4, 4} give 0..3
        // and 4..7.
        knot.component_table[k].first_bead = first;
        knot.component_table[k].last_bead = first + n - 1;
        knot.component_table[k].closed = 1;
        first += n;
        k++;
    }
    knot.bead_count = total;
    knot.component_count = k;
    for (int b = 0; b < total; b++) knot.bead_positions[b] = Vec3{0, 0, 0};
}

TEST(TwoComponents, RmsdOfATranslateIsSqrtHTimesTheShift) {
    make_knot({4, 4});
    const Vec3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Bead i is paired with bead i + 4, and each pair is apart by d. The four squared distances
    // add up to 4 x 5.25 = 21, whose root 4.582576 is the expected number.
    const Vec3 d = {0.5, -2, 1};  // |d| = 2.29128784747792
    for (int i = 0; i < 4; i++) {
        knot.bead_positions[i] = square[i];
        knot.bead_positions[i + 4] = Vec3{square[i].x + d.x, square[i].y + d.y, square[i].z + d.z};
    }
    Captured c;
    two_component_rmsd();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%f\n", std::sqrt(4.0) * std::sqrt(0.25 + 4 + 1));
    EXPECT_EQ(c.text(), expected);
}

// The number of components is checked before their sizes, so three equal components get the first
// message.
TEST(TwoComponents, RmsdComplaints) {
    struct Row {
        std::initializer_list<int> sizes;
        const char* message;
    } rows[] = {
        {{5}, " *** must have exactly 2 components\n"},
        {{3, 3, 3}, " *** must have exactly 2 components\n"},
        {{3, 4}, " *** components must be same size\n"},
    };
    for (const Row& r : rows) {
        make_knot(r.sizes);
        Captured c;
        two_component_rmsd();
        EXPECT_EQ(c.text(), r.message);
    }
}

TEST(TwoComponents, SameBoxes) {
    make_knot({3, 3});
    // Both sets span 0..1, 0..2 and 0..3, but through different corners, so the boxes agree
    // although no bead is shared.
    const Vec3 pts[6] = {{0, 0, 0}, {1, 2, 3}, {0.5, 1, 1}, {1, 0, 3}, {0, 2, 0}, {0.2, 0.2, 0.2}};
    for (int i = 0; i < 6; i++) knot.bead_positions[i] = pts[i];
    EXPECT_TRUE(same_component_boxes());
    // Bead 4 alone holds the upper y bound of the second component, so moving it moves the box.
    knot.bead_positions[4].y = 2 + 5e-6;  // within the tolerance
    EXPECT_TRUE(same_component_boxes());
    knot.bead_positions[4].y = 2.001;
    EXPECT_FALSE(same_component_boxes());
    // make_knot leaves the beads at the origin, so the three boxes coincide; the refusal comes
    // from the component count.
    make_knot({3, 3, 3});
    EXPECT_FALSE(same_component_boxes());
    make_knot({3});
    EXPECT_FALSE(same_component_boxes());
}

}  // namespace
