// The texture pieces that need no GL: the checkerboard's sizes and pixels, its refusals, the mode
// words, and the per-component repeats of set_uv_inc against the tube's geometry.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"
#include "render/lighting/textures.h"

namespace {

// The points start at (r, 0, 0) and the first is not repeated at the end; the closed flag given to
// build_test_knot() supplies the last side.
std::vector<Vec3> circle(int n, double r) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0});
    return p;
}

// Sets up commands and default parameters before each test and frees the image afterwards. The
// refusal test relies on this, as it expects a null texture_image and would otherwise find the
// checkerboard of an earlier test.
class Textures : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registered commands stay for the whole process, so the presence of one of them tells
        // that an earlier test has already done this.
        if (!command_exists("texture")) register_all_commands();
        set_default_parameters();
    }
    void TearDown() override { free_texture_image(); }
    // Calls make_checkerboard() with arguments laid out like a typed command and returns what it
    // reported. The words follow "texture" in argv, while ints starts at the first word, so the
    // two are shifted by one: for checker 100 10, argv[2] is "100" and ints[1] is 100. The count
    // passed leaves out "texture". There must be fewer than kMaxWords words, since they start at
    // argv[1].
    static std::string checker(const std::vector<std::string>& words, int* ok) {
        // Being static, the array keeps words from earlier calls beyond the current ones; the
        // count passed tells how many belong to this call.
        static char argv[kMaxWords][kWordSize];
        int ints[kMaxWords] = {0};
        std::snprintf(argv[0], kWordSize, "texture");
        for (size_t i = 0; i < words.size(); i++) {
            std::snprintf(argv[i + 1], kWordSize, "%s", words[i].c_str());
            ints[i] = std::atoi(words[i].c_str());
        }
        captured_output.clear();
        capture_output = 1;
        *ok = make_checkerboard(argv, ints, static_cast<int>(words.size()));
        capture_output = 0;
        return captured_output;
    }
};

// Without numbers the board is 128 by 128, one number sets both sides, and two give width and
// height. The height of 10 also covers a last row of squares that is cut off after 2 pixels.
TEST_F(Textures, CheckerboardSizesAndSquares) {
    struct Case {
        std::vector<std::string> words;
        int w, h;
    } cases[] = {{{"checker"}, 128, 128}, {{"checker", "64"}, 64, 64}, {{"checker", "100", "10"}, 100, 10}};
    for (const Case& c : cases) {
        int ok = 0;
        checker(c.words, &ok);
        ASSERT_EQ(ok, 1);
        ASSERT_NE(texture_image, nullptr);
        EXPECT_EQ(texture_width, c.w);
        EXPECT_EQ(texture_height, c.h);
        EXPECT_EQ(texture_has_alpha, 0);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                // Three bytes per pixel and no padding between rows: in the board 100 wide, pixel
                // x = 5, y = 1 starts at byte (100 + 5) * 3 = 315.
                const unsigned char* p = texture_image + (static_cast<size_t>(y) * c.w + x) * 3;
                // White where the 8-pixel column and row parities differ: the top-left square is black.
                unsigned char want = ((x / 8) % 2 != (y / 8) % 2) ? 255 : 0;
                ASSERT_EQ(p[0], want) << x << " " << y;
                ASSERT_EQ(p[1], want);
                ASSERT_EQ(p[2], want);
            }
    }
}

// Zero and anything past 8192 are tried; a single number appears twice in the message because it
// stands for both sides.
TEST_F(Textures, AbsurdCheckerboardsAreRefused) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"checker", "0"}, "Values of 0 for width and/or 0 for height are absurd."},
        {{"checker", "9000"}, "Values of 9000 for width and/or 9000 for height are absurd."},
        {{"checker", "10", "8193"}, "Values of 10 for width and/or 8193 for height are absurd."},
    };
    for (const Case& c : cases) {
        // Starts at 1 so that the 0 expected below has to come from the call.
        int ok = 1;
        // The reporter drops a plain message that repeats the last one's beginning.
        capture_output = 1;
        report_message("!next case");
        capture_output = 0;
        std::string said = checker(c.words, &ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(texture_image, nullptr);
        EXPECT_NE(said.find(c.message), std::string::npos) << "[" << said << "]";
    }
}

