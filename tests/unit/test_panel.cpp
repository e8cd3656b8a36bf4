// The control panel without windows: knob maps, creators, interaction in panel units, value
// formatting, the window's size rules, page lookup and switching, colours and the panel command.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/history.h"
#include "output_capture.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_commands.h"
#include "ui/pages/main_pages.h"
#include "ui/panel/panel_drawing.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"
#include "tests/scratch_folder.h"

namespace {

// The panel takes bare function pointers, so the callbacks can only report through globals. SetUp
// puts the three of them back before a test, and a test may therefore compare with totals counted
// from zero.
int callback_calls = 0;
void count_callback() { callback_calls++; }
// -1 stands for "no button has fired": it differs from the ids passed together with this callback,
// 7 and 42.
int button_fired_id = -1;
void button_callback(int id) { button_fired_id = id; }
// Holds the value from before the change, which the radio group passes as the first argument.
// Selections are bit masks such as 1, 2 or 4, so -1 can mark that no call has come.
int radio_old = -1;
void radio_callback(int old, int*) { radio_old = old; }

// A fresh panel: no objects, the start colours, the panel "existing" as the commands require,
// 160 x 308 units on a 428 x 825 window.
class Panel : public ::testing::Test {
protected:
    // Registration is guarded because the fixture runs for each test while the command table
    // outlives them. The panel's state is global too, so it is reset here instead of relying on
    // what an earlier test left. The flags for the main loop and for graphics are saved before
    // they are overwritten.
    void SetUp() override {
        if (!command_exists("panel")) register_all_commands();
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_interaction();
        reset_panel_page_flags();
        reset_panel_colour_table();
        control_panel_exists = 1;
        saved_main_loop = main_loop_entered;
        main_loop_entered = 1;
        WindowRecord& p = window_table[PANEL_WINDOW];
        p.width = 428;
        p.height = 825;
        p.extent_min_x = p.extent_min_y = 0;
        p.extent_max_x = 160;
        p.extent_max_y = 825 * 160.0 / 428;
        // The scale ties pixels to panel units: 160 units over 428 pixels is about 0.374 units per
        // pixel, and 825 pixels give the height of about 308.4 units. Both axes share one scale,
        // so the extents above must be changed together with it.
        p.unit_per_pixel_x = p.unit_per_pixel_y = 160.0 / 428;
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        shared_button_state = 0;
        callback_calls = 0;
        button_fired_id = -1;
        radio_old = -1;
    }
    // The hooks are cleared here, so a test that needs the real page entry steps must call
    // install_panel_hooks itself, and the logging hooks of one test do not run in the next.
    void TearDown() override {
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_interaction();
        reset_panel_page_flags();
        set_page_shown_hook(nullptr);
        set_enter_page_hook(nullptr);
        set_leave_page_hook(nullptr);
        set_after_enter_hook(nullptr);
        main_loop_entered = saved_main_loop;
        graphics_enabled = saved_graphics;
    }
    // A linear horizontal slider 160 wide at y = 100: track x 1..114, knob 8 wide travelling
    // from x 1 (t = 0) to 106 (t = 1), value box x 115..135, label area x 136..159.
    PanelObject* linear_slider(double* v, int* n = nullptr, int flags = 130) {
        // The arguments after the callback are the page mask 1, x 0, y 100, thickness 10, length
        // 160 and the range 0 to 10. With this range one unit of value is 10.5 units of knob
        // travel.
        return create_slider(flags, v, n, "len", count_callback, 1, 0, 100, 10, 160, 0, 10);
    }
    // A page switch builds the chain of visible objects, so tests create their objects first and
    // call this afterwards. An object made later stays out of the chain until another switch.
    void show_main() { set_current_panel(1, 1); }
    int saved_main_loop = 0, saved_graphics = 0;
};

// The fraction t is the position of the value between min and max after both have gone through the
// scale's function. For the logarithmic row ln 10 / ln 100 = 0.5, which puts the knob at 1 + 0.5 *
// 105 = 53.5.
TEST_F(Panel, KnobMapsOfEachScale) {
    struct Case {
        int flags;
        double min, max, value, t;
    } cases[] = {
        {130, 0, 10, 2.5, 0.25},           // linear
        {129, 1, 100, 10, 0.5},            // logarithmic: halfway in ln
        {132, 0, 16, 4, 0.5},              // power 2: sqrt 4 = 2 of sqrt 16 = 4
        {130, 0, 10, 15, 1.5},             // outside the range: the knob leaves the track
        {385, 1, 1000, 1, 0},              // thumbwheel, logarithmic
    };
    for (const Case& c : cases) {
        // A copy, because the slider keeps the address and the inverse map below writes through
        // it. The table row must stay as it is for the final comparison.
        double v = c.value;
        PanelObject* o = create_slider(c.flags, &v, nullptr, "x", nullptr, 1, 0, 0, 10, 160, c.min, c.max);
        ASSERT_NE(o, nullptr);
        PanelSlider* s = o->slider();
        EXPECT_NEAR(s->t, c.t, 1e-12) << c.flags << " " << c.value;
        EXPECT_NEAR(s->knob_x, 1 + c.t * 105, 1e-9);
        // The inverse map gives the value back.
        slider_value_from_fraction(s, s->t);
        // The row with 15 in a range of 0 to 10 must also come back as 15 from t = 1.5. The
        // inverse map therefore does not limit the value; stopping at the end of the range belongs
        // to the dragging of a plain slider.
        EXPECT_NEAR(v, c.value, 1e-9);
    }
}

// The three parts share the length of 160: the track gets what the label area and 24 units for the
// value box and gaps leave, here 160 - 24 - 23 = 113. The knob's last position is 1 + 113 - 8 =
// 106, so its right edge meets the track's end at 114.
TEST_F(Panel, SliderLayoutAndItsTwoLabelWidths) {
    double v = 0;
    PanelSlider* s = linear_slider(&v)->slider();
    EXPECT_DOUBLE_EQ(s->track.width, 113);
    EXPECT_DOUBLE_EQ(s->value_box.x, 115);
    EXPECT_DOUBLE_EQ(s->label_area.x, 136);
    EXPECT_DOUBLE_EQ(s->knob_width, 8);
    EXPECT_DOUBLE_EQ(s->travel[1], 106);
    // 2434 is the linear thumbwheel's 386 with 0x800 added. The label area shrinks to 10.2 and the
    // track takes up the gain, becoming 125.8 long instead of 113.
    PanelSlider* narrow = create_slider(2434, &v, nullptr, "n", nullptr, 1, 0, 0, 10, 160, 0, 1)->slider();
    EXPECT_DOUBLE_EQ(narrow->label_area.width, 10.2);
    EXPECT_DOUBLE_EQ(narrow->track.width, 160 - 24 - 10.2);
    // Neither orientation bit: an empty hit box.
    PanelObject* none = create_slider(2, &v, nullptr, "z", nullptr, 1, 5, 5, 10, 160, 0, 1);
    // The object is still created, at 5, 5, but its upper corner is 0, 0. The upper bounds then
    // lie below the lower ones, so no point can fall inside.
    EXPECT_EQ(none->x1, 0);
    EXPECT_EQ(none->y1, 0);
    // 0x42 has the bit 0x40 where 130 has 0x80, and the slider stands upright: the thickness 10
    // goes to x (5 + 10 = 15) and the length 160 to y (5 + 160 = 165).
    PanelObject* tall = create_slider(0x42, &v, nullptr, "t", nullptr, 1, 5, 5, 10, 160, 0, 1);
    EXPECT_EQ(tall->x1, 15);
    EXPECT_EQ(tall->y1, 165);
}

TEST_F(Panel, SliderBindings) {
    CaptureOutput out;
    // A slider needs at least one variable to drive. Without one the creator reports the error and
    // returns null, so a caller that passes optional pointers has to check the result.
    EXPECT_EQ(create_slider(130, nullptr, nullptr, "none", nullptr, 1, 0, 0, 10, 160, 0, 1), nullptr);
    EXPECT_NE(out.take().find("Error: Can't have both data and int_data NULL!"), std::string::npos);
    // A double and an int: the double follows the int, the creation value keeps the double.
    double d = 7.5;
    int n = 3;
    // Creation copies the int into the double, so 7.5 becomes 3. The creation value is taken from
    // the double before that copy, which is why it still reads 7.5.
    PanelSlider* both = linear_slider(&d, &n)->slider();
    EXPECT_EQ(d, 3);
    EXPECT_EQ(both->creation_value, 7.5);
    n = 6;
    // The int was changed behind the slider's back. Recomputing the knob reads the int again and
    // refreshes the double as well, so with both bound the int is the one to write.
    slider_knob_from_value(both);
    EXPECT_EQ(d, 6);
    // An int alone: the slider owns its double; values round halves away from zero.
    int k = 0;
    PanelSlider* ints = create_slider(130, nullptr, &k, "k", nullptr, 1, 0, 0, 10, 160, -5, 5)->slider();
    EXPECT_EQ(ints->integer_slider, 1);
    // -5 + 0.75 * 10 = 2.5 becomes 3, and the mirrored -2.5 below becomes -3. Rounding to even
    // would give 2 and -2, and adding a half before taking the floor would give -2 for the second,
    // so this pair tells the rules apart.
    slider_value_from_fraction(ints, 0.75);  // 2.5
    EXPECT_EQ(k, 3);
    // The slider's own double holds the rounded value, not 2.5, so the number shown and the int
    // bound to it cannot differ.
    EXPECT_EQ(*ints->value, 3);
    slider_value_from_fraction(ints, 0.25);  // -2.5
    EXPECT_EQ(k, -3);
    // Labels: 31 characters fit, more are cut; the relabel puts a blank first.
    std::string l31(31, 'a'), l40(40, 'b');
    EXPECT_STREQ(create_slider(130, &d, nullptr, l31.c_str(), nullptr, 1, 0, 0, 10, 160, 0, 1)->slider()->label,
                 l31.c_str());
    PanelObject* cut = create_slider(130, &d, nullptr, l40.c_str(), nullptr, 1, 0, 0, 10, 160, 0, 1);
    EXPECT_EQ(std::string(cut->slider()->label), std::string(31, 'b'));
    // The blank counts towards the 31 characters: 30 given characters plus the blank just fill the
    // label, and one more would be cut.
    set_slider_label(cut, std::string(30, 'c').c_str());
    EXPECT_EQ(std::string(cut->slider()->label), " " + std::string(30, 'c'));
}

// The number of items is the number of bars plus one, so an empty text still makes one empty item
// and a bar at the end adds an empty last item. The height is shared evenly: 50 over five items
// gives rows of 10.
TEST_F(Panel, RadioItemsSplitAtBars) {
    struct Case {
        const char* texts;
        int count;
        const char* last;
    } cases[] = {{" 0| 1| 2| 3| 4", 5, " 4"}, {"", 1, ""}, {"|", 2, ""}, {"a|", 2, ""}};
    for (const Case& c : cases) {
        PanelObject* o = create_radio_button(0, nullptr, c.texts, 1, 0, 0, 40, 50);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->radio()->count, c.count) << c.texts;
        EXPECT_EQ(o->radio()->items.back(), c.last);
        EXPECT_DOUBLE_EQ(o->radio()->row_height, 50.0 / c.count);
    }
    std::string items32, items33;
    for (int i = 0; i < 33; i++) (i < 32 ? items32 : items33) += i ? "|x" : "x";
    items33 = items32 + "|x";
    // An item's place in the list is its bit in the selection, item 2 having the value 4, so 32
    // items use up a 32-bit int. A longer list is refused as a whole with null, not shortened to
    // fit.
    EXPECT_NE(create_radio_button(1, nullptr, items32.c_str(), 1, 0, 0, 40, 50), nullptr);
    EXPECT_EQ(create_radio_button(1, nullptr, items33.c_str(), 1, 0, 0, 40, 50), nullptr);
}

