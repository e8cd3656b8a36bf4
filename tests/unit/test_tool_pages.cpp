// The sketch, tangle calculator, computations, export, 4-D, Lorenz, constructions and catalogue
// pages without windows: objects at their places with their ranges and bindings, the hint counter,
// the projection texts, the export hints, the constructions' builds and the catalogue buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "invariants/conway_notation.h"
#include "invariants/crossings.h"
#include "model/knot_arrays.h"
#include "output_capture.h"
#include "render/overlays/scene_extras.h"
#include "tangles/tangle_calculator_keys.h"
#include "ui/pages/construction_pages.h"
#include "ui/pages/main_pages.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/pages/tool_pages.h"
#include "ui/panel/user_buttons.h"
#include "ui/windows/windows.h"
#include "tests/scratch_folder.h"

namespace {

// Builds the panel pages with graphics off and tests them through the global object list: describe
// turns a page's objects into text lines, expect_objects looks for given lines among them, and
// press runs a button's callback directly. Other tests call the page callbacks themselves and then
// check the knot, the settings or the captured output. Nearly all state is global and some
// builders work once only, so SetUp discards the objects and also resets the page state before a
// test builds its page. Tests that change the working folder or the show flags put them back
// themselves.
class ToolPages : public ::testing::Test {
protected:
    void SetUp() override {
        // Commands stay registered for the whole process, so they are registered by the first test
        // that finds them absent.
        if (!command_exists("button")) register_all_commands();
        // Discarding the objects isn't enough: a builder that remembers having run would add
        // nothing the next time, and the page would stay empty. The resets below clear that
        // memory.
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_page_flags();
        reset_main_pages();
        reset_tool_pages();
        reset_construction_pages();
        reset_user_buttons();
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        // The projection radio's callback changes this setting, which other calculations use, so
        // TearDown puts it back.
        saved_projection = xing_projection_index();
        set_default_parameters();
        // Arrays that are already large enough are kept. The largest knot the chain test builds
        // has 12 components and 108 beads, well inside these sizes.
        if (knot.bead_capacity < 1000) allocate_beads(1000, 1);
        if (knot.component_capacity < 20) allocate_components(20, 1);
        // The expected coordinates below are in these units. The panel is 160 wide and 825 * 160 /
        // 428, about 308.4, high, which keeps the ratio 428 to 825.
        WindowRecord& p = window_table[PANEL_WINDOW];
        p.extent_min_x = p.extent_min_y = 0;
        p.extent_max_x = 160;
        p.extent_max_y = 825 * 160.0 / 428;
    }
    void TearDown() override {
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_page_flags();
        reset_tool_pages();
        reset_construction_pages();
        graphics_enabled = saved_graphics;
        set_xing_projection_index(saved_projection);
    }
    // One line per object of the page: kind, label, lower left, size, and for a slider its range
    // and flags.
    static std::vector<std::string> describe(int page) {
        std::vector<std::string> out;
        char line[400];
        for (PanelObject* o = panel_object_list.first; o; o = o->next) {
            // Objects of other pages are skipped, and so are those whose mask has all 31 bits set
            // or has bit 0 set, because they are not particular to the page asked for.
            if (!(o->page_mask & page_mask(page)) || o->page_mask == 0x7fffffff || (o->page_mask & 1)) continue;
            if (o->type == PANEL_SLIDER) {
                const PanelSlider* s = o->slider();
                // Positions are rounded to two decimals and ranges use %g, so an upper limit of 2
                // pi reads 6.28319. Flags are in hexadecimal with their prefix.
                std::snprintf(line, sizeof line, "S|%s|%.2f|%.2f|%.2f|%g|%g|%#x", s->label, o->x0, o->y0, o->x1 - o->x0,
                              s->min, s->max, s->flags);
            } else if (o->type == PANEL_BUTTON) {
                const PanelButton* b = o->button();
                std::snprintf(line, sizeof line, "B|%s|%.2f|%.2f|%.2f|%.2f|%d", b->label.c_str(), o->x0, o->y0,
                              o->x1 - o->x0, o->y1 - o->y0, b->id);
            } else {
                const PanelRadio* r = o->radio();
                std::string items;
                // Each item brings its own closing bar, so the format has none before the x
                // position: items CW and CCW at 41, 131 with style 0 give
                // "R|CW|CCW|41.00|131.00|0".
                for (const auto& i : r->items) items += i + "|";
                std::snprintf(line, sizeof line, "R|%s%.2f|%.2f|%d", items.c_str(), o->x0, o->y0, r->style);
            }
            out.push_back(line);
        }
        return out;
    }
    // Checks that each expected line is present, in whatever order. Extra or duplicate objects go
    // unnoticed, so tests that care about them count lines themselves. A failure prints the whole
    // page.
    static void expect_objects(int page, const std::vector<std::string>& expected) {
        std::vector<std::string> got = describe(page);
        std::string all;
        for (const auto& g : got) all += g + "\n";
        for (const auto& e : expected)
            EXPECT_NE(std::find(got.begin(), got.end(), e), got.end()) << "missing " << e << " among\n" << all;
    }
    // The label must match exactly, including leading and trailing spaces, and the first match in
    // list order wins.
    static PanelObject* find_button(const char* label, int page) {
        for (PanelObject* o = panel_object_list.first; o; o = o->next)
            if (o->type == PANEL_BUTTON && o->button()->label == label && (o->page_mask & page_mask(page))) return o;
        return nullptr;
    }
    // Passes the button's own id to its callback, so a wrong id shows up as a wrong action. The
    // ASSERT leaves this helper but not the test that called it.
    static void press(const char* label, int page) {
        PanelObject* o = find_button(label, page);
        ASSERT_NE(o, nullptr) << label;
        o->button()->callback(o->button()->id);
    }
    int saved_graphics = 0, saved_projection = 2;
};

TEST_F(ToolPages, ComputationsPageObjectsAndHintCounter) {
    build_computations_page();
    expect_objects(PAGE_COMP, {
                                  "B|length|4.00|253.00|22.00|10.00|4",
                                  "B|angle|30.00|253.00|22.00|10.00|5",
                                  "B|thickness|56.00|253.00|22.00|10.00|6",
                                  "B|energy|82.00|253.00|22.00|10.00|7",
                                  "B|alexander poly|4.00|229.00|48.00|10.00|2",
                                  "B|determinant|4.00|217.00|48.00|10.00|12",
                                  "B|HOMFLY poly|56.00|229.00|48.00|10.00|1",
                                  "B|linking number|108.00|229.00|48.00|10.00|3",
                                  "B|writhe|4.00|193.00|22.00|10.00|0",
                                  "B|dowker|30.00|193.00|22.00|10.00|8",
                                  "B|acn|56.00|193.00|22.00|10.00|10",
                                  "B|abn|82.00|193.00|22.00|10.00|11",
                                  "R| x| y| z| view|134.00|189.57|0",
                              });
    // Five hints over all buttons, then only the commands; the hint names the command line.
    execute_command_line("unknot");
    const char* hint = "Clicking that button is equivalent to entering";
    int hints = 0;
    // The seven presses alternate between two buttons, starting with determinant. The count is
    // shared, so the hints come with k = 0 to 4 and the last two presses print none.
    for (int k = 0; k < 7; k++) {
        CaptureOutput out;
        press(k % 2 ? "length" : "determinant", PAGE_COMP);
        std::string t = out.take();
        if (t.find(hint) != std::string::npos) {
            hints++;
            // The hint quotes the command that is run, not the label: the determinant button
            // stands for `alex -1'.
            EXPECT_NE(t.find(k % 2 ? "`length'" : "`alex -1'"), std::string::npos) << t;
        }
    }
    EXPECT_EQ(hints, 5);
    // The counter stops at 5 instead of counting all seven presses.
    EXPECT_EQ(computation_hint_presses, 5);
}

TEST_F(ToolPages, ProjectionRadioSetsTheCrossingProjectionAndSaysSo) {
    build_computations_page();
    PanelObject* radio = nullptr;
    // The radio is recognised by its four items and the last label, as the list holds the page's
    // other objects too.
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_RADIO && o->radio()->items.size() == 4 && o->radio()->items[3] == " view") radio = o;
    ASSERT_NE(radio, nullptr);
    const struct {
        // The radio's variable holds one bit per item, so the mask is 1 shifted left by the
        // projection index: 8 stands for index 3.
        int mask, index;
        const char* text;
    } cases[] = {{1, 0, "an orthogonal projection in the x direction (to the yz plane)."},
                 {2, 1, "an orthogonal projection in the y direction (to the zx plane)."},
                 {4, 2, "an orthogonal projection in the z direction (to the xy plane)."},
                 {8, 3, "a perspective projection in the view direction (to the camera view plane)."}};
    for (const auto& c : cases) {
        *radio->radio()->variable = c.mask;
        CaptureOutput out;
        // The first argument is 0 in each case, so the callback has to take the choice from the
        // variable.
        radio->radio()->callback(0, radio->radio()->variable);
        std::string t = out.take();
        EXPECT_EQ(xing_projection_index(), c.index);
        EXPECT_NE(t.find(std::string(" *** crossing (xing) projection set to ") + c.text), std::string::npos) << t;
        EXPECT_NE(t.find("This is used for gauss, dowker, writhe, lnknum, and all polynomial calculations."),
                  std::string::npos);
    }
}