// A prefix is enough, and where two words share it the environment wins: "e" gives 16, while "eye"
// gives 8. The numbers are the values that texture_gen_mode holds.
TEST_F(Textures, ModeWordsByPrefixAndTheirRefusals) {
    struct Case {
        const char* word;
        int mode;
    } gen[] = {{"e", 16}, {"envir", 16}, {"n", 2}, {"eye", 8}, {"o", 4}};
    for (const Case& c : gen) {
        EXPECT_EQ(set_texture_mode(c.word), 1);
        EXPECT_EQ(texture_gen_mode, c.mode) << c.word;
    }
    struct Apply {
        const char* word;
        GLenum mode;
    } apply[] = {{"d", GL_DECAL}, {"m", GL_MODULATE}, {"b", GL_BLEND}, {"r", GL_REPLACE}};
    for (const Apply& a : apply) {
        EXPECT_EQ(set_texture_apply_mode(a.word), 1);
        // The mode is stored as a float, so the GL constant is converted before comparing.
        EXPECT_EQ(texture_env_mode, static_cast<float>(a.mode)) << a.word;
    }
    captured_output.clear();
    capture_output = 1;
    EXPECT_EQ(set_texture_mode("sideways"), 0);
    EXPECT_EQ(set_texture_apply_mode("paint"), 0);
    capture_output = 0;
    EXPECT_NE(captured_output.find("unknown texture mode `sideways'"), std::string::npos);
    EXPECT_NE(captured_output.find("choose from: environment normal eye object"), std::string::npos);
    EXPECT_NE(captured_output.find("unknown texture application mode `paint'"), std::string::npos);
    EXPECT_NE(captured_output.find("choose from: decal modulate blend replace"), std::string::npos);
    // The loop ended with "o", which set 4; the refused word must leave that value alone.
    EXPECT_EQ(texture_gen_mode, 4);
}

// A circle of radius R drawn as a tube of radius cyl-rad: with V = 0 each component repeats the
// texture round(u L / (2 pi cyl-rad)) times along itself, L its polygon length.
TEST_F(Textures, RepeatsAroundAndAlongEveryComponent) {
    // Two circles of different size and bead count, so a repeat computed from the wrong component
    // would show.
    build_test_knot({{circle(40, 3.0), true}, {circle(20, 1.0), true}});
    params.nsegments = 12;
    params.ncurve = 3;
    params.cyl_rad = 0.9;
    set_uv_inc(-1, 0);
    for (int i = 0; i < 2; i++) {
        const int n = i == 0 ? 40 : 20;
        const double R = i == 0 ? 3.0 : 1.0;
        // The length of n equal chords, slightly less than the circumference: about 18.83 for the
        // large circle and 6.26 for the small one.
        double L = n * 2 * R * std::sin(M_PI / n);
        EXPECT_EQ(knot.component_table[i].u_repeat, 12);
        // With u = 12 and 2 pi 0.9 = 5.65, the large circle gives 39.96, rounded to 40, and the
        // small one 13.28, rounded to 13.
        EXPECT_EQ(knot.component_table[i].v_repeat, std::round(12 * L / (2 * M_PI * 0.9))) << i;
    }
    set_uv_inc(0, -1);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(knot.component_table[i].u_repeat, 4);
        // For V = -1 the 60 beads of both components count together, times ncurve, so each
        // component gets 180.
        EXPECT_EQ(knot.component_table[i].v_repeat, 60 * 3);
    }
    // Positive values are taken as they are, whatever the geometry.
    set_uv_inc(2, 5);
    EXPECT_EQ(knot.component_table[1].u_repeat, 2);
    EXPECT_EQ(knot.component_table[1].v_repeat, 5);
}

}  // namespace