TEST_F(Panel, ButtonsLabelsAndTabs) {
    int state = 1;
    // The arguments run: state variable, callback, id, label and alternate label, on and off
    // colours, page, then x, y, width and height. A button with a state variable keeps both labels
    // and both colours, since it has two states to show.
    PanelButton* b = create_button(&state, button_callback, 7, "On", "Off", 0x11, 0x22, 1, 10, 20, 30, 8)->button();
    EXPECT_EQ(b->alternate_label(), "Off");
    EXPECT_EQ(b->off_colour, 0x22u);
    EXPECT_DOUBLE_EQ(b->inner_x, 13);
    EXPECT_DOUBLE_EQ(b->inner_height, 4.8);
    EXPECT_EQ(b->press_colour, panel_colours.press);
    PanelButton* plain = create_button(nullptr, nullptr, 0, "Go", "ignored", 0x33, 0x44, 1, 0, 0, 10, 10)->button();
    // Without a variable of its own the button points at one shared by such buttons, so its state
    // pointer can be followed without a null test. It then has no second state to show, and the
    // first label and colour replace the alternate ones passed in.
    EXPECT_EQ(plain->state, &shared_button_state);
    EXPECT_EQ(plain->alternate_label(), "Go");
    EXPECT_EQ(plain->off_colour, 0x33u);
    PanelObject* label = create_label("Note", 1, 5, 5, 20, 5);
    // The point 10, 7 lies inside the label's rectangle of 5 to 25 by 5 to 10, so it is the
    // object's kind and not its place that makes the test fail.
    EXPECT_FALSE(label->hit(10, 7));
    EXPECT_EQ(label->button()->on_text_colour, panel_colours.label);
    PanelObject* tab = create_tab(nullptr, show_panel_page, 0x1000, "Dyna", "Dyna", 0x55, 1, 0, 0, 20, 10);
    // -1 has each bit set, so the tab matches whatever sub-panel of its page is current. Its
    // colours are turned round as well: the tab of the shown page merges with the background, and
    // the given colour becomes the text colour of the others.
    EXPECT_EQ(tab->subpanel_mask, -1);
    EXPECT_EQ(tab->button()->on_colour, panel_colours.bgcolour);
    EXPECT_EQ(tab->button()->off_text_colour, 0x55u);
}

