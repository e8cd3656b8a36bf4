// Text objects and the txt command without a display: placement, clobbering, groups, saved
// settings, live buffers, clicks and the in-view panel's mouse, with freeglut's font widths
// from a table. The command runs with the graphics flag set and no window open.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/register_all.h"
#include "bitmap_font_widths.h"
#include "construct/torus.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/timer.h"
#include "model/knot_arrays.h"
#include "knot_test_support.h"
#include "output_capture.h"
#include "ui/windows/graphics_init.h"
#include "ui/panel/panel_window.h"
#include "ui/text/txt.h"
#include "ui/text/txt_overlay.h"
#include "ui/windows/windows.h"

namespace {

// Gives each test an empty object list and a closed view window of a known size, then drives the
// command by whole lines as a user would. The texts are checked by walking the linked list from
// txt_head. A knot or parameters set by a test are not put back here, so a test that depends on
// them builds its own.
class TxtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The command table outlives a single test, so registration happens only when txt is not
        // there yet.
        if (!command_exists("txt")) register_all_commands();
        set_txt_width_measure(font_widths::text_width);
        graphics_enabled = 1;
        // The whole record is copied, so TearDown can put back every field, not only the three
        // that are changed below.
        saved_view = window_table[VIEW_WINDOW];
        window_table[VIEW_WINDOW].width = 800;
        window_table[VIEW_WINDOW].height = 600;
        window_table[VIEW_WINDOW].open = 0;
        txt_reset_all();
    }
    // GoogleTest calls this even after a failed ASSERT has left the test body early, so the
    // globals set by a test, such as view_subwindows and file_command_mode, are cleared here and
    // do not reach the next test.
    void TearDown() override {
        txt_reset_all();
        view_subwindows = 0;
        graphics_enabled = 0;
        file_command_mode = 0;
        window_table[VIEW_WINDOW] = saved_view;
        set_txt_width_measure(nullptr);
    }
    std::string run(const std::string& line) { return run_captured(line.c_str()); }
    void run_all(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) run(l);
    }
    // The list runs from the oldest object to the newest, so the expected vectors are written in
    // the order of creation.
    std::vector<std::string> texts() {
        std::vector<std::string> t;
        for (TxtObject* o = txt_head; o; o = o->next) t.push_back(o->text());
        return t;
    }
    // Gives the first object with exactly this text, or null. Several callers dereference the
    // result directly, so the text they ask for must exist at that point.
    TxtObject* find(const std::string& text) {
        for (TxtObject* o = txt_head; o; o = o->next)
            if (text == o->text()) return o;
        return nullptr;
    }
    WindowRecord saved_view;
};

TEST(TxtFontWidths, TableSumsPerCharacter) {
    // Helvetica 12: H 9, e 7, l 3, l 3, o 7; M 11; fixed fonts 8 and 9 a character.
    EXPECT_EQ(font_widths::text_width(GLUT_BITMAP_HELVETICA_12, "Hello"), 29);
    EXPECT_EQ(font_widths::text_width(GLUT_BITMAP_HELVETICA_12, "M"), 11);
    EXPECT_EQ(font_widths::text_width(GLUT_BITMAP_HELVETICA_18, "M"), 16);
    EXPECT_EQ(font_widths::text_width(GLUT_BITMAP_8_BY_13, "abc"), 24);
    EXPECT_EQ(font_widths::text_width(GLUT_BITMAP_9_BY_15, "abc"), 27);
}