TEST_F(ToolPages, ExportButtonsRunTheirCommandsWithTheHint) {
    build_export_page();
    expect_objects(PAGE_EXPORT, {
                                    "B|psout|4.00|251.00|22.00|10.00|0",
                                    "B|EPS examples web site|30.00|251.00|77.00|10.00|11",
                                    "B|imgout|4.00|215.00|22.00|10.00|2",
                                    "S| squish|82.00|215.00|74.00|1|12|0x182",
                                    "B|povout|4.00|164.00|22.00|10.00|5",
                                    "B|stlout|4.00|134.00|22.00|10.00|10",
                                    "R|CW|CCW|41.00|131.00|0",
                                    "R|ASCII|binary|colour|78.00|128.00|0",
                                    "R|Show StL|117.00|134.00|1",
                                    "S| margin|4.00|116.00|74.00|0|2|0x82",
                                    "S| scale|82.00|116.00|74.00|0.1|10|0x81",
                                    "S| ncur|4.00|104.00|74.00|1|10|0x182",
                                    "S| nseg|82.00|104.00|74.00|3|12|0x182",
                                    "S| sradius|4.00|92.00|74.00|0.02|2|0x181",
                                    "B|draw flat|4.00|80.00|48.00|10.00|9",
                                    "B|how to set up a project folder (YouTube)|4.00|50.00|122.00|15.00|0",
                                });
    // The exports write their files into a scratch folder.
    char previous[4096];
    std::string scratch_pattern = scratch_base() + "/qxtoolpages-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it gets a pointer into the string's own
    // buffer. The same pointer then names the created folder.
    char* scratch = &scratch_pattern[0];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_NE(mkdtemp(scratch), nullptr);
    // The export commands write into the current folder, hence the move. An ASSERT is used because
    // carrying on would drop files wherever the tests were started.
    ASSERT_EQ(chdir(scratch), 0);
    const struct {
        int id;
        const char* command;
        // The hint belongs to some commands only: objout runs without it.
        bool hint;
    } cases[] = {{5, "povray", true}, {0, "psout", true}, {4, "objout", false}};
    for (const auto& c : cases) {
        CaptureOutput out;
        run_export_command(c.command);
        std::string t = out.take();
        bool has = t.find(std::string("*** Executed command `") + c.command + "'. Use this command") != std::string::npos;
        EXPECT_EQ(has, c.hint) << c.command << ": " << t;
    }
    {
        CaptureOutput out;
        // This goes through the button's id instead of the command name. Id 5 is the button
        // labelled povout, and it runs povray.
        export_button_pressed(5);
        EXPECT_NE(out.take().find("Executed command `povray'"), std::string::npos);
    }
    // The process leaves the scratch folder before the folder is deleted.
    ASSERT_EQ(chdir(previous), 0);
    std::filesystem::remove_all(scratch);
}