TEST_F(Panel, DraggingKnobsAndThumbwheels) {
    double v = 5, w = 1;
    PanelObject* o = linear_slider(&v);
    PanelObject* wheel = create_slider(386, &w, nullptr, "w", count_callback, 1, 0, 50, 10, 160, 0, 10);
    show_main();
    // Knob at x 53.5..61.5: grab it, move right by 0.2 of the travel: t 0.7.
    ASSERT_EQ(panel_press_at(57, 105), 1);
    EXPECT_EQ(panel_drag_state, PANEL_SLIDER_GRABBED);
    EXPECT_EQ(o->slider()->knob_colour, pressed_knob_colour);
    // The drag works from the distance to the press and not from the pointer's place: 78 - 57 = 21
    // units over a travel of 105 is 0.2, which takes t from 0.5 to 0.7. The knob therefore does
    // not jump under the pointer when grabbed off its centre.
    slider_drag(78, 105);
    EXPECT_NEAR(v, 7, 1e-9);
    // Only horizontal motion counts; past the end the knob stops at max.
    slider_drag(78, 300);
    EXPECT_NEAR(v, 7, 1e-9);
    slider_drag(500, 105);
    EXPECT_EQ(v, 10);
    panel_release_at(500, 105);
    EXPECT_EQ(panel_drag_state, PANEL_IDLE);
    EXPECT_EQ(o->slider()->knob_colour, panel_colours.sbutton);
    // The total equals the number of slider_drag calls above, though the one that moved only
    // vertically left the value alone. A callback should not assume that the value has changed.
    EXPECT_EQ(callback_calls, 3);
    // A press on the track beside the knob does not move it.
    reset_panel_interaction();
    // At the value 10 the knob covers x 106 to 114, so 20 is on the bare track. The value keeps
    // its 10 and nothing is grabbed, so no release is needed here.
    panel_press_at(20, 105);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(panel_drag_state, PANEL_IDLE);
    // A thumbwheel is grabbed anywhere on its track and turns on beyond its range.
    reset_panel_interaction();
    panel_press_at(30, 55);
    ASSERT_EQ(panel_drag_state, PANEL_SLIDER_GRABBED);
    // The pointer moves 210 units, two whole travels, which takes t from 0.1 to 2.1 and the value
    // from 1 to 21, past the maximum of 10. The angle follows t and is about 214.6 here.
    slider_drag(30 + 2 * 105, 55);
    EXPECT_NEAR(w, 1 + 20, 1e-9);
    EXPECT_NEAR(wheel->slider()->wheel_angle, (wheel->slider()->t) * 102.2, 1e-9);
    panel_release_at(0, 0);
}

TEST_F(Panel, DoubleClicksResetOrOpenTheEntry) {
    double v = 2;
    PanelObject* o = linear_slider(&v);
    show_main();
    // The variable is changed directly, so the 2 that comes back can only be the value the slider
    // remembered when it was created.
    v = 9;
    panel_press_at(140, 105);  // label area, twice within 0.204 s
    panel_press_at(140, 105);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(callback_calls, 1);
    // Cleared between the two pairs, so that the next press begins a double click of its own and
    // the callback count already checked plays no part in it.
    reset_panel_interaction();
    v = 1.0 / 3;
    // x 120 is in the value box, which spans 115 to 135. The same gesture that restores the value
    // on the label opens the typed entry here.
    panel_press_at(120, 105);
    panel_press_at(120, 105);
    ASSERT_EQ(panel_drag_state, PANEL_VALUE_ENTRY);
    EXPECT_EQ(grabbed_slider(), o);
    EXPECT_STREQ(value_entry.text, "0.33333");
    // A release leaves the entry open.
    panel_release_at(120, 105);
    EXPECT_EQ(panel_drag_state, PANEL_VALUE_ENTRY);
    // 27 is the escape key. It closes the entry without applying the text: v keeps its full
    // precision, whereas the text 0.33333 would have cut it.
    control_panel_keyboard(27, 0, 0);
    EXPECT_EQ(panel_drag_state, PANEL_IDLE);
    EXPECT_NEAR(v, 1.0 / 3, 1e-12);
}

// Types keys into a fresh entry for the slider and returns the text.
std::string type_keys(PanelObject* slider, const char* keys, bool clear = true) {
    // The entry opens already filled with the current value, so the old text is removed with
    // backspaces (8) before the keys go in. The entry is left open on return, and callers go on
    // from there with the cursor keys or with return.
    start_value_entry(slider);
    if (clear)
        while (value_entry.length) control_panel_keyboard(8, 0, 0);
    for (const char* k = keys; *k; k++) control_panel_keyboard(static_cast<unsigned char>(*k), 0, 0);
    return value_entry.text;
}

TEST_F(Panel, TypedEntryKeys) {
    double v = 2;
    int k = 5;
    PanelObject* real = linear_slider(&v);
    PanelObject* integer = create_slider(130, nullptr, &k, "k", count_callback, 1, 0, 0, 10, 160, 0, 10);
    start_value_entry(real);
    // A real entry shows its point even for a whole number, while the integer entry below has
    // none. The point tells the user which kind of value is being typed.
    EXPECT_STREQ(value_entry.text, "2.");
    start_value_entry(integer);
    EXPECT_STREQ(value_entry.text, "5");
    struct Case {
        PanelObject* slider;
        const char* keys;
        const char* text;
    } cases[] = {
        {real, "12.5", "12.5"},
        {real, "1.2.3", "1.23"},          // one point only
        {integer, "1.5", "15"},           // no point in an integer entry
        {real, "123456789", "12345678"},  // a ninth character is refused
        {real, "12345678-", "12345678"},  // and so is a minus that would make a ninth
        {real, "5-", "5"},                // a minus only at the front
        {real, "x!a", ""},
    };
    // A refused key is dropped and typing goes on: 1.2.3 loses its second point but keeps the 3.
    // No row presses return, so the variables still hold their values when the next row opens its
    // entry.
    for (const Case& c : cases) EXPECT_EQ(type_keys(c.slider, c.keys), c.text) << c.keys;
    // A minus at cursor 0 goes in front; then return applies, unlimited by the range.
    type_keys(real, "12.5");
    value_entry.cursor = 0;
    control_panel_keyboard('-', 0, 0);
    EXPECT_STREQ(value_entry.text, "-12.5");
    // 13 is return. The typed -12.5 is taken as it is although the range starts at 0: t becomes
    // -1.25 and the knob lands at 1 - 1.25 * 105 = -130.25, left of its travel.
    control_panel_keyboard(13, 0, 0);
    EXPECT_EQ(v, -12.5);
    EXPECT_LT(real->slider()->knob_x, real->slider()->travel[0]);
    EXPECT_EQ(panel_drag_state, PANEL_IDLE);
    // Delete and the cursor keys.
    type_keys(integer, "123");
    // 203 moves the cursor one place left. From the end of 123 it stands before the 3, which 127
    // deletes as the character at the cursor. After another step left it stands before the 2, and
    // 8 removes the character in front of it, the 1.
    control_panel_keyboard(203, 0, 0);
    control_panel_keyboard(127, 0, 0);
    EXPECT_STREQ(value_entry.text, "12");
    control_panel_keyboard(203, 0, 0);
    control_panel_keyboard(8, 0, 0);
    EXPECT_STREQ(value_entry.text, "2");
    // Return writes both the bound int and the slider's own double, so the two agree afterwards
    // just as they do after a drag.
    control_panel_keyboard(13, 0, 0);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(*integer->slider()->value, 2);
    // Return without a slider is reported.
    CaptureOutput out;
    // The reset lets go of the slider that was being edited. Applying an entry must then report
    // the missing slider instead of following a null pointer.
    reset_panel_interaction();
    apply_typed_slider_value();
    EXPECT_NE(out.take().find("null slider pointer discovered!"), std::string::npos);
}

