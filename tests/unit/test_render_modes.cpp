// The drawing-mode letters, per-component style letters, the colour-converter modes and the
// choice of blend factors and depth functions, without a GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstring>
#include <vector>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "render/tubes/smooth_tubes.h"
#include "render/colour/hue_colours.h"
#include "render/colour/materials.h"
#include "render/stereo/stereo.h"
#include "render/scene/render_modes.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

// Checks how mode letters become bit masks and are printed again, how the mode command applies
// them to the whole knot or to single components, and how colour, blend and depth choices are
// resolved. Most cases are tables of input and expected result, and the GL constants serve only as
// numbers to compare. Parameters, the knot, the display mode and the wave settings are globals
// shared by the tests, so tests set a known start first and several restore what they changed.
constexpr int bit(int k) { return 1 << k; }

// Points run counter-clockwise from (1, 0, 0) in the plane z = 0. The last one does not repeat the
// first, because a closed component joins them itself: n = 4 steps by 90 degrees and stops at 270.
std::vector<Vec3> circle_points(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
    return p;
}

// Without a sign the first letter replaces the mask and later ones add to it: start 1 with "sb"
// gives 1, then 1 + 16 = 17. After a plus letters add, and after a tilde they flip, so "~s" on 145
// leaves 144.
TEST(ModeLetters, WordsReplaceAddToggleAndClear) {
    struct {
        int start;
        const char* word;
        int expected;
    } cases[] = {
        {1, "sb", bit(0) | bit(4)},
        {bit(0) | bit(4), "+C", bit(0) | bit(4) | bit(7)},
        {bit(0) | bit(4) | bit(7), "~s", bit(4) | bit(7)},
        {bit(0) | bit(4), "h", bit(11)},
        {bit(0) | bit(4), "+h", bit(11)},
        {bit(0), "c+h", bit(11)},          // h starts a new mask after additions too
        {bit(0), "~h", bit(0) | bit(11)},  // but only flips its bit while toggling
        {bit(4), "~h~h", bit(4)},
        {bit(0) | bit(1), "-", 0},         // a leading minus clears the mask
        {bit(0) | bit(1), "+-", bit(0) | bit(1)},
        {0, "bB", bit(4)},                 // b and B name one bit
        {0, "tz", bit(8)},
        {0, "VlpfaLqEAFwkTxunDS",
         bit(2) | bit(3) | bit(5) | bit(6) | bit(14) | bit(15) | bit(16) | bit(17) | bit(18) | bit(19) | bit(20) |
             bit(21) | bit(22) | bit(23) | bit(26) | bit(28) | bit(29) | bit(30)},
        {bit(1), "s~c", bit(0) | bit(1)},  // s replaces, then c flips its bit on
    };
    CaptureOutput capture;
    for (const auto& c : cases) EXPECT_EQ(apply_mode_letters(c.start, c.word), c.expected) << c.word;
    EXPECT_EQ(capture.take(), "");
}

TEST(ModeLetters, UnknownCharactersAreReportedAndSetNothing) {
    CaptureOutput capture;
    // The unknown character still counts as a replacing word, so the start bit is dropped and the
    // result is 0.
    EXPECT_EQ(apply_mode_letters(bit(0), "9"), 0);
    EXPECT_NE(capture.take().find("unrecognized option `9'"), std::string::npos);
    // A bad character in the middle does not end the word: s and b on either side still give 1 +
    // 16 = 17.
    EXPECT_EQ(apply_mode_letters(bit(0), "s?b"), bit(0) | bit(4));
    EXPECT_NE(capture.take().find("unrecognized option `?'"), std::string::npos);
}

TEST(ModeLetters, PrintedLettersFollowTheirOwnOrder) {
    // The printed order is not the bit order: in the longer case below, b (bit 4) comes before the
    // letter of bit 3.
    EXPECT_EQ(mode_letters_of(bit(4) | bit(7)), "bC");
    EXPECT_EQ(mode_letters_of(bit(16) | bit(17) | bit(29) | bit(30) | bit(7) | bit(3) | bit(5) | bit(4) | bit(1) | bit(0)),
              "scbplCDSEq");
    EXPECT_EQ(mode_letters_of(bit(2) | bit(11) | bit(23)), "");  // bits without a printed letter
}