TEST_F(ToolPages, StlBoundsToggleAndSlidersDriveTheShowBit) {
    build_export_page();
    // show_flags isn't saved by the fixture, so the test keeps its own copy and starts with the
    // bit cleared, which makes the first change visible.
    const unsigned bit = 0x4000000u, saved = show_flags;
    show_flags &= ~bit;
    stl_bounds_toggled(0, nullptr);
    EXPECT_TRUE(show_flags & bit);
    stl_bounds_toggled(1, nullptr);
    EXPECT_FALSE(show_flags & bit);
    // The hook points at the variable behind the Show StL box. It is checked first because the
    // next lines write through it.
    ASSERT_NE(tool_page_hooks.stl_show_bounds, nullptr);
    *tool_page_hooks.stl_show_bounds = 0;
    // Moving one of the sliders must switch the bounds on and tick the box as well, so that box
    // and show bit agree.
    stl_bounds_changed();
    EXPECT_TRUE(show_flags & bit);
    EXPECT_EQ(*tool_page_hooks.stl_show_bounds, 1);
    *tool_page_hooks.stl_show_bounds = 0;
    show_flags = saved;
}

TEST_F(ToolPages, TangleCalculatorKeysPolyhedronRowAndVelmoraSwitches) {
    // The page fills the polyhedron table itself: no conway has run before it.
    build_tangle_calculator_page();
    // Row 84.76: the polyhedron letters but S and c, 17.333 apart; "N" also on row 97.
    const char* row = "Nabfghjkm";
    for (int k = 0; row[k]; k++) {
        char label[64];
        // Writes the line describe would produce. The id is the key's character code and x is 4 +
        // 17.333 * k, so "m", at k = 8, sits at 142.66.
        std::snprintf(label, sizeof label, "B| %c |%.2f|84.76|13.33|8.24|%d", row[k], 4 + 17.333 * k, row[k]);
        expect_objects(PAGE_TC, {label});
    }
    // expect_objects can't see surplus keys, so the totals are counted here: "N" appears on two
    // rows, and the polyhedron row has exactly its nine letters.
    int n_keys = 0, at_84 = 0;
    for (const auto& d : describe(PAGE_TC)) {
        // rfind with position 0 tests just the start of the line, so it works as a prefix check.
        if (d.rfind("B| N |", 0) == 0) n_keys++;
        if (d.find("|84.76|") != std::string::npos) at_84++;
    }
    EXPECT_EQ(n_keys, 2);
    EXPECT_EQ(at_84, 9);
    expect_objects(PAGE_TC, {"B| 9 |142.66|260.11|13.33|8.24|57", "B| e |73.33|161.67|13.33|8.24|101",
                             "B| ` |73.33|178.91|13.33|8.24|96", "S| N|56.00|247.87|65.33|-2|2|0x982",
                             "B|<-- create|125.33|247.87|30.67|8.24|0", "S| tgspace|4.00|130.00|74.00|0.2|3|0x181",
                             "R| math| bio|4.00|142.00|0"});
    // The calculator's builder makes the three switch buttons of this page too, so no other
    // builder is called.
    expect_objects(PAGE_VELMORA, {"B|--> Velmora-X|4.00|4.00|48.00|10.00|3", "B|--> Velmora-R|56.00|4.00|48.00|10.00|2",
                                  "B|--> Velmora-Dyna|108.00|4.00|48.00|10.00|1"});
    build_tangle_calculator_page();  // once only
    int keys_9 = 0;
    // A second build that added objects would make this count 2. The comparison adds 1 for each
    // line that begins with the key's label.
    for (const auto& d : describe(PAGE_TC)) keys_9 += d.rfind("B| 9 |", 0) == 0;
    EXPECT_EQ(keys_9, 1);
}