TEST_F(Panel, ButtonsActOnReleaseOverThem) {
    int state = 0;
    PanelObject* o = create_button(&state, button_callback, 42, "On", "Off", 0x11, 0x22, 1, 10, 10, 20, 10);
    show_main();
    ASSERT_EQ(panel_press_at(15, 15), 1);
    EXPECT_EQ(o->button()->on_colour, o->button()->press_colour);
    // Tracking decides what a release would do. Outside the button the normal colours return, and
    // the release that follows neither flips the state nor calls the callback, so a user can
    // change their mind after pressing.
    button_track(100, 100);  // dragged out: not armed, colours back
    EXPECT_EQ(o->button()->off_colour, 0x22u);
    panel_release_at(100, 100);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(button_fired_id, -1);
    panel_press_at(15, 15);
    panel_release_at(15, 15);
    // The release flips the variable from 0 to 1 and passes the button's id to the callback. The
    // label recorded below is the one that was showing when the user clicked, Off for state 0, not
    // the one shown afterwards.
    EXPECT_EQ(state, 1);
    EXPECT_EQ(button_fired_id, 42);
    EXPECT_STREQ(last_button_label, "Off");
    EXPECT_EQ(o->button()->on_colour, 0x11u);
    // A disabled button ignores the press; a label never takes one.
    o->enabled = 0;
    panel_press_at(15, 15);
    EXPECT_EQ(panel_drag_state, PANEL_IDLE);
}

TEST_F(Panel, RadioGroupsAndCheckBoxes) {
    // Three rows of 10: item 0 on top (y 20..30), marks in the column x 0..10.
    int radio = 1, checks = 0;
    create_radio_button_in_subpanel(0, &radio, " a| b| c", radio_callback, 1, 1, 0, 0, 50, 30);
    create_radio_button_in_subpanel(1, &checks, " a| b| c", radio_callback, 1, 1, 60, 0, 50, 30);
    show_main();
    // Press and release points are separate because the groups act only when both fall on the same
    // item's mark.
    auto click = [](double x, double y, double rx, double ry) {
        panel_press_at(x, y);
        panel_release_at(rx, ry);
    };
    // Rows count from the top while y grows upwards, so y 5 is the lowest row, item 2, whose value
    // is 1 << 2 = 4. A radio group replaces the whole variable with that value, and the callback
    // receives the previous 1.
    click(5, 5, 5, 5);  // item 2
    EXPECT_EQ(radio, 4);
    EXPECT_EQ(radio_old, 1);
    click(5, 15, 5, 5);  // pressed on item 1, released on item 2: nothing
    EXPECT_EQ(radio, 4);
    click(30, 15, 30, 15);  // the item's text
    EXPECT_EQ(radio, 4);
    click(5.3, 15.3, 5.3, 15.3);  // inside the diamond of item 1
    EXPECT_EQ(radio, 2);
    // Item 1 is centred at 5, 15, so this point is 4.4 off in both directions. That is inside the
    // square of half-width 5, but the two offsets add up to 8.8, beyond a diamond of that size.
    click(9.4, 19.4, 9.4, 19.4);  // inside item 1's square box, outside its diamond
    EXPECT_EQ(radio, 2);
    click(65, 5, 65, 5);
    EXPECT_EQ(checks, 4);
    // A check box flips its own bit, so the second click on item 2 takes 4 back to 0. The hit
    // shape is the full square here, unlike the radio mark.
    click(69.4, 9.4, 69.4, 9.4);  // the corner of the square still hits
    EXPECT_EQ(checks, 0);
    // Item 0 adds 1 and item 2 adds 4, which gives 5: the bits of a check group are independent of
    // each other, where a radio group would end with 4 alone.
    click(65, 25, 65, 25);
    click(65, 5, 65, 5);
    EXPECT_EQ(checks, 5);
}

// Decimals are given up as the number grows, so 0.5 gets three and 500 none, and the text stays 8
// characters wide. A minus adds a ninth, and large numbers change to exponent form with three
// significant digits, without padding.
TEST_F(Panel, RealValueText) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0, "  0.0000"},  {0.5, "   0.500"}, {5, "    5.00"},    {50, "    50.0"},  {500, "     500"},
        {0.001, "  0.0010"}, {-0.25, "   -0.250"}, {2000000, "2e+06"}, {1234567, "1.23e+06"}, {123.456, "     123"},
    };
    for (const Case& c : cases) EXPECT_EQ(real_value_text(c.v), c.text) << c.v;
}

TEST_F(Panel, DimmingHalvesEveryColour) {
    panel_mouse_enabled = 0;
    // Halving drops the odd bit: 0x77 is 119 and gives 59 = 0x3b, and 0xbb is 187 and gives 93 =
    // 0x5d. Alpha is not halved but set to 0xff, as the next line shows with 0x88. With the mouse
    // enabled the colour passes through whole, alpha included.
    EXPECT_EQ(panel_draw_colour(pack_colour(0x00, 0x77, 0xbb)), pack_colour(0x00, 0x3b, 0x5d));
    EXPECT_EQ(panel_draw_colour(pack_colour(0x77, 0x77, 0x77, 0x88)), pack_colour(0x3b, 0x3b, 0x3b, 0xff));
    panel_mouse_enabled = 1;
    EXPECT_EQ(panel_draw_colour(pack_colour(1, 2, 3, 4)), pack_colour(1, 2, 3, 4));
}