std::string run(const char* line) { return run_captured(line); }

class ModeCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registration is shared by the whole process, so it is done only when no earlier test has
        // done it.
        if (!command_exists("mode")) register_all_commands();
        set_default_parameters();
        knot_drawing_mode = 1;
    }
    void TearDown() override { knot_drawing_mode = 1; }
};

TEST_F(ModeCommand, LettersNumbersAndPrinting) {
    run("mode sb");
    EXPECT_EQ(knot_drawing_mode, bit(0) | bit(4));
    run("mode +C");
    // The mask goes 17, then 17 + 128 = 145, then 145 - 1 = 144, which prints as "bC".
    run("mode ~s");
    EXPECT_EQ(run("mode"), "mode bC\n");
    // A whole number is taken as the mask itself: 2049 is bit 11 plus bit 0, a pair the letter h
    // would not leave, as it starts a new mask.
    run("mode 2049");
    EXPECT_EQ(knot_drawing_mode, 2049);
    run("mode 3.5");  // a real number changes nothing
    EXPECT_EQ(knot_drawing_mode, 2049);
}

TEST_F(ModeCommand, ComponentStyleLetters) {
    build_test_knot({{circle_points(8), true}, {circle_points(8), true}, {circle_points(8), true}});
    display_mode = 0;
    reset_default_display_func();
    // The two numbers are the ends of an inclusive range in either order; the reply gives them
    // sorted.
    EXPECT_EQ(run("mode sb 2 0"), "0 2\n");
    for (int i = 0; i < 3; i++) EXPECT_STREQ(knot.component_table[i].drawing_letters, "sb");
    // The per-component display draws the letters from now on.
    EXPECT_EQ(display_mode, 3);
    EXPECT_EQ(scene_function, &draw_knot_by_component);
    EXPECT_EQ(run("mode sbcxsbcx all"), "0 2\n");
    EXPECT_STREQ(knot.component_table[1].drawing_letters, "sbcxsbc");  // cut to 7 letters
    EXPECT_EQ(run("mode b 1"), "1 1\n");
    EXPECT_STREQ(knot.component_table[1].drawing_letters, "b");
    struct {
        const char* line;
        // With three components the valid indices are 0 to 2, so 3 and -1 are refused at either
        // end of a range, and a third number is a usage error.
        const char* message;
    } refusals[] = {{"mode s 3", "Improper component numbers!"},
                    {"mode s -1 1", "Improper component numbers!"},
                    {"mode s 0 3", "Improper component numbers!"},
                    {"mode s 0 1 2", "Improper usage of command!"}};
    for (const auto& r : refusals) EXPECT_NE(run(r.line).find(r.message), std::string::npos) << r.line;
    // The refused commands named component 0 too, yet it keeps the letters set by "all".
    EXPECT_STREQ(knot.component_table[0].drawing_letters, "sbcxsbc");
    // Component letters are stored apart from the global mask, which still has its value from
    // SetUp.
    EXPECT_EQ(knot_drawing_mode, 1);
    display_mode = 0;
    reset_default_display_func();
}

