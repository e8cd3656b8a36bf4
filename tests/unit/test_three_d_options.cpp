// The 3-D options without windows: the defaults and their anaglyph form, the colour value forms,
// the guarded options, the background image's options, loading and placement.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <cstdlib>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/world.h"
#include "render/lighting/background_image.h"
#include "render/colour/hue_colours.h"
#include "render/scene/three_d_options.h"
#include "tests/unit/output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// Drives the 3-D option setters as a command line would, with words plus an argument count, and
// checks the globals they write and the text they print. Those globals outlive a test, so the
// fixture saves the graphics and verbosity switches, starts from init_3d_options(0), and on the
// way out resets the options and puts the background image's scales and flags back by hand. The
// image test relies on this, since it expects the default scale of 54 although another test
// changes the scale settings.
struct ThreeDOptions : ::testing::Test {
    int saved_graphics = 0, saved_verbose = 0;
    void SetUp() override {
        saved_graphics = graphics_enabled;
        saved_verbose = params.verbose;
        params.verbose = 0;
        graphics_enabled = 0;  // no GL context here: the image is read and placed, no texture made
        init_3d_options(0);
    }
    void TearDown() override {
        graphics_enabled = saved_graphics;
        params.verbose = saved_verbose;
        init_3d_options(0);
        bgimage_scale = 10.0;
        default_bgimage_scale = 54.0;
        bgimage_scale_multiplier = 1.0;
        bgimage_as_background = 0;
        bgimage_alpha = 0;
    }
};

TEST_F(ThreeDOptions, DefaultsFollowTheStereoMode) {
    struct Row {
        int anaglyph;
        // In 0xFFFFCC99 the red byte is 99, green CC and blue FF. The anaglyph row has equal red,
        // green and blue bytes, so its colours are greys.
        unsigned int cola, colb, cold, colF;
    } rows[] = {
        {0, 0xFFFFCC99u, 0xFF336699u, 0xFF99CCFFu, 0xFFFFFF00u},
        {1, 0xFFCCCCCCu, 0xFF666666u, 0xFFCCCCCCu, 0xFF999999u},
    };
    // The second pass runs on top of the first, so it also shows that a mode change overwrites the
    // earlier colours. The checks that don't use r must hold in both modes.
    for (const Row& r : rows) {
        init_3d_options(r.anaglyph);
        // The "x" words are packed values read as hexadecimal: byte 0 is red.
        EXPECT_EQ(label_colours[0], r.cola) << r.anaglyph;
        EXPECT_EQ(label_colours[1], r.colb) << r.anaglyph;
        EXPECT_EQ(label_colours[3], r.cold) << r.anaglyph;
        EXPECT_EQ(vector_field_colour, r.colF) << r.anaglyph;
        EXPECT_EQ(overlay_font, 4);
        EXPECT_DOUBLE_EQ(axis_length, 8.0);
        EXPECT_STREQ(axis_labels[0], "x");
        EXPECT_STREQ(axis_labels[2], "z");
        EXPECT_DOUBLE_EQ(overlay_position.z, 0.1);
        EXPECT_EQ(points_colour, 0xFFFFFFFFu);
        EXPECT_EQ(text_colour, 0xFFFFFFFFu);
        EXPECT_EQ(arrow_step, 20);
        EXPECT_EQ(gravity_direction.y, -1.0);
    }
    // Anaglyph: saturation 0 makes every axis colour the same grey (white at value 1).
    init_3d_options(1);
    EXPECT_EQ(axis_colours[0], axis_colours[1]);
    init_3d_options(0);
    // Without this counterpart the equality above would also pass if the axis colours never
    // differed.
    EXPECT_NE(axis_colours[0], axis_colours[1]);
}