TEST_F(ToolPages, SketchPageButtonsWithoutSketchModeAskForTheDrawButton) {
    build_sketch_page();
    expect_objects(PAGE_SKETCH, {"B|Delete all|4.00|261.00|35.00|10.00|0", "B|z -90|134.00|239.00|22.00|10.00|5",
                                 "B|random|82.00|217.00|22.00|10.00|9", "S| scale|4.00|203.00|152.00|0.1|2|0x81",
                                 "S| trx|4.00|189.00|152.00|-14|14|0x82", "B|closed|30.00|123.00|22.00|10.00|1",
                                 "R| centre link|4.00|103.00|1"});
    CaptureOutput out;
    // The fixture has not started sketch mode, so the press must end in the request and not in a
    // deletion.
    press("Delete all", PAGE_SKETCH);
    EXPECT_NE(out.take().find("Not sketching, press `Draw' to sketch."), std::string::npos);
}

TEST_F(ToolPages, SketchTransformsTurnAndMirrorTheKnot) {
    execute_command_line("unknot");
    // Bead 1 is read next, so the test stops here if the knot has not been built.
    ASSERT_GT(knot.bead_count, 3);
    // This is a copy, because the transforms change the bead positions in place. It stays the
    // reference for all three steps, since turning back returns the bead to it before the mirror.
    const Vec3 p = knot.bead_positions[1];
    // For example, a bead at (3, 1) goes to (-1, 3).
    sketch_transform_button(2);  // z 90: (x, y) -> (-y, x)
    EXPECT_NEAR(knot.bead_positions[1].x, -p.y, 1e-9);
    EXPECT_NEAR(knot.bead_positions[1].y, p.x, 1e-9);
    sketch_transform_button(5);  // z -90 undoes it
    EXPECT_NEAR(knot.bead_positions[1].x, p.x, 1e-9);
    sketch_transform_button(6);  // mirror in x
    EXPECT_NEAR(knot.bead_positions[1].x, -p.x, 1e-9);
    EXPECT_NEAR(knot.bead_positions[1].y, p.y, 1e-9);
}