TEST(ColourModes, WaveConverterSettings) {
    set_default_parameters();
    CaptureOutput capture;
    double none[3] = {0, 0, 0};
    set_colour_mode(0, 0, none);
    print_colour_mode();
    EXPECT_EQ(capture.take(), "cmode 0\n");
    double red30[3] = {30, 0, 0};
    // The count 1 means only the first phase is given; the other two keep 60 and 120, as the
    // printed line shows.
    set_colour_mode(1, 1, red30);
    EXPECT_EQ(capture.take(), "phases = (30.000, 60.000, 120.000).\n");
    EXPECT_EQ(colour_converter, &RGB_Colour_2);
    // Hue 60 with phase 30 on red: sin(90 degrees) = 1 -> (0.5 + 0.5) = 1; green sin(120), blue sin(180).
    double r, g, b;
    PackedColour packed = colour_converter(&r, &g, &b, 60, 1, 1);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_NEAR(g, 0.5 + 0.5 * std::sin(120 * M_PI / 180), 1e-12);
    EXPECT_NEAR(b, 0.5, 1e-12);
    // Red sits in the lowest byte, then green, then blue, with 0xFF on top. Channels are
    // truncated, not rounded: blue 0.5 * 255 = 127.5 becomes 127, and green 0.933 * 255 = 237.9
    // becomes 237.
    EXPECT_EQ(packed, 0xFF000000u | 255u | static_cast<PackedColour>(g * 255) << 8 | 127u << 16);
    print_colour_mode();
    EXPECT_EQ(capture.take(),
              "cmode 1 30.000000 60.000000 120.000000\ncmode 2 1.000000 1.000000 1.000000\n"
              "cmode 3 1.000000 1.000000 1.000000\n");
    // A negative hue is the same colour twenty turns up.
    double r2;
    // -300 + 7200 = 6900, which is 19 full turns plus 60, so red is again at its peak of 1. The
    // null pointers ask for red alone, so the converter must accept them.
    colour_converter(&r2, nullptr, nullptr, -300, 1, 1);
    EXPECT_NEAR(r2, 0.5 + 0.5 * std::sin((-300 + 7200 + 30) * M_PI / 180), 1e-12);
    // Amplitudes clamp the result to 0..1.
    double amps[3] = {3, 0, 1};
    // The amplitude scales the finished channel, not just the wave around 0.5: red 3 * 1 = 3 is
    // clamped to 1, and green times 0 is 0 rather than 0.5.
    set_colour_mode(3, 3, amps);
    capture.take();
    colour_converter(&r, &g, &b, 60, 1, 1);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.0);
    // The values chosen by mode -1 are not known beforehand, so only their ranges are checked:
    // whole frequencies from 2 to 5 and phases from 0 up to but not including 360.
    set_colour_mode(-1, 0, none);
    for (int k = 0; k < 3; k++) {
        EXPECT_GE(wave_frequencies[k], 2);
        EXPECT_LE(wave_frequencies[k], 5);
        EXPECT_EQ(wave_frequencies[k], static_cast<int>(wave_frequencies[k]));
        EXPECT_GE(wave_phases[k], 0);
        EXPECT_LT(wave_phases[k], 360);
    }
    double sum = wave_phases[0] + wave_phases[1] + wave_phases[2];
    set_colour_mode(102, 0, none);
    // The tolerance is needed because adding the same phases in another order can round
    // differently.
    EXPECT_NEAR(wave_phases[0] + wave_phases[1] + wave_phases[2], sum, 1e-9);  // a permutation
    EXPECT_EQ(set_colour_mode(7, 0, none), 0);
    EXPECT_NE(capture.take().find("Unknown option."), std::string::npos);
    // Restore the start settings for the other tests.
    double phases[3] = {0, 60, 120}, ones[3] = {1, 1, 1};
    set_colour_mode(1, 3, phases);
    set_colour_mode(2, 3, ones);
    set_colour_mode(3, 3, ones);
    // Mode 0 comes last because setting phases selects the wave converter, as checked near the top
    // of this test.
    set_colour_mode(0, 0, none);
}

TEST(ColourModes, CmodeCommandChangesOnlyTheNamedChannel) {
    if (!command_exists("cmode")) register_all_commands();
    set_default_parameters();
    CaptureOutput capture;
    execute_command_line("cmode 1 30");
    EXPECT_EQ(wave_phases[0], 30);
    EXPECT_EQ(wave_phases[1], 60);
    EXPECT_EQ(wave_phases[2], 120);
    // Drops anything printed so far, so that the prefix check below starts at the first character
    // of the print reply.
    capture.take();
    execute_command_line("cmode print");
    EXPECT_EQ(capture.take().substr(0, 8), "cmode 1 ");
    // Puts the first phase back to 0 before the bare command returns to the plain converter; the
    // other two were never changed.
    execute_command_line("cmode 1 0");
    execute_command_line("cmode");
    EXPECT_EQ(colour_converter, &hsv_to_rgb);
}

