// The DNA looping display's arithmetic and state: zone rings for a close angle, label leader lines,
// the caption, the preference line, the Show: bits' knot drawing mode, the two panel pages built once
// each and the search-page actions that need no window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "dna/dna_display.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "knot_test_support.h"
#include "model/draw_mode.h"
#include "render/objects/dna_looping_drawing.h"
#include "ui/pages/dna_panels.h"
#include "ui/panel/panel_objects.h"

namespace {
// The presence of "ldna" stands for the whole command table, so registration happens once per
// process. The buffer is emptied first, so the result holds only what this line printed, and
// capture is switched off again before returning.
std::string run(const char* line) {
    if (!command_exists("ldna")) register_all_commands();
    captured_output.clear();
    capture_output = 1;
    execute_command_line(line);
    capture_output = 0;
    return captured_output;
}

std::string preference_line() {
    return capture_stream([](FILE* f) { write_dna_guipref(f); });
}

// Counts by overlap of subpanel bits, so an object with mask 6 is counted for sub 2 and again for
// sub 4.
int objects_on_page(int sub) {
    int n = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->page_mask == 0x80000 && (o->subpanel_mask & sub)) n++;
    return n;
}

// The type is tested before slider() is called on the object. Labels must match whole, leading
// space included (" cone"), and the first match in list order wins; nullptr means none.
PanelObject* find_slider(const char* label, int sub) {
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_SLIDER && o->page_mask == 0x80000 && (o->subpanel_mask & sub) &&
            std::string(o->slider()->label) == label)
            return o;
    return nullptr;
}
}  // namespace

TEST(DnaDisplay, ZoneRingsSpanHalfTheCloseAngle) {
    const struct {
        double close;
        std::vector<double> polar;
    } cases[] = {
        {20, {0, 5, 10}},
        {0, {0, 0, 0}},
        {45, {0, 5.625, 11.25, 16.875, 22.5}},  // 4.5 rounds to 5 rings
        {90, {0, 5.625, 11.25, 16.875, 22.5, 28.125, 33.75, 39.375, 45}},
    };
    for (const auto& c : cases) {
        double out[64];
        int n = dna_zone_polar_angles(c.close, out, 64);
        // This must stop the test: a count larger than the table's would make the loop below index
        // past the end of c.polar.
        ASSERT_EQ(n, static_cast<int>(c.polar.size())) << c.close;
        for (int i = 0; i < n; i++) EXPECT_NEAR(out[i], c.polar[static_cast<size_t>(i)], 1e-12) << c.close;
    }
}

TEST(DnaDisplay, LeaderLinesOfThePointLabels) {
    const struct {
        double offset;
        bool drawn;
        double from;
    } cases[] = {{0.7, true, 0.9}, {1.2, true, 1.1}, {0.9, false, 1.1}, {0.8, true, 1.0}, {1.05, false, 0.95}};
    for (const auto& c : cases) {
        double d = 0;
        EXPECT_EQ(dna_label_leader(c.offset, &d), c.drawn) << c.offset;
        // The distance is checked for undrawn lines too, so it must be written either way. In the
        // table the start is offset + 0.2 below 1 and offset - 0.1 above it, and the line is
        // dropped when that start crosses 1: 0.9 gives 1.1 and 1.05 gives 0.95, while 0.8 just
        // reaches 1.0 and is drawn.
        EXPECT_NEAR(d, c.from, 1e-12) << c.offset;
    }
}

TEST(DnaDisplay, CaptionNamesTheLoopTypeAndTheLook) {
    const struct {
        int configuration;
        const char* caption;
    } cases[] = {{0, "No solution"},         {1, "Direct "},
                 {2, "Inverse "},            {2 | 4, "Inverse (Pre)"},
                 {1 | 8, "Direct (Post)"},   {1 | 16, "Direct (Holliday Junction)"},
                 {3, "No solution"},         {4, "No solution(Pre)"}};
    // The caption is read from this global, so it is put back after the loop. The low two bits
    // pick the type, with 0 and 3 both meaning no solution; bits 4, 8 and 16 add the suffix, even
    // without a type.
    const int saved = dna_loop_configuration;
    for (const auto& c : cases) {
        dna_loop_configuration = c.configuration;
        char buffer[64];
        EXPECT_STREQ(dna_caption_text(buffer, sizeof buffer), c.caption) << c.configuration;
    }
    dna_loop_configuration = saved;
}

TEST(DnaDisplay, ShowBitsDriveTheKnotModeAndThePreferenceLine) {
    run("ldna draw 1");
    EXPECT_EQ(sphere_display_flags, 1);
    EXPECT_EQ(preference_line(), "");
    // 46 is 32 + 8 + 4 + 2, so bit 1 is clear and the knot mode must drop to 0; 47 differs only by
    // that bit.
    run("ldna draw 46");
    EXPECT_EQ(sphere_display_flags, 46);
    EXPECT_EQ(knot_drawing_mode, 0);
    EXPECT_EQ(preference_line(), "ldna draw 46\n");
    // the written line puts the bits back
    run("ldna draw 1");
    run("ldna draw 47");
    EXPECT_EQ(knot_drawing_mode, 1);
    const std::string line = preference_line();
    // Overwriting the flags directly means that only replaying the saved line can bring 47 back.
    sphere_display_flags = 1;
    run(line.c_str());
    EXPECT_EQ(sphere_display_flags, 47);
    sphere_display_flags = 0;
    // Assigning the flags does not touch knot_drawing_mode; this call derives it from them.
    dna_show_flags_changed();
    EXPECT_EQ(knot_drawing_mode, 0);  // the arcs box off hides the loops
    sphere_display_flags = 1;
    dna_show_flags_changed();
    EXPECT_EQ(knot_drawing_mode, 1);
    // The flags are already 1 here, so another value is set first to give the reset something to
    // undo.
    run("ldna draw 300");
    clear_dna_loop_state();  // the reset's step
    EXPECT_EQ(sphere_display_flags, 1);
}