TEST_F(ThreeDOptions, ColourFormsAndThePrintedValues) {
    ColourConverter saved = colour_converter;
    // The converter is a global that TearDown doesn't restore, so the test has to put it back
    // itself. Hue 120 gives green only under HSV.
    colour_converter = hsv_to_rgb;
    set_3d_display_options("colx", "120", "1", "1", 4);
    EXPECT_EQ(axis_colours[0], 0xFF00FF00u);  // pure green through HSV
    // The count includes the option word: 2 means one colour text, 4 means three numbers. "#f00"
    // is red, which lands in byte 0 and gives 0xFF0000FF.
    set_3d_display_options("coly", "#f00", nullptr, nullptr, 2);
    EXPECT_EQ(axis_colours[1], 0xFF0000FFu);
    set_3d_display_options("labcol", "#00f", nullptr, nullptr, 2);
    EXPECT_EQ(label_colours[2], 0xFFFF0000u);
    colour_converter = saved;
    // Capturing starts after the colour calls so that the text compared below holds just the three
    // queries: font 4, shadow 0 and axis length 8.
    CaptureOutput out;
    int font = overlay_font;
    set_3d_display_options("font", nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(overlay_font, font);  // nothing evaluated, nothing stored
    set_3d_display_options("shadow", nullptr, nullptr, nullptr, 1);
    set_3d_display_options("ascale", nullptr, nullptr, nullptr, 1);
    EXPECT_DOUBLE_EQ(axis_length, 8.0);
    EXPECT_EQ(out.take(), "4\n0\n8.000000\n");
    set_3d_display_options("axes", "p", "q", nullptr, 3);
    EXPECT_STREQ(axis_labels[0], "x");  // two labels are refused
    set_3d_display_options("laboff", "1", "2", "3", 4);
    EXPECT_EQ(label_offset.y, 2.0);
}

TEST_F(ThreeDOptions, BackgroundImageOptions) {
    CaptureOutput out;
    // Zero is accepted and stored as the default here, so the next call has to put 54 back.
    set_bgimage("scale", "0", nullptr, 2);
    set_bgimage("scale", "54", nullptr, 2);
    set_bgimage("m", "2", nullptr, 2);
    set_bgimage("alpha", "on", nullptr, 2);
    // A word that is neither on nor off still prints the start of the message before the
    // complaint, which explains the doubled space in the expected text.
    set_bgimage("alpha", "oops", nullptr, 2);
    set_bgimage("alpha", "off", nullptr, 2);
    set_bgimage("d", "1.5", nullptr, 2);
    // A count of 1 asks for the value, and "depth" reads what the short form "d" has just stored.
    set_bgimage("depth", nullptr, nullptr, 1);
    EXPECT_EQ(out.take(),
              "default scale set to 0.000000\n"
              "default scale set to 54.000000\n"
              "default image scale multiplier set to 2.000000\n"
              "bgimage alpha turned on, setting pixels with colour rgbi:0/0/0 to transparent\n"
              "bgimage alpha turned  *** odious use of command\n"
              "bgimage alpha turned off\n"
              "image depth is 1.500000\n"
              "image depth is 1.500000\n");
    EXPECT_EQ(bgimage_alpha, 0);
}

TEST_F(ThreeDOptions, ScaleZeroFallsBackAndBackgroundIsMarked) {
    ScratchFolder dir("bgimage");
    ASSERT_FALSE(dir.path().empty());
    std::string name = dir / "picture.ppm";
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n640 2\n255\n");
    // Three bytes per pixel make 3840 bytes, exactly what the header announces.
    for (int i = 0; i < 640 * 2 * 3; i++) std::fputc(i & 255, f);
    std::fclose(f);
    // The name is passed without its extension, so the loader has to find picture.ppm from the
    // stem.
    std::string stem = dir / "picture";
    CaptureOutput out;
    bgimage_scale_multiplier = 1.0;
    EXPECT_EQ(set_bgimage(stem.c_str(), "20", "back", 3), 1);
    EXPECT_EQ(bgimage_as_background, 1);
    EXPECT_DOUBLE_EQ(bgimage_scale, 20.0);
    // A scale of 0 with an image means "use the default", so 54 is stored rather than 0.
    EXPECT_EQ(set_bgimage(stem.c_str(), "0", nullptr, 2), 1);
    EXPECT_DOUBLE_EQ(bgimage_scale, 54.0);
    EXPECT_EQ(out.take(), "bgimage_scale set to 20.000000, image used as a background\nbgimage_scale set to 54.000000\n");
    // Normalised width: 1280 / scale units whatever the pixel width.
    EXPECT_NEAR(background_corner_high.x - background_corner_low.x, 1280.0 / 54.0, 1e-9);
    bgimage_scale = 10;
    // Placing again applies the new scale without reloading. 640 pixels become 1280 / 10 = 128
    // units, so 480 become 96, and a centred image has its top edge at 48.
    place_background_image(640, 480);
    EXPECT_NEAR(background_corner_high.x - background_corner_low.x, 128.0, 1e-9);
    EXPECT_NEAR(background_corner_high.y, 48.0, 1e-9);
    // A truncated file is refused by the bounded reader.
    f = std::fopen(name.c_str(), "wb");
    // The header promises 640 * 480 * 3 = 921600 bytes but three follow. The load must return 0
    // and leave the earlier placement as it was.
    std::fprintf(f, "P6\n640 480\n255\nabc");
    std::fclose(f);
    Vec3 before = background_corner_high;
    EXPECT_EQ(set_bgimage(name.c_str(), nullptr, nullptr, 1), 0);
    EXPECT_EQ(background_corner_high.y, before.y);
}

}  // namespace