// Whatever the screen, the size keeps the proportion 428 to 825 within a pixel: 344 * 825 / 428 =
// 663.1 gives the 663 of the first row.
TEST_F(Panel, WindowSizeFromTheScreen) {
    struct Case {
        int sw, sh, requested, x, w, h;
    } cases[] = {
        {1440, 900, 908, 813, 344, 663},
        {1024, 768, 727, 633, 283, 545},
        {1280, 1024, 934, 843, 428, 825},
        {1024, 800, 700, 673, 342, 659},
        {2560, 1440, 935, 935, 429, 827},  // capped to 428 x 825 when the window is made
    };
    for (const Case& c : cases) {
        PanelGeometry g = panel_window_geometry(c.sw, c.sh, c.requested);
        EXPECT_EQ(g.x, c.x) << c.sw << "x" << c.sh;
        EXPECT_EQ(g.width, c.w);
        EXPECT_EQ(g.height, c.h);
    }
    // With the cap the panel is 160 / 429 * 428 units wide.
    EXPECT_NEAR(160.0 / 429 * 428, 159.63, 0.005);
}

TEST_F(Panel, AspectRule) {
    struct Case {
        int w, h, nw, nh;
    } cases[] = {{400, 400, 207, 400}, {344, 663, 344, 663}, {300, 1000, 300, 578}, {20, 900, 40, 77}};
    for (const Case& c : cases) {
        int nw, nh;
        // The side that is too long gives way: 400 * 428 / 825 = 207.5 becomes 207, and 300 * 825
        // / 428 = 578.3 becomes 578. Widths have a floor of 40, which makes the last height 77. A
        // size that already fits must come back unchanged.
        panel_aspect_correction(c.w, c.h, &nw, &nh);
        EXPECT_EQ(nw, c.nw) << c.w << "x" << c.h;
        EXPECT_EQ(nh, c.nh);
    }
}

TEST_F(Panel, FontByWidth) {
    EXPECT_EQ(panel_font_for_width(386), GLUT_BITMAP_HELVETICA_10);
    EXPECT_EQ(panel_font_for_width(387), GLUT_BITMAP_HELVETICA_12);
    EXPECT_EQ(panel_font_for_width(517), GLUT_BITMAP_HELVETICA_18);
}

// The results are page numbers, which are bit positions in the page masks used elsewhere: 12 is
// 0x1000 and 9 is 0x200. Case does not matter. A longer word need not stay with the page of its
// beginning: c is 16, co is 19 and com is 22, so a new page name has to be checked against these
// short forms.
TEST_F(Panel, PageLookup) {
    struct Case {
        const char* word;
        int page;
    } cases[] = {
        {"MAP", 20}, {"Map", 20}, {"MA", 0},   {"m", 0},      {"TANGLE", 14}, {"tangle", 14}, {"TC", 14},
        {"t", 14},   {"ts", 9},   {"bfacf", 18}, {"clk", 18}, {"bf", 18},     {"b", 13},      {"velmora", 9},
        {"tsolve", 9}, {"v", 5},  {"ve", 9},   {"c", 16},     {"co", 19},     {"com", 22},    {"l", 6},
        {"lo", 15},  {"e", 7},    {"ex", 21},  {"p", 10},     {"pc", 17},     {"s", 2},       {"su", 3},
        {"d", 4},    {"de", 8},   {"demob", 11}, {"dy", 12},  {"4d", 1},      {"celtic", 23},
    };
    for (const Case& c : cases) {
        // -5 is no page number, so a lookup that returned true without storing a result would be
        // noticed.
        int n = -5;
        EXPECT_TRUE(panel_number_from_name(c.word, &n)) << c.word;
        EXPECT_EQ(n, c.page) << c.word;
    }
    int n = 12;
    EXPECT_TRUE(panel_number_from_name("12", &n));
    EXPECT_EQ(n, 12);
    CaptureOutput out;
    n = 12;
    // A number counts only if the whole word is one. The trailing letter makes it an unknown name,
    // and the result is set to 0 instead of keeping the 12 it held, so the old number cannot be
    // mistaken for an answer.
    EXPECT_FALSE(panel_number_from_name("12a", &n));
    EXPECT_EQ(n, 0);
    EXPECT_NE(out.take().find("Unknown control panel `12a'"), std::string::npos);
    n = 3;
    EXPECT_FALSE(panel_number_from_name("", &n));
}

// One string takes the entries of all three hooks, so comparing it checks their order as well as
// their arguments. Pages appear in decimal: 0x1000 is 4096.
std::string hook_log;
void log_enter(int p, int s) { hook_log += "enter " + std::to_string(p) + "/" + std::to_string(s) + ";"; }
void log_leave(int p, int s) { hook_log += "leave " + std::to_string(p) + "/" + std::to_string(s) + ";"; }
void log_after(int p, int s) { hook_log += "after " + std::to_string(p) + "/" + std::to_string(s) + ";"; }

TEST_F(Panel, PageSwitchingCallsTheHooksAndRebuildsTheChain) {
    set_enter_page_hook(log_enter);
    set_leave_page_hook(log_leave);
    set_after_enter_hook(log_after);
    double v = 0;
    PanelObject* on_main = linear_slider(&v);
    PanelObject* on_dyna_2 = create_slider_in_subpanel(130, &v, nullptr, "d", nullptr, 0x1000, 2, 0, 0, 10, 160, 0, 1);
    hook_log.clear();
    set_current_panel(1, 1);
    // No page was shown before, so there is nothing to leave. The next real switch gives the full
    // order: leave with the old page, enter with the new one, then the after hook.
    EXPECT_EQ(hook_log, "enter 1/1;after 1/1;");
    EXPECT_EQ(visible_panel_objects.first, on_main);
    EXPECT_EQ(visible_panel_objects.last, on_main);
    hook_log.clear();
    set_current_panel(1, 1);  // the same page: no hook, the chain still rebuilt
    EXPECT_EQ(hook_log, "");
    set_current_panel(0x1000, 2);
    EXPECT_EQ(hook_log, "leave 1/1;enter 4096/2;after 4096/2;");
    EXPECT_EQ(visible_panel_objects.first, on_dyna_2);
    EXPECT_EQ(get_last_subpanel(0x1000), 2);
    // An object made now shows only after the next switch.
    PanelObject* late = create_slider_in_subpanel(130, &v, nullptr, "l", nullptr, 0x1000, 2, 0, 0, 10, 160, 0, 1);
    EXPECT_EQ(visible_panel_objects.last, on_dyna_2);
    // This asks for the page already shown and takes its remembered sub-panel, 2. The chain is
    // rebuilt even so, which is what brings in the late object.
    show_panel_page(0x1000);
    EXPECT_EQ(visible_panel_objects.last, late);
    hook_log.clear();
    // Page 0 stands for no page: the old one is left, nothing is entered and the chain is empty.
    set_current_panel(0, 1);
    EXPECT_EQ(hook_log, "leave 4096/2;");
    EXPECT_EQ(visible_panel_objects.first, nullptr);
}