// Placement words: the commands, then the newest object's position and window fractions.
TEST_F(TxtTest, PlacementWords) {
    // A fraction of 0 or 1 names the edge that a position counts from, and 0.5 the middle. `a2`
    // goes two lines down: 300 - 2 * 25 = 250. `set ypos 400` serves one `a` only: B gets 400 and
    // C 375. `k` gives 30 on an empty list and with A at 60; with A at 40, only 10 away from 30,
    // it gives 115, one line above B at 90.
    struct Case {
        std::vector<std::string> lines;
        double x, y, x_fraction, y_fraction;
    } cases[] = {
        {{"txt 10 -20 Top"}, 10, -20, 0, 1},               // from the top edge
        {{"txt -30 40 Right"}, -30, 40, 1, 0},             // from the right edge
        {{"txt c c-5 Mid"}, 0, -5, 0.5, 0.5},              // centred keeps 0.5 below zero
        {{"txt c12 c7 Mid"}, 12, 7, 0.5, 0.5},
        {{"txt 10 300 A", "txt 10 a2 B"}, 10, 250, 0, 0},  // two lines of 25 below
        {{"txt 10 300 A", "txt set ypos 400", "txt 10 a B"}, 10, 400, 0, 0},
        {{"txt 10 300 A", "txt set ypos 400", "txt 10 a B", "txt 10 a C"}, 10, 375, 0, 0},
        {{"txt 10 40 A", "txt 10 90 B", "txt 10 k C"}, 10, 115, 0, 0},
        {{"txt 10 60 A", "txt 10 90 B", "txt 10 k C"}, 10, 30, 0, 0},
        {{"txt 10 k C"}, 10, 30, 0, 0},
        // right of "Hello" (29 wide): 10 + 29 + M (two half pads of 11) + hspace 5
        {{"txt 10 20 Hello", "txt r 20 World"}, 55, 20, 0, 0},
        // left of it with left alignment: 100 - width(World 32) - 11 - 5
        {{"txt 100 20 Hello", "txt l 20 World"}, 52, 20, 0, 0},
        {{"txt lineskip 10", "txt 10 300 A", "txt 10 a B"}, 10, 290, 0, 0},
    };
    for (const Case& c : cases) {
        // Without this reset a setting of one case, such as lineskip 10, and its objects would
        // shift the places of the next.
        txt_reset_all();
        run_all(c.lines);
        ASSERT_NE(txt_current, nullptr) << c.lines.back();
        EXPECT_DOUBLE_EQ(txt_current->position.x, c.x) << c.lines.back();
        EXPECT_DOUBLE_EQ(txt_current->position.y, c.y) << c.lines.back();
        EXPECT_DOUBLE_EQ(txt_current->x_fraction, c.x_fraction) << c.lines.back();
        EXPECT_DOUBLE_EQ(txt_current->y_fraction, c.y_fraction) << c.lines.back();
    }
}

TEST_F(TxtTest, AlignmentOffsetsAndCentreRefusesSidePlacement) {
    // The offset moves the text against its position: right alignment takes the whole width of
    // Hello, -29, and centring takes half of it, -14.5.
    run_all({"txt right", "txt 10 20 Hello"});
    EXPECT_DOUBLE_EQ(txt_current->text_offset.x, -29);
    run_all({"txt centre", "txt 10 20 Hello"});
    EXPECT_DOUBLE_EQ(txt_current->text_offset.x, -14.5);
    // The refusal is a message, not a stop: the object World is still created. Hello stood at x
    // 10, so the 0 checked next shows that the current object is the new one.
    EXPECT_EQ(run("txt r 20 World"), " *** option `r' not available for centre aligned txt objects\n");
    EXPECT_DOUBLE_EQ(txt_current->position.x, 0);  // the given x (the word r has the value 0)
    // Box margins from "M" of the font: half, half, one and a quarter, half.
    EXPECT_DOUBLE_EQ(txt_current->pad_left, 5.5);
    // M is 11 wide in the default font, so the top margin is 1.25 * 11 = 13.75 and the others are
    // 11 / 2 = 5.5.
    EXPECT_DOUBLE_EQ(txt_current->pad_top, 13.75);
    EXPECT_DOUBLE_EQ(txt_current->pad_bottom, 5.5);
}

TEST_F(TxtTest, AnchorsAreCheckedAgainstTheCapacities) {
    // An anchor is checked against the allocated room, not against the beads in use, so bead 12 is
    // accepted here without a knot being built.
    allocate_beads(100, 1);
    run("txt bead 12.25 L");
    ASSERT_NE(txt_current, nullptr);
    // The number 12.25 is split into the bead 12 and the fraction 0.25 of the way beyond it.
    EXPECT_EQ(txt_current->anchor_index, 12);
    EXPECT_DOUBLE_EQ(txt_current->bead_fraction, 0.25);
    EXPECT_EQ(txt_current->flags & kTxtKindBits, kTxtBead);
    // The count is taken before the four refused lines and compared after them: a refusal must
    // leave no half-made object in the list.
    int before = txt_object_count();
    EXPECT_EQ(run("txt bead -0.5 L"), " *** illegal value for bead number\n");
    EXPECT_EQ(run("txt bead " + std::to_string(knot.bead_capacity + 1) + " L"), " *** illegal value for bead number\n");
    EXPECT_EQ(run("txt bcomp -1 L"), " *** illegal value for component number\n");
    EXPECT_EQ(run("txt ecomp " + std::to_string(knot.component_capacity + 1) + " L"),
              " *** illegal value for component number\n");
    EXPECT_EQ(txt_object_count(), before);
    run("txt ecomp 0 End");
    EXPECT_EQ(txt_current->flags & kTxtKindBits, kTxtComponentEnd);
    // Three leading numbers make a point in the world; with two numbers, as in the other tests,
    // the object is placed on the screen.
    run("txt 1 2 3 World");
    EXPECT_EQ(txt_current->flags & kTxtKindBits, kTxtWorldPoint);
    EXPECT_DOUBLE_EQ(txt_current->position.z, 3);
}