TEST_F(ToolPages, VelmoraSwitchSelectsTheSubpanelOfItsBit) {
    // The button id is a bit number: 1 selects subpanel 2 and 3 selects subpanel 8. The current
    // page is held as a mask as well, so it is compared with page_mask.
    velmora_page_button(1);
    EXPECT_EQ(current_panel_page, page_mask(PAGE_VELMORA));
    EXPECT_EQ(current_subpanel, 2);
    velmora_page_button(3);
    EXPECT_EQ(current_subpanel, 8);
}

// ---- 4-D, Lorenz, constructions and catalogue pages ----

TEST_F(ToolPages, ConstructionsPageObjectsAtTheirPlaces) {
    build_constructions_page();
    expect_objects(PAGE_CONS, {"R| auto create|48.18|265.00|1", "B|create|30.00|265.00|16.18|10.00|0",
                               "R| auto set|4.00|253.00|1", "S| N|4.00|241.00|74.00|1|40|0x982",
                               "S| M|82.00|241.00|74.00|1|40|0x982", "S| ntor|82.00|253.00|74.00|30|222|0x981",
                               "S| rtor|4.00|229.00|74.00|0|12|0x982", "S| rot|82.00|217.00|74.00|0|22|0x982",
                               "S| Num bead|35.00|189.00|121.00|30|600|0x81", "S| nk|82.00|165.00|74.00|-15|15|0x982",
                               "S| phiz|4.00|129.00|152.00|0|6.28319|0x82", "S| N|4.00|101.00|152.00|6|102|0x82",
                               "S| twist|82.00|89.00|74.00|-10|10|0x82"});
    // The Lissajous "auto set" box is made disabled.
    for (PanelObject* o = panel_object_list.first; o; o = o->next) {
        // The box is found by the variable it is bound to, because the torus row has a box with
        // the same label.
        if (o->type == PANEL_RADIO && o->radio()->variable == &construction_settings.lissajous_auto_set) {
            EXPECT_EQ(o->enabled, 0);
        }
    }
}