TEST_F(Panel, MemoText) {
    set_current_panel(0x1000, 1);
    // The memo writes numbers where the code keeps masks: 0x1000 becomes 12, and sub-panel mask 1
    // becomes 0. The line for page 9 comes from the reset state, where that page starts on
    // sub-panel number 3.
    EXPECT_EQ(panel_memo_text(),
              "require cPanelTabLayout 7\n\npanel lastsubpanel 9 3\npanel set 12 0\npanel memo 1\n");
    set_current_panel(0x10, 4);
    set_current_panel(0x4000, 1);  // the tangle calculator is not reopened
    // Page 4 is listed with 2 because its mask 4 is bit 2. Pages last shown on sub-panel mask 1
    // get no line, as with the calculator here, so only departures from that start are written.
    EXPECT_EQ(panel_memo_text(), "require cPanelTabLayout 7\n\npanel lastsubpanel 4 2\npanel lastsubpanel 9 3\n"
                                 "panel memo 1\n");
}

TEST_F(Panel, TabRowsPutThePageGroupInFront) {
    reset_main_pages();
    install_panel_hooks();
    set_current_panel(1, 1);  // the least main page makes the tabs on entry
    ASSERT_EQ(tab_pairs.size(), 14u);
    EXPECT_EQ(tab_pages_by_name["velmora"], 0x200);
    // H works out at 160 / 7 * 0.4375 = 10, so the two rows begin 10 and 20 units below the top
    // edge.
    double W = 160.0 / 7, H = W * 0.875 * 0.5, T = window_table[PANEL_WINDOW].extent_max_y;
    // Collects the labels of one row in chain order, so the order of the tabs is checked too. The
    // type is tested before button() is called, and rows are compared with a tolerance because
    // their positions are computed fractions.
    auto visible_tabs_at = [&](double y) {
        std::string names;
        for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible)
            if (o->type == PANEL_BUTTON && o->button()->tab_flag && std::fabs(o->y0 - y) < 1e-9)
                names += o->button()->label + " ";
        return names;
    };
    const std::string a = "Main Dyna Sketch Cons Export TCalc DemoA ", b = "Edit Surf Celtic Cat CLK Velmora DemoB ";
    set_current_panel(0x8, 1);  // Surf
    // Surf belongs to the second group, so that group takes the lower row, next to the page's
    // contents, and the other moves up. The 4-D page below brings the first group back down,
    // although no tab carries its name.
    EXPECT_EQ(visible_tabs_at(T - 2 * H), b);
    EXPECT_EQ(visible_tabs_at(T - H), a);
    set_current_panel(0x2, 1);  // 4-D
    EXPECT_EQ(visible_tabs_at(T - 2 * H), a);
    set_current_panel(0x10, 1);  // DISP: in neither tab group, so only the row every page shares
    std::string shared;
    for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible) shared += o->button()->label + " ";
    EXPECT_EQ(shared, "undo reset help exit ");
    // A tab shows its page with the page's remembered sub-panel.
    last_subpanel[12] = 2;
    set_current_panel(1, 1);
    for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible)
        if (o->button()->label == "Dyna") {
            // The release switches the page and rebuilds the chain this loop is walking, so the
            // loop must end right after it: next_visible would lead through the new page's
            // objects.
            panel_press_at(o->x0 + 1, o->y0 + 1);
            panel_release_at(o->x0 + 1, o->y0 + 1);
            break;
        }
    EXPECT_EQ(current_panel_page, 0x1000);
    EXPECT_EQ(current_subpanel, 2);
    EXPECT_EQ(build_tab_rows(), 0.0);
}

int slot_calls[PANEL_SLOT_COUNT];
// A page slot takes a function without arguments, so a single counter could not tell which slot
// called it. The template makes a separate function for each slot number.
template <int S>
void count_slot() {
    slot_calls[S]++;
}
int velmora_relax = 0, velmora_edition_set = 0;

// Puts back the wired page builders and panel services, which the tests after this one use.
struct KeepPanelWiring {
    void (*slots[PANEL_SLOT_COUNT])();
    PanelServices services = panel_services;
    // Must be constructed before a test replaces a slot or service, since it records whatever is
    // in place at that moment. The destructor then restores the wiring even when a failed ASSERT
    // leaves the test early.
    KeepPanelWiring() {
        for (int s = 0; s < PANEL_SLOT_COUNT; s++) slots[s] = panel_page_slot(static_cast<PanelPageSlot>(s));
    }
    ~KeepPanelWiring() {
        for (int s = 0; s < PANEL_SLOT_COUNT; s++) set_panel_page_slot(static_cast<PanelPageSlot>(s), slots[s]);
        panel_services = services;
    }
};

TEST_F(Panel, EnteringPagesRunsTheirBuilders) {
    KeepPanelWiring keep;
    std::memset(slot_calls, 0, sizeof slot_calls);
    install_panel_hooks();
    set_panel_page_slot(PANEL_BUILD_SKETCH_PAGE, count_slot<PANEL_BUILD_SKETCH_PAGE>);
    set_panel_page_slot(PANEL_BUILD_TANGLE_CALCULATOR_PAGE, count_slot<PANEL_BUILD_TANGLE_CALCULATOR_PAGE>);
    set_panel_page_slot(PANEL_ADD_LATTICE_PAGES, count_slot<PANEL_ADD_LATTICE_PAGES>);
    set_panel_page_slot(PANEL_BUILD_CONSTRUCTIONS_PAGE, count_slot<PANEL_BUILD_CONSTRUCTIONS_PAGE>);
    set_panel_page_slot(PANEL_ADD_DNA_SEARCH_PAGE, count_slot<PANEL_ADD_DNA_SEARCH_PAGE>);
    panel_services.set_velmora_relax_mode = [](int m) { velmora_relax = m; };
    panel_services.set_velmora_edition = [](int e) { velmora_edition_set = e; };
    set_current_panel(0x4, 2);  // sketch with sub-panel 2: nothing built
    EXPECT_EQ(slot_calls[PANEL_BUILD_SKETCH_PAGE], 0);
    // The lattice step runs although the sketch builder was passed over, so entering a page has
    // common steps besides the builder chosen for the sub-panel.
    EXPECT_EQ(slot_calls[PANEL_ADD_LATTICE_PAGES], 1);
    set_current_panel(0x200, 1);  // Velmora, sub-panel 1: the calculator page, relaxation stopped
    EXPECT_EQ(slot_calls[PANEL_BUILD_TANGLE_CALCULATOR_PAGE], 1);
    EXPECT_EQ(velmora_relax, 2);
    EXPECT_EQ(velmora_edition_set, 0);
    set_current_panel(0x200, 4);
    // The edition is the number of the sub-panel's bit: mask 4 is bit 2. On sub-panel 1 the
    // expected 0 is also the variable's starting value, so this is the check that shows the
    // service being called.
    EXPECT_EQ(velmora_edition_set, 2);
    set_current_panel(0x80000, 8);  // constructions with sub-panel 8: the common steps only
    EXPECT_EQ(slot_calls[PANEL_BUILD_CONSTRUCTIONS_PAGE], 0);
    EXPECT_EQ(slot_calls[PANEL_ADD_DNA_SEARCH_PAGE], 0);
    set_current_panel(0x80000, 2);
    EXPECT_EQ(slot_calls[PANEL_ADD_DNA_SEARCH_PAGE], 1);
    for (int s = 0; s < PANEL_SLOT_COUNT; s++)
        if (s != PANEL_BUILD_MAIN_PAGE) set_panel_page_slot(static_cast<PanelPageSlot>(s), nullptr);
    panel_services = PanelServices();
}