TEST_F(TxtTest, FirstObjectAfterResetHasIdOneAndGroupZero) {
    run_all({"txt 1 1 A", "txt 1 2 B"});
    EXPECT_EQ(txt_head->id, 1);
    EXPECT_EQ(txt_head->group_name, "0");
    EXPECT_EQ(txt_current->id, 2);
    EXPECT_EQ(run("txt group"), "group 0\n");
}

// Clobbering through the position index gives what a scan of every object gives.
TEST_F(TxtTest, ClobberMatchesAScanOfEveryObject) {
    // An object is replaced only when both its place and its flags word agree with the new one.
    // Filled therefore stays beside Second, and with clobbering off Third is added although its
    // place is taken: three objects.
    run_all({"txt clobber 1", "txt 10 20 First", "txt 10 20 Second"});
    EXPECT_EQ(texts(), (std::vector<std::string>{"Second"}));
    run_all({"txt fill on", "txt 10 20 Filled"});  // another flags word: kept
    EXPECT_EQ(texts(), (std::vector<std::string>{"Second", "Filled"}));
    run_all({"txt fill off", "txt clobber 0", "txt 10 20 Third"});
    EXPECT_EQ(txt_object_count(), 3);

    txt_reset_all();
    txt_settings().clobber = true;
    // The fixed seed gives the same sequence at every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::set<std::tuple<int, int, bool>> places;  // what a scan keeps: one object per place and flags
    // There are 40 * 40 places with fill on or off, 3200 in all, so 3000 draws hit many of them
    // more than once and leave others empty.
    for (int k = 0; k < 3000; k++) {
        int x = static_cast<int>(rng() % 40), y = static_cast<int>(rng() % 40);
        bool fill = rng() % 2;
        txt_settings().fill = fill;
        // The x values differ by 0, 1e-6 or 2e-6 from the whole number, while the set holds the
        // whole number. The counts agree only if such small differences still count as the same
        // place.
        txt_create(static_cast<int>(kTxtScreen), 0, "x", nullptr, nullptr, nullptr, 0, x + 1e-6 * (k % 3), y, 0.05);
        places.insert({x, y, fill});
    }
    EXPECT_EQ(txt_object_count(), static_cast<int>(places.size()));
}

TEST_F(TxtTest, PushAndPopRestoreInStackOrder) {
    run_all({"txt font 1", "txt group g1", "txt push", "txt font 5", "txt group g2", "txt push", "txt font 6",
             "txt group g3"});
    // The first pop brings back font 5 and g2, saved by the second push; font 6 and g3 were never
    // pushed and are lost. The second pop brings back font 1 and g1, and a third one reports the
    // empty stack and leaves the settings as they are.
    run("txt pop");
    EXPECT_EQ(txt_settings().font_number, 5);
    EXPECT_EQ(txt_settings().group, "g2");
    run("txt pop");
    EXPECT_EQ(txt_settings().font_number, 1);
    EXPECT_EQ(txt_settings().group, "g1");
    EXPECT_EQ(run("txt pop"), " *** nothing to pop\n");
    EXPECT_EQ(txt_settings().font_number, 1);
}