// The result is 1 for a usable pair, 0 for an unknown word and -1 for a known word on the wrong
// side. For example "sc" is refused as a source but accepted as a destination, and "min-sa-mda"
// the other way round.
TEST(RenderModes, BlendFactorTable) {
    struct {
        const char* source;
        const char* destination;
        int result;
        unsigned int s, d;
    } cases[] = {
        {"sa", "msa", 1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"zero", "sc", 1, GL_ZERO, GL_SRC_COLOR},
        {"sc", "zero", -1, 0, 0},
        {"one", "dc", -1, 0, 0},
        {"dc", "mdc", -1, 0, 0},
        {"mdc", "msc", 1, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {"min_sa_mda", "one", 1, GL_SRC_ALPHA_SATURATE, GL_ONE},
        {"min-sa-mda", "da", 1, GL_SRC_ALPHA_SATURATE, GL_DST_ALPHA},
        {"one", "min-sa-mda", -1, 0, 0},
        {"mda", "one", 1, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
        {"SA", "msa", 0, 0, 0},  // words are compared exactly
        {"s", "msa", 0, 0, 0},
        {"one", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        unsigned int s = 0, d = 0;
        EXPECT_EQ(blend_factors(c.source, c.destination, &s, &d), c.result) << c.source << " " << c.destination;
        // The factors are compared only for accepted pairs; what a refused pair leaves in them is
        // not part of the contract.
        if (c.result == 1) {
            EXPECT_EQ(s, c.s);
            EXPECT_EQ(d, c.d);
        }
    }
}

// Short words do not resolve by simple prefix order: "le" is still less and needs the q to become
// less-or-equal, while "n" means not-equal but "ne" means never. Unknown or capitalised words give
// 0, which is no GL depth function, and a count of 0 gives the default GL_LESS.
TEST(RenderModes, DepthFunctionWords) {
    struct {
        const char* word;
        int count;
        unsigned int function;
    } cases[] = {{"", 0, GL_LESS},          {"l", 1, GL_LESS},       {"le", 1, GL_LESS},    {"leq", 1, GL_LEQUAL},
                 {"e", 1, GL_EQUAL},        {"g", 1, GL_GREATER},    {"geq", 1, GL_GEQUAL}, {"n", 1, GL_NOTEQUAL},
                 {"ne", 1, GL_NEVER},       {"always", 1, GL_ALWAYS}, {"Less", 1, 0},       {"x", 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(zfunction_of(c.word, c.count), c.function) << c.word;
}

}  // namespace

namespace {

// The anaglyph look swaps the colour mode for the single grey material and gives it back; without
// it in force the colour mode is left alone (the hue-coloured tubes stay).
TEST(Surfaces, AnaglyphLookSavesAndRestoresTheColourMode) {
    set_default_parameters();
    params.scmode = 2;
    set_surfaces();
    EXPECT_EQ(params.scmode, 2);
    EXPECT_EQ(anaglyph_saturation_scale, 1.0);
    anaglyph_mode = 1;
    set_surfaces();
    EXPECT_EQ(params.scmode, 1);
    EXPECT_DOUBLE_EQ(anaglyph_saturation_scale, 0.29);
    set_surfaces();  // again while in force: the saved mode is kept
    anaglyph_mode = 0;
    set_surfaces();
    // Getting 2 back shows that the second call in force did not save the grey mode 1 over the
    // user's mode.
    EXPECT_EQ(params.scmode, 2);
    EXPECT_EQ(anaglyph_saturation_scale, 1.0);
}

}  // namespace