TEST_F(Panel, HistoryRecordsThePageShown) {
    set_current_panel(0x1000, 2);
    // ASSERT and not EXPECT, because the next line calls through this pointer and a null one would
    // end the whole test run.
    ASSERT_NE(history_page_hooks.current_set, nullptr);
    EXPECT_EQ(history_page_hooks.current_set(), 0x1000);
    EXPECT_EQ(history_page_hooks.current_tab(), 2);
    history_page_hooks.show_page(0x8, 4);
    EXPECT_EQ(current_panel_page, 0x8);
    EXPECT_EQ(current_subpanel, 4);
}

TEST_F(Panel, ColoursSetByNamePrefix) {
    struct Case {
        const char* name;
        PackedColour* entry;
    } cases[] = {
        {"s", &panel_colours.svalue},   {"sb", &panel_colours.sbox},     {"sbu", &panel_colours.sbutton},
        {"b", &panel_colours.bgcolour}, {"bl", &panel_colours.lowlab},   {"h", &panel_colours.high},
        {"lo", &panel_colours.low},     {"bu", &panel_colours.high},     {"ghost", &panel_colours.ghost},
        {"rbf", &panel_colours.rbfill}, {"label", &panel_colours.label}, {"highlab", &panel_colours.highlab},
    };
    // A short word may fit several entries, and the one that wins is fixed: s is svalue, sb is
    // sbox and sbu is sbutton. The table is reset for each row, so a colour left by an earlier row
    // cannot pass for a match.
    for (const Case& c : cases) {
        reset_panel_colour_table();
        set_panel_colour(c.name, "#123456");
        EXPECT_EQ(*c.entry, pack_colour(0x12, 0x34, 0x56)) << c.name;
    }
    reset_panel_colour_table();
    set_panel_colour("bu", "#010203");
    // The button word is a group: it sets the shared button colour and both state colours, high
    // and low. The background below likewise reaches beyond its entry, to the colour used for
    // clearing.
    EXPECT_EQ(button_colour, pack_colour(1, 2, 3));
    EXPECT_EQ(panel_colours.low, pack_colour(1, 2, 3));
    set_panel_colour("b", "#000000");
    EXPECT_EQ(last_clear_colour, pack_colour(0, 0, 0));
    // A bad specification and the name "set" change nothing and leave the console on.
    PanelColours before = panel_colours;
    params.silent = 0;
    set_panel_colour("svalue", "nosuchcolourname");
    set_panel_colour("set", "#ffffff");
    // The whole table is compared, so a stray write to any entry is caught, not just one to the
    // entry that was named.
    EXPECT_EQ(std::memcmp(&before, &panel_colours, sizeof before), 0);
    EXPECT_EQ(params.silent, 0);
    // A name that matches none is reported where it can be seen.
    CaptureOutput out;
    set_panel_colour("nosuch", "#ffffff");
    EXPECT_EQ(out.take(), " *** Unrecognized option `nosuch'.\n");
    EXPECT_EQ(params.silent, 0);
}

TEST_F(Panel, ColoursPushedIntoButtonsAndInvertedTwice) {
    int state = 0;
    PanelObject* b = create_button(&state, nullptr, 0, "a", "b", 0x11, 0x22, 1, 0, 0, 10, 10);
    PanelObject* l = create_label("L", 1, 0, 0, 10, 10);
    set_panel_colour("high", "#ff0000");
    set_panel_colour("low", "#0000ff");
    // The two buttons exist already when the colours change, so setting high and low must also
    // rewrite the colours stored in them. The label keeps its text colour, as it has no state to
    // show.
    EXPECT_EQ(b->button()->on_colour, pack_colour(0xff, 0, 0));
    EXPECT_EQ(b->button()->off_colour, pack_colour(0, 0, 0xff));
    EXPECT_EQ(l->button()->on_text_colour, panel_colours.label);
    PanelColours before = panel_colours;
    invert_or_save_panel_colours("-");
    // Red, green and blue become 255 minus themselves, so 0x77 gives 0x88 and the background's
    // 0x33 gives 0xcc. Alpha is left alone, otherwise the opaque background would turn invisible.
    // Applying it twice gives the start values back exactly.
    EXPECT_EQ(panel_colours.ghost, pack_colour(0x88, 0x88, 0x88, 0x88));
    EXPECT_EQ(panel_colours.bgcolour, pack_colour(0xff, 0xff, 0xcc));
    invert_or_save_panel_colours("-");
    EXPECT_EQ(std::memcmp(&before, &panel_colours, sizeof before), 0);
}

TEST_F(Panel, ColourFileRestoresTheTable) {
    std::string dir_pattern = scratch_base() + "/qx_panel_colours_XXXXXX";
    char* dir = &dir_pattern[0];
    // mkdtemp writes the real name over the X characters in place, so it needs the string's own
    // buffer. The pointer stays valid only while dir_pattern is not changed.
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string name = std::string(dir) + "/scheme";
    {
        CaptureOutput out;
        // Any argument other than the lone minus is used here as a file name, to which the ending
        // .qxs is added. The capture ends with this block, before the file is read back.
        invert_or_save_panel_colours(name.c_str());
        EXPECT_NE(out.take().find("Panel colour commands written to file"), std::string::npos);
    }
    std::ifstream f(name + ".qxs");
    std::stringstream text;
    text << f.rdbuf();
    // The file is a list of ordinary panel commands, one for each entry, which is why it can be
    // run like any other script. The colours have six digits, so alpha is not stored and the
    // translucent ghost comes back opaque.
    EXPECT_EQ(text.str(),
              "panel colour svalue #ee8800\npanel colour sbox #cc3300\npanel colour sbutton #0077bb\n"
              "panel colour label #ff9900\npanel colour rbfill #ff9900\npanel colour rbborder #cc3300\n"
              "panel colour press #b0b0b0\npanel colour high #000000\npanel colour low #000000\n"
              "panel colour highlab #000000\npanel colour lowlab #000000\npanel colour ghost #777777\n"
              "panel colour bgcolour #000033\n");
    // Read back, every colour is opaque.
    std::string line = "< " + name + ".qxs";
    execute_command_line(line.c_str());
    EXPECT_EQ(panel_colours.high, pack_colour(0, 0, 0, 0xff));
    EXPECT_EQ(panel_colours.ghost, pack_colour(0x77, 0x77, 0x77, 0xff));
    EXPECT_EQ(panel_colours.bgcolour, pack_colour(0, 0, 0x33));
    // The file goes first because rmdir removes only an empty folder.
    std::remove((name + ".qxs").c_str());
    rmdir(dir);
}