TEST_F(ToolPages, TorusAutoSetBeadRuleClampedAndKnobMoved) {
    build_constructions_page();
    // A reference to the global settings, so what the test writes is what the callbacks read.
    ConstructionSettings& s = construction_settings;
    const struct {
        // The pairs (0, 0) and (40, 40) give 30 and 222, the two ends of the ntor slider's range.
        // The others fall between them.
        int p, q, beads;
    } cases[] = {{3, 5, 33}, {4, 6, 76}, {0, 0, 30}, {2, 5, 32}, {40, 39, 209}, {40, 40, 222}};
    for (const auto& c : cases) {
        s.torus_p = c.p, s.torus_q = c.q;
        torus_type_changed();
        EXPECT_EQ(s.torus_beads, c.beads) << c.p << " " << c.q;
        // The knob sits where the log scale puts the value.
        const PanelSlider* k = torus_beads_slider->slider();
        // The knob position runs from 0 at 30 beads to 1 at 222. For 76 beads it is log(2.533) /
        // log(7.4), about 0.464.
        EXPECT_NEAR(k->t, std::log(c.beads / 30.0) / std::log(222 / 30.0), 1e-9);
    }
    // With auto set off the typed count is kept, apart from a lower limit: 2 becomes 5. That limit
    // is below the slider's own minimum of 30.
    s.torus_auto_set = 0;
    s.torus_beads = 2;
    torus_type_changed();
    EXPECT_EQ(s.torus_beads, 5);
}

TEST_F(ToolPages, TorusCreateBuildsTheTorusKnotSilentlyOnlyWhenAsked) {
    build_constructions_page();
    execute_command_line("unknot");
    const int unknot_beads = knot.bead_count;
    ConstructionSettings& s = construction_settings;
    s.torus_p = 2, s.torus_q = 3;
    torus_type_changed();  // auto create off: only the settings change
    EXPECT_EQ(knot.bead_count, unknot_beads);
    // The count is set after the last type change and torus_type_changed isn't called again. With
    // auto set on, that call would replace 80 by the rule's 32 for (2, 5).
    s.torus_p = 2, s.torus_q = 5, s.torus_beads = 80;
    params.silent = 0;
    torus_create_button();
    EXPECT_EQ(knot.bead_count, 80);
    // Creating the knot must leave the user's silent setting as it was.
    EXPECT_EQ(params.silent, 0);
    // T(2, 5): a Dowker code of five crossings, the one the torus command gives.
    std::string dowker = run_captured("dowker");
    int numbers = 0;
    // Counts runs of digits: a digit counts when it is first or follows a non-digit, so "12" is
    // one number. The cast is needed because isdigit is undefined for negative char values.
    for (size_t i = 0; i < dowker.size(); i++)
        numbers += std::isdigit(static_cast<unsigned char>(dowker[i])) && (i == 0 || !std::isdigit(static_cast<unsigned char>(dowker[i - 1])));
    EXPECT_EQ(numbers, 5) << dowker;
    // The knot is built again by the command, and equal Dowker output shows that button and
    // command give the same knot.
    execute_command_line("torus 2 5");
    EXPECT_EQ(run_captured("dowker"), dowker);
}

TEST_F(ToolPages, HugeTypedBeadCountsAreRefusedByTheConstructionBuffer) {
    build_constructions_page();
    execute_command_line("unknot");
    const int before = knot.bead_count;
    ConstructionSettings& s = construction_settings;
    // The value still fits an int, whose usual maximum is 2147483647, but a small multiple of it
    // would not. It is far beyond the slider's range, as a typed value can be.
    s.torus_beads = 2000000000;
    // Auto create is off, so the changed shape builds nothing yet. The refusal is expected from
    // the create button, and the old knot must survive it.
    torus_shape_changed();
    {
        CaptureOutput out;
        torus_create_button();
        EXPECT_NE(out.take().find("too many beads"), std::string::npos);
    }
    EXPECT_EQ(knot.bead_count, before);
    s.lissajous_beads = 2000000000;
    // nk zero and nk non-zero select different constructions, so both have to refuse the count.
    for (int nk : {0, 2}) {
        s.lissajous_frequencies[3] = nk;
        CaptureOutput out;
        lissajous_create_button();
        EXPECT_NE(out.take().find("too many beads"), std::string::npos) << nk;
        EXPECT_EQ(knot.bead_count, before);
    }
}