TEST(DnaDisplay, InteriorLimitsAreKeptAsCosines) {
    DnaLoopParameters saved = dna_params;
    dna_params.intangle_min = 30;
    dna_params.intangle_max = 120;
    // Setting the angles leaves the cosines stale until this call. Cosine falls as the angle
    // grows, so the minimum of 30 degrees gives the larger value, about 0.866, and the maximum of
    // 120 gives -0.5.
    dna_update_interior_limits();
    EXPECT_NEAR(dna_params.cos_intangle_min, std::cos(M_PI / 6), 1e-12);
    EXPECT_NEAR(dna_params.cos_intangle_max, -0.5, 1e-12);
    dna_params = saved;
}

TEST(DnaPanels, EachPageIsBuiltOnceWithItsControls) {
    if (!command_exists("ldna")) register_all_commands();
    // The panel list is shared by the whole process, so growth is measured against these counts
    // rather than zero. The checks for growth need both pages to be still unbuilt at this point.
    const int display_before = objects_on_page(4), search_before = objects_on_page(2);
    add_dna_display_panel();
    add_dna_search_panel();
    const int display = objects_on_page(4), search = objects_on_page(2);
    EXPECT_GT(display, display_before);
    EXPECT_GT(search, search_before);
    add_dna_display_panel();
    add_dna_search_panel();
    EXPECT_EQ(objects_on_page(4), display);
    EXPECT_EQ(objects_on_page(2), search);
    // the cone and fangle sliders stand on both subpanels
    PanelObject* cone = find_slider(" cone", 2);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->subpanel_mask & 6, 6);
    // The slider holds the address of the live parameter, so dna_params has to be changed in place
    // for the panel to follow it.
    EXPECT_EQ(cone->slider()->value, &dna_params.cone);
    ASSERT_NE(find_slider(" bgvalue", 4), nullptr);
    EXPECT_EQ(find_slider(" bgvalue", 4)->slider()->value, &dna_background_grey);
    ASSERT_NE(find_slider(" close", 2), nullptr);
}

TEST(DnaPanels, BackgroundGreyAndTheActionsThatNeedNoWindow) {
    if (!command_exists("ldna")) register_all_commands();
    const struct {
        double value;
        unsigned grey;
    } greys[] = {{0.5, 128}, {-1, 0}, {2, 255}, {0.2, 51}};
    const unsigned saved_background = params.background;
    for (const auto& g : greys) {
        dna_background_grey = g.value;
        dna_set_background_grey();
        // The grey fills the three low bytes and the top byte is 255: 0.2 gives 51, hence
        // 0xff333333. Values outside 0 to 1 are clamped, and 0.5 (127.5 on a 255 scale) comes out
        // as 128.
        EXPECT_EQ(params.background, g.grey | g.grey << 8 | g.grey << 16 | 0xffu << 24) << g.value;
    }
    params.background = saved_background;

    build_test_knot({});
    dna_loop_solution_found = 0;
    captured_output.clear();
    capture_output = 1;
    dna_search_panel_action(105);
    dna_search_panel_action(106);
    capture_output = 0;
    EXPECT_NE(captured_output.find("No solution found."), std::string::npos) << captured_output;
    EXPECT_EQ(dna_loop_configuration, 0);

    // a found configuration stored as "inv" comes back with its loop type
    run("ldna Nedges 10");
    run("ldna 500");
    // The checks below depend on the search having found a solution; a run that finds none skips
    // them.
    if (dna_loop_solution_found) {
        captured_output.clear();
        capture_output = 1;
        dna_search_panel_action(105);
        capture_output = 0;
        // The mask drops the look bits, leaving the loop type alone to compare.
        EXPECT_EQ(dna_loop_configuration & 3, kLoopInverse) << captured_output;
        EXPECT_EQ(captured_output.find("not INVERSE"), std::string::npos) << captured_output;
        captured_output.clear();
        capture_output = 1;
        dna_search_panel_action(108);
        capture_output = 0;
        EXPECT_EQ(captured_output.substr(0, 6), "ACN = ");
    }
}

// Two rings that pass through each other have no average crossing number: the panel's button and
// the acn command say so instead of printing "nan".
TEST(DnaPanels, AcnOfRingsThroughEachOtherIsRefusedNotNan) {
    if (!command_exists("ldna")) register_all_commands();
    const int saved_split = dna_params.acnsplit;
    dna_params.acnsplit = 1;
    // The first segments of the two rings meet at their middles.
    build_test_knot({{{{-1, 0, 0}, {1, 0, 0}, {1, 0, 1}, {-1, 0, 1}}, true},
                     {{{0, -1, 0}, {0, 1, 0}, {0, 1, -1}, {0, -1, -1}}, true}});
    captured_output.clear();
    capture_output = 1;
    dna_search_panel_action(108);
    capture_output = 0;
    EXPECT_EQ(captured_output.find("nan"), std::string::npos) << captured_output;
    // An empty output would also be free of "nan", so the refusal message itself is required.
    EXPECT_NE(captured_output.find("segments of the knot meet"), std::string::npos) << captured_output;
    for (const char* line : {"acn", "acn sgauss 1", "acn isgauss 1", "acn check 1"}) {
        const std::string out = run(line);
        EXPECT_EQ(out.find("nan"), std::string::npos) << line << ": " << out;
    }
    dna_params.acnsplit = saved_split;
    // Replaces the crossing rings with an empty knot, so later tests do not inherit them.
    build_test_knot({});
}