TEST_F(Panel, CommandOptions) {
    double v = 0;
    create_slider(130, &v, nullptr, "len", nullptr, 1, 0, 100, 10, 160, 0, 10);
    show_main();
    struct Case {
        const char* line;
        const char* output;
    } cases[] = {
        {"panel frob", " *** panel: unknown option `frob'\n"},
        {"panel set", " *** panel: unknown option `set'\n"},
        {"panel set 1 2 3", " *** panel: unknown option `set'\n"},
        {"panel set 40", " *** Unknown control panel `40'\n"},
        {"panel set 4 -1", " *** panel: no sub-panel -1\n"},
        {"panel set dyna 31", " *** Ignoring subpanel of 31.\n"},
        {"panel set nosuch", " *** Unknown control panel `nosuch'\n"},
        {"panel lastsubpanel 4 31", " *** Ignoring lastsubpanel of 31.\n"},
        {"panel memo", " *** Already enabled, no need to enable again.\n"},
        {"panel colmenu a", " *** panel: Wrong number of parameters.\n"},
        {"ppp", ""},
        {"panel info", "~List of visible panel objects:\nSLIDER len at  (0.0, 100.0), size (160.0, 10.0), panel 1, "},
    };
    for (const Case& c : cases) {
        std::string out = run_captured(c.line);
        // A leading ~ in the table asks for the rest to occur somewhere in the output; without it
        // the output must match exactly, so an extra message fails the row.
        if (c.output[0] == '~') EXPECT_NE(out.find(c.output + 1), std::string::npos) << c.line << ": " << out;
        else EXPECT_EQ(out, c.output) << c.line;
    }
    std::string info = run_captured("panel info");
    int lines = 0;
    for (char ch : info) lines += ch == '\n';
    EXPECT_EQ(lines, 4);  // the heading, the slider, the totals and the current page
    // The page is still 1 after all the refused rows, including the one that named the valid page
    // dyna with a sub-panel out of range. A refused command must not switch half way.
    EXPECT_NE(info.find("Current control panel is 1, subpanel 1\n"), std::string::npos);
    // A page number or name; without a sub word the sub-panel is 1, not the remembered one.
    run_captured("panel set 4 1");
    // Sub-panels are typed as bit numbers and kept as masks: 1 becomes 2 here, and the 3 given to
    // lastsubpanel below becomes 8.
    EXPECT_EQ(current_subpanel, 2);
    run_captured("panel set 4");
    EXPECT_EQ(current_subpanel, 1);
    run_captured("panel set DYNA");
    EXPECT_EQ(current_panel_page, 0x1000);
    run_captured("panel lastsubpanel 12 3");
    EXPECT_EQ(last_subpanel[12], 8);
    // Angles.
    run_captured("panel angle invert");
    EXPECT_NEAR(panel_angle, M_PI, 1e-12);
    // The shortened word is accepted, and inverting again returns to exactly 0 instead of going on
    // to a full turn. A number is taken as degrees and sets the angle outright.
    run_captured("panel angle inv");
    EXPECT_EQ(panel_angle, 0);
    run_captured("panel angle 90");
    EXPECT_NEAR(panel_angle, M_PI / 2, 1e-12);
    run_captured("panel reset");
    EXPECT_EQ(panel_angle, 0);
    // Before the main loop the command does nothing at all.
    main_loop_entered = 0;
    EXPECT_EQ(run_captured("panel frob"), "");
    main_loop_entered = 1;
}

TEST_F(Panel, ClicksAndMovesByLabel) {
    int hits = 0;
    // Static, so the lambdas can reach it without a capture; only a lambda without captures
    // converts to the plain function pointer a button takes. It is pointed at this run's local
    // counter before any button can fire.
    static int* counter;
    counter = &hits;
    create_button(nullptr, [](int id) { *counter += id; }, 1, "Reset", nullptr, 0, 0, 1, 0, 0, 10, 10);
    create_button(nullptr, [](int id) { *counter += id; }, 10, "Reset", nullptr, 0, 0, 1, 20, 0, 10, 10);
    create_button(nullptr, nullptr, 0, "Dynamics", nullptr, 0, 0, 0x200, 40, 0, 10, 10);
    PanelObject* dyn = create_button(nullptr, nullptr, 0, "Dyn", nullptr, 0, 0, 1, 60, 0, 10, 10);
    show_main();
    // Matches are numbered from 0, so 1 picks the second button. The ids 1 and 10 double as the
    // amounts added, so a total of 10 proves that the second one ran, once, and the first did not.
    EXPECT_EQ(run_captured("panel click Reset 1"), "Reset at 0,0\nReset at 20,0\nclicking on Reset at 20,0\n");
    EXPECT_EQ(hits, 10);
    EXPECT_EQ(shared_button_state, 0);  // only the callback runs
    run_captured("panel click Res");
    // A click needs the full label: Res matches nothing and the total stays. The move below is
    // looser and takes the word as a beginning.
    EXPECT_EQ(hits, 10);
    run_captured("panel move Dyn 12");
    int moved = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->button()->label.rfind("Dyn", 0) == 0) moved += o->page_mask == 0x1000;
    // Both Dynamics and Dyn moved, although Dynamics was on page 0x200 and not visible. The move
    // searches the full object list, and 12 becomes the mask 0x1000.
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(visible_panel_objects.last, dyn);  // relinked only at the next switch
    panel_mouse_enabled = 0;
    EXPECT_EQ(run_captured("panel click"), "");
}

TEST_F(Panel, ColourMenuEntriesRefusedFromAKnotFile) {
    // The menu is not emptied by the fixture, so sizes are compared with the count found here and
    // not with fixed numbers.
    size_t before = colour_menu_entries().size();
    run_captured("panel colmenu Dark \"panel colour b #000000\"");
    ASSERT_EQ(colour_menu_entries().size(), before + 1);
    EXPECT_EQ(colour_menu_entries().back().first, "Dark");
    EXPECT_EQ(colour_menu_entries().back().second, "panel colour b #000000");
    file_command_mode = 1;
    // With file_command_mode on, the command is handled as one read from a knot file. A menu entry
    // holds a command to be run later, so it is refused when it is added, and the entry count
    // stays the same.
    std::string out = run_captured("panel colmenu Evil \"system rm -rf x\"");
    file_command_mode = 0;
    EXPECT_EQ(colour_menu_entries().size(), before + 1);
    EXPECT_NE(out.find("not allowed"), std::string::npos);
}

}  // namespace

namespace {

// Reset looks at the page shown at that moment: the offset is 6 on sub-panel mask 2 and 2 on mask
// 1. Going to mask 1 second also shows that the 6 of the first reset does not stay behind.
TEST_F(Panel, ResetMovesTheFirstTangleOffTheCalculatorsFirstSubpanel) {
    set_current_panel(0x4000, 2);
    execute_command_line("reset");
    EXPECT_EQ(params.tg1offset, 6.0);
    set_current_panel(0x4000, 1);
    execute_command_line("reset");
    EXPECT_EQ(params.tg1offset, 2.0);
}

}  // namespace