TEST_F(ToolPages, LissajousChoiceFollowsNkAndPhizOnlyMattersForTwoModes) {
    ConstructionSettings& s = construction_settings;
    // Returns a copy of the beads, because the next build overwrites the knot's arrays and the
    // curves are compared afterwards.
    auto build = [&](int nk, double phiz) {
        s.lissajous_frequencies[3] = nk;
        s.lissajous_phases[2] = phiz;
        lissajous_create_button();
        std::vector<Vec3> p(knot.bead_positions, knot.bead_positions + knot.bead_count);
        return p;
    };
    // Compares bead by bead, so the same curve with a different starting bead counts as different.
    // The sizes are checked first, which keeps the index inside both vectors.
    auto same = [](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); i++)
            if (std::fabs(a[i].x - b[i].x) + std::fabs(a[i].y - b[i].y) + std::fabs(a[i].z - b[i].z) > 1e-9) return false;
        return true;
    };
    // With nk = 0 the phase phiz must have no effect, so 0 and 1.3 give the same 80 beads.
    auto a = build(0, 0.0), b = build(0, 1.3);
    EXPECT_EQ(a.size(), 80u);
    EXPECT_TRUE(same(a, b));
    // With nk = 2 the same two phases must give different curves. The last check compares nk = 0
    // with nk = 2 at equal phase, so the difference there comes from nk alone.
    auto c = build(2, 0.0), d = build(2, 1.3);
    EXPECT_FALSE(same(c, d));
    EXPECT_FALSE(same(a, c));
}

// The chain row builds through the chain constructor with the page's settings: N rings.
TEST_F(ToolPages, ChainCreateBuildsTheRingsOfItsSettings) {
    // The button builds through this hook, so an empty hook should stop the test here and not in
    // the middle of the press.
    ASSERT_TRUE(construction_page_hooks.construct_chain);
    construction_settings.chain_rings = 12;
    construction_settings.chain_ring_beads = 9;
    chain_create_button();
    EXPECT_EQ(knot.component_count, 12);
    // Each ring has its own 9 beads, so 12 rings make 108.
    EXPECT_EQ(knot.bead_count, 12 * 9);
}