// The four-character keyword rule and the forms that report.
TEST_F(TxtTest, KeywordsAndMessages) {
    // The lines run one after another without a reset. No row creates an object, which the row
    // `txt set dowker` needs for its message. `phantom MM ?` prints the width of two M, 2 * 11 =
    // 22.
    struct Case {
        const char* line;
        const char* output;
    } cases[] = {
        {"txt", " *** unknown option `'\n"},
        {"txt init 2", " *** unknown option `init'\n"},
        {"txt frob", " *** unknown option `frob'\n"},
        {"txt colour", " *** wrong number of arguments\n"},
        {"txt exec", " *** wrong number of arguments\n"},
        {"txt font 9", " *** invalid number, use from 0 to 6\n"},
        {"txt awake later", " *** unknown option `later'\n"},
        {"txt enable frob", " *** unknown option `frob'\n"},
        {"txt set dowker", " *** no txt objects to set\n"},
        {"txt click Nothing", " *** no button with label `Nothing' in group \n"},
        {"txt hspace 7", "hspace is 7.000000\n"},
        {"txt lineskip", "lineskip is 25.000000\n"},
        {"txt phantom MM ?", "22.000000\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.output) << c.line;

    // Words that agree in their first four letters are the same keyword. The colour is set back to
    // white after each word, so a word that did nothing would fail on the red value instead of
    // passing on the result of the word before.
    for (const char* word : {"colo", "colourful", "colour"}) {
        run(std::string("txt ") + word + " 0 1 0");
        EXPECT_DOUBLE_EQ(txt_settings().text_colour[1], 1) << word;
        EXPECT_DOUBLE_EQ(txt_settings().text_colour[0], 0) << word;
        run("txt colour 1 1 1");
    }
    run("txt fcolour 0.1 0.2 0.3 0.4");
    EXPECT_DOUBLE_EQ(txt_settings().fill_colour[3], 0.4);
    run("txt phantom MM");
    EXPECT_DOUBLE_EQ(txt_settings().fixed_width, 22);
    run("txt phantom");
    EXPECT_DOUBLE_EQ(txt_settings().fixed_width, -1.08);
}

TEST_F(TxtTest, DeletionForms) {
    run_all({"txt 1 1 alpha", "txt 1 2 four", "txt 1 3 fox", "txt 1 4 omega"});
    // The keyword is tried before the texts: f removes the oldest object, alpha, and not four or
    // fox, which also begin with f. In the next step fo is no keyword and removes only the first
    // text that matches, so fox stays.
    run("txt delete f");  // a prefix of first
    EXPECT_EQ(texts(), (std::vector<std::string>{"four", "fox", "omega"}));
    run("txt delete fo");  // a text prefix
    EXPECT_EQ(texts(), (std::vector<std::string>{"fox", "omega"}));
    run("txt delete last");
    EXPECT_EQ(texts(), (std::vector<std::string>{"fox"}));
    // The current group goes back to 0 before the deletion, so the group to clear is taken from
    // the command and not from the setting.
    run_all({"txt group g", "txt 1 5 a", "txt 1 6 b", "txt group 0", "txt delete group g"});
    EXPECT_EQ(texts(), (std::vector<std::string>{"fox"}));
    run("txt delete all");
    EXPECT_EQ(txt_head, nullptr);
    EXPECT_EQ(txt_current, nullptr);
}

TEST_F(TxtTest, GroupsHideAndShow) {
    run_all({"txt group a1", "txt 1 1 A", "txt group b1", "txt 1 2 B"});
    // Hiding only sets a flag; the objects stay in the list and can be shown again. The letter o
    // begins both on and off, and it must be read as on.
    run("txt group all off");
    for (TxtObject* o = txt_head; o; o = o->next) EXPECT_TRUE(o->flags & kTxtHidden);
    run("txt group all o");  // o is a prefix of on
    for (TxtObject* o = txt_head; o; o = o->next) EXPECT_FALSE(o->flags & kTxtHidden);
    run("txt group a1 toggle");
    EXPECT_TRUE(find("A")->flags & kTxtHidden);
    EXPECT_FALSE(find("B")->flags & kTxtHidden);
}

TEST_F(TxtTest, TextFormsOfTheCreation) {
    // The quotes are taken away and the two quoted pieces join without a blank, so a doubled quote
    // does not give a quote character.
    run("txt 1 1 'it''s'");
    EXPECT_STREQ(txt_current->text(), "its");
    run_all({"txt space _", "txt 1 1 two_words"});
    EXPECT_STREQ(txt_current->text(), "two words");
    run("txt 1 1 TIMER");
    EXPECT_TRUE(txt_current->flags & kTxtTimer);
    EXPECT_EQ(txt_current->width, 0);
    // txt_any_action must stay false when the action is dropped and become true only with the
    // first action that is really stored, as the lines below check.
    run("txt 1 1 Lbl x");  // a one-character action is not stored
    EXPECT_FALSE(txt_current->has_action());
    EXPECT_FALSE(txt_any_action);
    run("txt 1 1 Lbl \"txt list\"");
    EXPECT_EQ(txt_current->action, "txt list");
    EXPECT_TRUE(txt_any_action);
}

TEST_F(TxtTest, TimesComeFromTheSettings) {
    // With the timer's mark at 100, an awake time of 3 counted from the timer gives 100 + 3 = 103.
    timer_reset_mark = 100;
    run_all({"txt awake 3", "txt awake timer", "txt 1 1 A"});
    EXPECT_DOUBLE_EQ(txt_current->awake_time, 103);
    run_all({"txt hideall 2 4"});
    EXPECT_GE(txt_current->hide_delay, 2);
    EXPECT_LE(txt_current->hide_delay, 4);
    run_all({"txt expire 10", "txt 1 1 B"});
    // The clock goes on between the creation and this check, so the time is compared within one
    // second.
    EXPECT_NEAR(txt_current->expiry_time, elapsed_seconds() + 10, 1.0);
}

TEST_F(TxtTest, CrossingLabelsFollowTheDecision) {
    run("txt xing on");  // "on" is 1 in the executor: labels on
    EXPECT_TRUE(txt_xing_labels);
    // The label is put by hand into the group that `txt xing 0` clears, so the empty list
    // afterwards shows that switching the labels off also deletes them.
    run_all({"txt group 1849920988", "txt 1 1 label", "txt group 0", "txt xing 0"});
    EXPECT_FALSE(txt_xing_labels);
    EXPECT_EQ(txt_head, nullptr);  // the crossing labels go with them
    run("txt xing toggle");
    EXPECT_TRUE(txt_xing_labels);
}

// No live buffer stays registered once its object is deleted, re-texted or reset, and a
// deletion leaves another object's registration alone.
TEST_F(TxtTest, LiveBuffersAreAlwaysUnregistered) {
    set_knot_name("trefoil");
    struct Case {
        const char* set_form;
        // Points to the function that returns the buffer registered for this kind of live text, so
        // one loop serves both kinds.
        char* (*registered)();
        std::vector<std::string> after;
    } cases[] = {
        {"txt set dowker", registered_dowker_text_buffer, {"txt delete first"}},
        {"txt set dowker", registered_dowker_text_buffer, {"txt set name"}},
        {"txt set xinginfo", registered_xinginfo_text_buffer, {"txt set name"}},
        {"txt set xinginfo", registered_xinginfo_text_buffer, {"txt delete all"}},
        {"txt set dowker", registered_dowker_text_buffer, {"txt init"}},
        {"txt set xinginfo", registered_xinginfo_text_buffer, {"txt delete group 0"}},
    };
    for (const Case& c : cases) {
        txt_reset_all();
        run_all({"txt 1 1 A", c.set_form});
        ASSERT_NE(c.registered(), nullptr) << c.set_form;
        // Both sides are pointers and EXPECT_EQ compares the addresses: the registered buffer must
        // be the object's own text, not a copy with equal contents. This is why a deletion has to
        // unregister it, or the registration would point at freed memory.
        EXPECT_EQ(c.registered(), txt_current->text());
        run_all(c.after);
        EXPECT_EQ(c.registered(), nullptr) << c.set_form << " then " << c.after[0];
    }
    txt_reset_all();
    // The second `set dowker` moves the registration from A to B. Deleting A must then not clear
    // it, since the buffer belongs to B.
    run_all({"txt 1 1 A", "txt set dowker", "txt 1 2 B", "txt set dowker", "txt delete first"});
    EXPECT_EQ(registered_dowker_text_buffer(), txt_current->text());
    set_knot_name(nullptr);
}

TEST_F(TxtTest, LiveSummaryOfATrefoil) {
    set_default_parameters();
    select_torus_functions(0);
    build_test_knot({});
    params.verbose = 0;
    construct_torus_knot("", 2, 3, 60, 3, 0.0, 0.0, 0.0, 0.0);
    // The order matters below: A, the head of the list, holds the summary and B, the current
    // object, the code.
    run_all({"txt 1 1 A", "txt set xinginfo", "txt 1 2 B", "txt set dowker"});
    txt_fill_live_buffers();
    std::string summary = txt_head->text();
    EXPECT_EQ(summary.rfind("3 crossings", 0), 0u) << summary;
    // A trefoil: writhe of size 3 and the DT code 4 6 2 (signs by its handedness).
    EXPECT_TRUE(summary.find("writhe 3") != std::string::npos || summary.find("writhe -3") != std::string::npos)
        << summary;
    // The minus signs are dropped so that the codes of both mirror forms compare as the same
    // digits.
    std::string code;
    for (const char* c = txt_current->text(); *c; c++)
        if (*c != '-') code += *c;
    EXPECT_EQ(code.substr(0, 5), "4 6 2");
}

// The Hopf link: linking number of size 1; a round planar component has writhe 0.
TEST_F(TxtTest, HackLabelOfTwoComponents) {
    set_default_parameters();
    // Circle a has radius 2 about the origin and lies nearly flat. Circle b has radius 2 about (2,
    // 0, 0) and stands upright. It passes the plane of a at x = 4, outside a, and at x = 0, inside
    // it, so the two are linked exactly once.
    std::vector<Vec3> a, b;
    for (int k = 0; k < 40; k++) {
        double t = 2 * M_PI * k / 40;
        a.push_back({2 * std::cos(t), 2 * std::sin(t), 0.01 * std::sin(3 * t)});
        b.push_back({2 + 2 * std::cos(t), 0.013, 2 * std::sin(t)});
    }
    build_test_knot({{a, true}, {b, true}});
    run("txt hack");
    ASSERT_NE(txt_current, nullptr);
    std::string label = txt_current->text();
    // The sign of the linking number depends on the directions of the two curves, so either sign
    // is accepted.
    EXPECT_TRUE(label == "Lk = 1, Tw = ?, Wr = 0" || label == "Lk = -1, Tw = ?, Wr = 0") << label;
    EXPECT_DOUBLE_EQ(txt_current->x_fraction, 0.5);
    EXPECT_DOUBLE_EQ(txt_current->position.y, 60);
    EXPECT_EQ(knot.component_count, 2);  // the link is back
    build_test_knot({{a, true}});
    run("txt hack");
    EXPECT_STREQ(txt_current->text(), "must have two components");
}

TEST_F(TxtTest, ListLinesLongerThanTheOutputLimitArePrintedWhole) {
    std::string text(1000, 'q');
    txt_create(static_cast<int>(kTxtScreen), 0, text.c_str(), nullptr, nullptr, nullptr, 0, 1, 2, 0.05);
    std::string out = run("txt list");
    EXPECT_EQ(out.find("too long"), std::string::npos);
    EXPECT_NE(out.find(">" + text + "<"), std::string::npos);
    // The last eight characters of the output show that the fields after the long text are printed
    // too and that the line is closed.
    EXPECT_EQ(out.substr(out.size() - 8), "0.00 ><\n");
}

TEST_F(TxtTest, FileFormReadsBoundedLines) {
    const char* name = "txt_file_form.txt";
    {
        std::ofstream f(name);
        f << "first line\nsecond\n" << std::string(150, 'w') << "\n";
    }
    run(std::string("txt 20 300 file ") + name);
    std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 4u);  // the long line in a piece of 107 and one of 43
    EXPECT_EQ(t[0], "first line");
    EXPECT_EQ(t[2], std::string(107, 'w'));
    EXPECT_EQ(t[3], std::string(43, 'w'));
    EXPECT_DOUBLE_EQ(txt_head->position.y, 300);
    // Each line read from the file goes one lineskip lower, 300 - 25 = 275, and keeps the x that
    // was given.
    EXPECT_DOUBLE_EQ(txt_head->next->position.y, 275);
    EXPECT_DOUBLE_EQ(txt_current->position.x, 20);
    std::remove(name);
    EXPECT_EQ(run("txt 1 1 file no_such_txt_file"), " *** can't open file `no_such_txt_file'\n");
}

TEST_F(TxtTest, ActionsAreNotStoredFromAKnotFilesCommandLine) {
    file_command_mode = 1;
    std::string out = run("txt 1 1 Button \"txt list\"");
    file_command_mode = 0;
    // txt is closed there: no text object, so no action either.
    EXPECT_EQ(out, " *** closed world: `txt' is not allowed here\n");
}

TEST_F(TxtTest, PressedActionsRunAsCopies) {
    // The action deletes its own object while it runs.
    run_all({"txt 1 1 Self \"txt delete Self\"", "txt 1 2 Other_label \"txt 5 5 ran\""});
    run("txt exec Self");  // no object in the empty group
    ASSERT_NE(find("Self"), nullptr);
    // The object is gone before its action has finished, so the command line being run must not
    // lie in the object's own memory.
    run("txt exec Self 0");
    EXPECT_EQ(find("Self"), nullptr);
    run("txt click other\\_LABEL");  // case ignored, \_ a blank: no object is named so
    EXPECT_EQ(find("ran"), nullptr);
    // With _ as the space character the label is stored as `Other label`, which the blank written
    // as \_ in the click now matches. The backslash is then made the space character again for the
    // lines that follow.
    run_all({"txt space _", "txt 1 3 Other_label \"txt 5 5 ran\"", "txt space \\"});
    run("txt click other\\_LABEL");
    EXPECT_NE(find("ran"), nullptr);
    // A selectable button in a group: the press selects it and unselects the rest.
    run_all({"txt select on", "txt group sel", "txt 1 4 S1 \"txt 6 6 s1\"", "txt 1 5 S2 \"txt 6 6 s2\""});
    run("txt exec S1 sel");
    EXPECT_TRUE(find("S1")->flags & kTxtSelected);
    run("txt click s2 sel");
    EXPECT_FALSE(find("S1")->flags & kTxtSelected);
    EXPECT_TRUE(find("S2")->flags & kTxtSelected);
}

// Press and release on the same object run it once; press on one and release on another nothing.
TEST_F(TxtTest, ButtonClicksNeedPressAndReleaseOnTheSameObject) {
    // The display is off after a reset, and nothing can be clicked until `txt on`. Text positions
    // count up from the bottom edge and mouse positions down from the top, so H - 104 lies 4
    // pixels above the base line at 100.
    run_all({"txt on", "txt 100 100 AAAA \"txt 5 5 fromA\"", "txt 300 100 BBBB \"txt 5 5 fromB\""});
    const int H = 600;
    // An action that runs leaves a text object behind, so counting the objects with its text tells
    // how often it ran.
    auto count = [&](const char* t) {
        int n = 0;
        for (TxtObject* o = txt_head; o; o = o->next) n += std::string(o->text()) == t;
        return n;
    };
    EXPECT_TRUE(txt_button_click(0, GLUT_DOWN, 110, H - 104));
    EXPECT_FALSE(txt_button_click(0, GLUT_UP, 310, H - 104));
    // A release elsewhere also forgets the press; otherwise a later release over A could still run
    // its action.
    EXPECT_EQ(txt_pressed_id(), 0);
    EXPECT_EQ(count("fromA") + count("fromB"), 0);
    EXPECT_TRUE(txt_button_click(0, GLUT_DOWN, 110, H - 104));
    // The mouse may move between press and release, here by two pixels, as long as it stays on the
    // same object.
    EXPECT_TRUE(txt_button_click(0, GLUT_UP, 112, H - 103));
    EXPECT_EQ(count("fromA"), 1);
    EXPECT_FALSE(txt_button_click(0, GLUT_DOWN, 200, H - 104));  // between the buttons
    // Hidden: not clickable. Not yet awake: clickable.
    run("txt group 0 off");
    EXPECT_FALSE(txt_button_click(0, GLUT_DOWN, 110, H - 104));
    run_all({"txt group 0 on", "txt awake 1000", "txt 500 100 CCCC \"txt 5 5 fromC\""});
    EXPECT_TRUE(txt_button_click(0, GLUT_DOWN, 510, H - 104));
    EXPECT_TRUE(txt_button_click(0, GLUT_UP, 510, H - 104));
    EXPECT_EQ(count("fromC"), 1);
    // With the display off nothing is clickable.
    run("txt off");
    EXPECT_FALSE(txt_button_click(0, GLUT_DOWN, 110, H - 104));
}

// A right-aligned filled button 100 wide at x -10 covers W - 110 - pad to W - 10 + pad.
TEST_F(TxtTest, RightAlignedButtonHitBox) {
    run_all({"txt on", "txt right", "txt phantom " + std::string(10, '0'), "txt fill on"});
    ASSERT_EQ(txt_settings().fixed_width, 70);  // ten digits of 7
    txt_settings().fixed_width = 100;
    run("txt -10 100 Go \"txt 5 5 went\"");
    const double W = 800, H = 600, pad = 5.5;
    struct Case {
        double x;
        // The box runs from 800 - 110 - 5.5 = 684.5 to 800 - 10 + 5.5 = 795.5. The whole pixels
        // next to each edge are tried: 685 and 795 hit, 684 and 796 miss.
        bool hit;
    } cases[] = {{W - 110 - pad + 0.5, true}, {W - 110 - pad - 0.5, false}, {W - 10 + pad - 0.5, true},
                 {W - 10 + pad + 0.5, false}};
    for (const Case& c : cases) {
        bool hit = txt_button_click(0, GLUT_DOWN, static_cast<int>(std::lround(c.x)), static_cast<int>(H - 103));
        EXPECT_EQ(hit, c.hit) << c.x;
        // Releasing in the corner, away from the button, drops the press without running the
        // action, so the next case starts with nothing pressed.
        txt_button_click(0, GLUT_UP, 0, 0);
    }
}

// Right-drag zooms the in-view panel by 2^(dx/300) about the pressed point; middle-drag moves it.
TEST_F(TxtTest, InViewPanelZoomAndMove) {
    view_subwindows = 1;
    const int H = 600;
    ViewPanelPlace p0 = view_panel_place();
    // Turns the panel's own point (50, 50) into mouse coordinates, with y turned over. The cast
    // cuts off any fraction, so the check of u within 1e-9 holds only while the panel's place and
    // scale give a whole pixel here.
    int mx = static_cast<int>(p0.x + 50 * p0.scale), my = static_cast<int>(H - (p0.y + 50 * p0.scale));
    double u, v;
    ASSERT_TRUE(view_panel_mouse(&u, &v, GLUT_RIGHT_BUTTON, GLUT_DOWN, mx, my));
    EXPECT_NEAR(u, 50, 1e-9);
    view_panel_motion(mx + 300, my);
    // A drag of 300 pixels to the right gives 2^(300/300) = 2, the same to the left gives 1/2, and
    // a return to the pressed point gives the old scale.
    ViewPanelPlace p = view_panel_place();
    EXPECT_NEAR(p.scale, 2 * p0.scale, 1e-12);
    EXPECT_NEAR(p.x + 50 * p.scale, mx, 1e-9);  // the pressed point stays under the mouse
    view_panel_motion(mx - 300, my);
    EXPECT_NEAR(view_panel_place().scale, p0.scale / 2, 1e-12);
    view_panel_motion(mx, my);
    // The release goes through txt_button_click although the press went to view_panel_mouse, and
    // the panel must keep the scale it had at that moment.
    txt_button_click(GLUT_RIGHT_BUTTON, GLUT_UP, mx, my);
    EXPECT_NEAR(view_panel_place().scale, p0.scale, 1e-12);

    ASSERT_TRUE(view_panel_mouse(&u, &v, GLUT_MIDDLE_BUTTON, GLUT_DOWN, mx, my));
    // The mouse y counts down and the panel's y counts up, so a move to my - 30 raises the panel
    // by 30.
    view_panel_motion(mx + 20, my - 30);
    EXPECT_NEAR(view_panel_place().x, p0.x + 20, 1e-9);
    EXPECT_NEAR(view_panel_place().y, p0.y + 30, 1e-9);
    view_panel_motion(mx, my);
    EXPECT_FALSE(view_panel_mouse(&u, &v, GLUT_LEFT_BUTTON, GLUT_DOWN, -5, my));  // outside
}

TEST_F(TxtTest, KnotChangeDeletesTiedLabelsOnly) {
    run_all({"txt 1 1 tied", "txt 1 2 free"});
    // The flag is set by hand on one object only, so the test needs no command that ties a label
    // to the knot.
    find("tied")->flags |= kTxtTiedToKnot;
    knot_changed();
    EXPECT_EQ(texts(), (std::vector<std::string>{"free"}));
}

TEST_F(TxtTest, SilentWithoutGraphicsOrInVjMode) {
    graphics_enabled = 0;
    EXPECT_EQ(run("txt 1 1 A"), "");
    // A bare txt reports an unknown option when graphics are on; here even that message must be
    // missing.
    EXPECT_EQ(run("txt"), "");
    graphics_enabled = 1;
    // The flag is turned on again first, and the empty list then shows that the silent command
    // also created nothing.
    EXPECT_EQ(txt_head, nullptr);
    Vec3 w;
    // The point is not set before the call, so the zeros checked next must have been written by
    // it.
    txt_anchor_world_position(&w, 42);
    EXPECT_TRUE(w.x == 0 && w.y == 0 && w.z == 0);
}

TEST_F(TxtTest, ResetRestoresTheSettings) {
    // These settings are first moved away from the values expected below, so the checks of fill,
    // font, depth, autohide and the display switch cannot pass unless the reset really writes
    // them.
    run_all({"txt fill on", "txt font 6", "txt depth 0.5", "txt autohide on", "txt on", "txt voffset 0 0 2",
             "txt 1 1 A"});
    EXPECT_TRUE(txt_current->flags & kTxtViewOffset);
    txt_reset_all();
    const TxtSettings& s = txt_settings();
    EXPECT_FALSE(s.fill);
    EXPECT_EQ(s.font_number, 3);
    EXPECT_DOUBLE_EQ(s.depth, 0.05);
    EXPECT_DOUBLE_EQ(s.fill_colour[3], 0.6);
    EXPECT_EQ(s.extra_flags, 0u);
    EXPECT_FALSE(txt_autohide);
    EXPECT_EQ(txt_display_off, 1);
    EXPECT_EQ(s.group, "0");
}

}  // namespace
