// Without a window: the vpshow coordinates (units against the window size, refused coordinates and
// colours, the reset hook), a function key's run of its text, and the portal list and geometry.
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "output_capture.h"
#include "render/overlays/info_overlay.h"
#include "ui/pages/celtic_page.h"
#include "ui/events/function_keys.h"
#include "ui/panel/panel_hooks.h"
#include "ui/windows/portals.h"
#include "ui/windows/viewport_objects.h"

namespace {

struct ViewportObjects : ::testing::Test {
    void SetUp() override {
        if (!command_exists("vpshow")) register_all_commands();
        execute_command_line("vpshow draw");
        execute_command_line("vpshow none");
    }
};

// The overlay spans -h..h: a pixel is two units, percentages run from -h to +h.
TEST_F(ViewportObjects, CoordinateUnitsFollowTheWindowSize) {
    struct Case {
        const char* text;
        bool is_x;
        double expect;
    } cases[] = {
        {"p0", true, -600},  {"p100", true, 600}, {"p50", true, 0},    {"p25", false, -200},
        {"<10", true, -580}, {">10", true, 580},  {"<10", false, -380}, {">10", false, 380},
        {"<0", true, -600},  {">0", false, 400},  {"5", true, 5},      {"-7.5", false, -7.5},
        {"p-50", true, -1200},
    };
    viewport_extent[0] = 600;
    viewport_extent[1] = 400;
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(convert(c.text, c.is_x), c.expect) << c.text;
    viewport_extent[0] = 300;
    EXPECT_DOUBLE_EQ(convert("p100", true), 300);  // a resized window moves the same text
}

TEST_F(ViewportObjects, CoordinatesThatAreNotNumbersAreRefusedWhenAdded) {
    execute_command_line("vpshow draw");
    const char* bad[] = {"vpshow moveto q0 p0", "vpshow lineto p10 abc", "vpshow lineto p10",
                         "vpshow moveto", "vpshow lineto <> 5", "vpshow moveto 1e999 0"};
    for (const char* line : bad) {
        std::string out = run_captured(line);
        // A number past the largest double is refused before the command runs.
        EXPECT_TRUE(out.find("is not a coordinate") != std::string::npos ||
                    out.find("number out of range") != std::string::npos)
            << line << ": " << out;
    }
    EXPECT_TRUE(viewport_objects.empty());
    EXPECT_EQ(run_captured("vpshow moveto p0 <3"), "");
    EXPECT_EQ(run_captured("vpshow lineto >2.5 -4"), "");
    ASSERT_EQ(viewport_objects.size(), 2u);
    EXPECT_EQ(viewport_objects[0].type, VP_MOVETO);
    EXPECT_EQ(viewport_objects[1].text_a, ">2.5");
    EXPECT_EQ(viewport_objects[1].text_b, "-4");
}

TEST_F(ViewportObjects, ColoursWidthsAndUnknownWords) {
    execute_command_line("vpshow draw");
    EXPECT_EQ(run_captured("vpshow colour 1 0 0.5"), "");
    EXPECT_EQ(run_captured("vpshow colour rgb:0/1/0"), "");
    EXPECT_EQ(run_captured("vpshow width 3"), "");
    ASSERT_EQ(viewport_objects.size(), 3u);
    EXPECT_EQ(viewport_objects[0].values[2], 0.5);
    EXPECT_EQ(viewport_objects[1].text_a, "rgb:0/1/0");
    EXPECT_EQ(viewport_objects[1].values[1], 1.0);
    EXPECT_EQ(viewport_objects[2].values[0], 3.0);
    for (const char* line : {"vpshow colour nosuchcolourname", "vpshow colour 1 0", "vpshow colour a b c",
                             "vpshow width", "vpshow width thick", "vpshow width 0"})
        EXPECT_NE(run_captured(line), "") << line;
    EXPECT_EQ(viewport_objects.size(), 3u);
    params.dirty = 0;
    EXPECT_EQ(run_captured("vpshow frobnicate"), "unknown option `frobnicate'\n");
    EXPECT_EQ(params.dirty, 1);  // an unknown word still asks for a redraw
}

TEST_F(ViewportObjects, ModesAndTheResetHook) {
    execute_command_line("vpshow draw");
    execute_command_line("vpshow moveto 1 2");
    EXPECT_EQ(viewport_overlay_mode, 2);
    execute_command_line("vpshow none");
    EXPECT_EQ(viewport_overlay_mode, 0);
    EXPECT_EQ(viewport_objects.size(), 1u);  // none hides the list and keeps it
    execute_command_line("vpshow grid");
    EXPECT_EQ(viewport_overlay_mode, 1);
    execute_command_line("reset");
    EXPECT_EQ(viewport_overlay_mode, 0);
    EXPECT_TRUE(viewport_objects.empty());
}

// A key's text: ':' separates commands, the text is echoed between empty lines and followed by the
// prompt, and the frame-rate readout starts stabilizing again.
TEST(FunctionKeyText, RunsAsCommandsAndCountsAsInput) {
    if (!command_exists("vpshow")) register_all_commands();
    frames_since_input = 77;
    fkey_silent = 0;
    std::string out;
    {
        CaptureOutput cap;
        process_function_key_definition("echo a b:echo c");
        out = cap.take();
    }
    EXPECT_EQ(out, "\necho a b;echo c\na b\nc\n" + prompt);
    EXPECT_EQ(frames_since_input, 0);
    fkey_silent = 1;
    {
        CaptureOutput cap;
        process_function_key_definition("echo quiet");
        out = cap.take();
    }
    EXPECT_EQ(out, "quiet\n");
    execute_command_line("reset");
    EXPECT_EQ(fkey_silent, 0);  // the reset brings the echo back
    {
        CaptureOutput cap;
        process_function_key_definition(nullptr);
        EXPECT_EQ(cap.take(), "");
    }
}

// Panel units are 1/160 of the panel's width; halves round away from zero.
TEST(PortalGeometry, PanelUnitsToPixels) {
    struct Case {
        int x, y, w, h, panel_width;
        int expect[4];
    } cases[] = {
        {80, 4, 75, 75, 320, {160, 8, 150, 150}},  // the Celtic portal on a 320-pixel panel
        {80, 4, 75, 75, 160, {80, 4, 75, 75}},
        {1, 3, 5, 7, 80, {1, 2, 3, 4}},            // 0.5, 1.5, 2.5, 3.5 all round up
        {80, 4, 75, 75, 428, {214, 11, 201, 201}},
    };
    for (const Case& c : cases) {
        Portal p{"p", 1, 1, static_cast<double>(c.w), static_cast<double>(c.h), static_cast<double>(c.x),
                 static_cast<double>(c.y), 1, 1};
        int r[4];
        portal_pixel_rectangle(p, c.panel_width, r);
        for (int i = 0; i < 4; i++) EXPECT_EQ(r[i], c.expect[i]) << c.panel_width << " item " << i;
    }
}

TEST(PortalList, AddSetScaleAndInit) {
    if (!command_exists("portal")) register_all_commands();
    portal_list.clear();
    double saved_vscale = params.vscale;
    params.vscale = 0.7;
    add_portal("celtic", 1, 0x800000, 80, 4, 75, 75);
    add_portal("celtic", 1, 0x4000, 1, 2, 3, 4);  // a second of the same name is kept
    ASSERT_EQ(portal_list.size(), 2u);
    EXPECT_EQ(portal_list[0].scale, 0.7);
    EXPECT_EQ(portal_list[0].use_view_scale, 1);
    setPortal_vscale("celtic", 2.5);
    EXPECT_EQ(portal_list[0].scale, 2.5);
    EXPECT_EQ(portal_list[0].use_view_scale, 0);
    EXPECT_EQ(portal_list[1].use_view_scale, 1);  // only the first of that name
    EXPECT_EQ(run_captured("portal add p"), "");
    EXPECT_NE(run_captured("portal add").find("A,B = x|y|z|X|Y|Z and A not parallel to B"), std::string::npos);
    EXPECT_EQ(portal_list.size(), 2u);  // add only explains; the pages add portals
    execute_command_line("portal ds 0.25 0.5");
    EXPECT_FLOAT_EQ(portal_diffuse, 0.25f);
    EXPECT_FLOAT_EQ(portal_specular, 0.5f);
    execute_command_line("portal init");
    EXPECT_TRUE(portal_list.empty());
    // The Celtic and tangle-calculator pages reach the list through their hooks.
    ASSERT_NE(celtic_portal_hooks.add_portal, nullptr);
    celtic_portal_hooks.add_portal("celtic", 1, 0x800000, 80, 4, 75, 75);
    celtic_portal_hooks.set_portal_vscale("celtic", 0.4);
    ASSERT_EQ(portal_list.size(), 1u);
    EXPECT_EQ(portal_list[0].page, 0x800000);
    EXPECT_EQ(portal_list[0].x, 80);
    EXPECT_EQ(portal_list[0].height, 75);
    EXPECT_EQ(portal_list[0].scale, 0.4);
    ASSERT_NE(panel_services.draw_portals, nullptr);
    portal_list.clear();
    portal_diffuse = portal_specular = 1.0f;
    params.vscale = saved_vscale;
}

}  // namespace