TEST_F(ToolPages, CataloguePageOnlyWithItsCatalogueAndDecorativeKnotButtons) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir("/"), 0);  // no d3/0.k on the search path: the page stays empty, for good
    build_catalogue_page();
    EXPECT_TRUE(describe(PAGE_CAT).empty());
    ASSERT_EQ(chdir(QX_SOURCE_HOME "/tables"), 0);  // the search path starts with "."
    // The catalogue can be found now, but the earlier attempt already counts as the page's one
    // build. Only the reset below allows another.
    build_catalogue_page();
    EXPECT_TRUE(describe(PAGE_CAT).empty());
    reset_construction_pages();
    build_catalogue_page();
    expect_objects(PAGE_CAT, {"R| basic| ms| mseq| mscl|130.00|240.00|0", "B|d3-d8|2.00|192.00|20.57|10.00|2",
                              "B|c3-c8|2.00|180.00|20.57|10.00|102", "B|all|2.00|168.00|20.57|10.00|202",
                              "B|d3|24.57|192.00|20.57|10.00|3", "B|c8|137.43|180.00|20.57|10.00|108",
                              "B|c5/d5|69.71|168.00|20.57|10.00|205", "R| fitto 16|124.00|156.00|1"});
    construction_settings.catalogue_set_ortho = 0;
    const struct {
        // The hundreds choose the letter: 0 for d, 1 for c, 2 for either. The rest is the crossing
        // number, so 105 is c5, while 2 in that place means the range 3 to 8.
        int id;
        // For the range buttons just the letter is checked, since the number in the folder name
        // depends on the random draw.
        const char* catalogue;
    } cases[] = {{5, "d5/"}, {105, "c5/"}, {2, "d"}, {102, "c"}};
    for (const auto& c : cases) {
        CaptureOutput out;
        decorative_knot_button(c.id);
        std::string t = out.take();
        EXPECT_NE(t.find(std::string("loaded from `") + c.catalogue), std::string::npos) << c.id << ": " << t;
        EXPECT_GT(knot.bead_count, 0);
    }
    // One draw per press, also for a button whose letter is fixed: from the same seed, the press
    // loads the file that one draw and then the knot command itself would load.
    auto loaded = [](const std::string& t) {
        // The marker is 13 characters long, so the search for the closing quote starts after the
        // opening one. The result ends before the closing quote, and is empty if nothing was
        // loaded.
        size_t a = t.find("loaded from `");
        return a == std::string::npos ? std::string() : t.substr(a, t.find('\'', a + 13) - a);
    };
    for (int id : {6, 106, 206}) {
        set_seed_raw(12345);
        std::string pressed;
        {
            CaptureOutput out;
            decorative_knot_button(id);
            pressed = loaded(out.take());
        }
        set_seed_raw(12345);
        // This draw is taken for 6 and 106 too, although their letter doesn't depend on it.
        // Skipping it would leave the generator one step behind, and the knot command could pick
        // another file.
        const double u = rand_uniform();
        // && binds tighter than ||, so u matters for id 206 alone: below 0.5 it gives c, otherwise
        // d.
        const char letter = id == 106 || (id == 206 && u < 0.5) ? 'c' : 'd';
        std::string line = std::string("knot cd \\ri[6/6] ") + letter;
        std::string direct = loaded(run_captured(line.c_str()));
        // Two failed loads would both be empty and compare equal, so an empty result is ruled out
        // first.
        EXPECT_FALSE(pressed.empty());
        EXPECT_EQ(pressed, direct) << id;
    }
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(ToolPages, FourDAndLorenzPagesBindTheirValues) {
    // The example buttons need their scripts on the search path (a button of a missing script is
    // not made).
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The folder matters only while the page is being built, so the test changes back before it
    // checks anything.
    ASSERT_EQ(chdir(QX_SOURCE_HOME "/basic"), 0);
    build_4d_page();
    ASSERT_EQ(chdir(previous), 0);
    expect_objects(PAGE_4D, {"B|Spin|5.00|180.00|17.80|11.00|10", "B|Stop movie|5.00|167.00|37.60|11.00|11",
                             "S| th1 inc|5.00|138.00|150.00|-102.2|102.2|0x82", "S| theta2|5.00|88.00|150.00|0|360|0x82",
                             "S| Hue Mult|5.00|62.00|150.00|0.5|5|0x81", "S| 4D eye|5.00|193.00|150.00|5|65|0x81",
                             "S| tsn|30.00|248.00|125.00|-5|5|0x82", "R| Ortho| Persp| Weird |5.00|205.00|0",
                             "R| Surface| 4D cube| Axes|36.00|205.00|1", "R| w| z| y| x|70.00|165.00|0"});
    int user_buttons = 0;
    // Each button found adds 1, so a total of 6 means that none of the example scripts was missed.
    for (const char* name : {"tsinit", "tsinit2", "tsinit4", "slice", "120-cell", "tscheck"})
        user_buttons += find_button(name, PAGE_4D) != nullptr;
    EXPECT_EQ(user_buttons, 6);
    build_lorenz_page();
    expect_objects(PAGE_LORENZ, {"S| x start|5.00|140.00|150.00|-55|55|0x82", "S| r|5.00|75.00|150.00|5|55|0x81"});
}

}  // namespace
