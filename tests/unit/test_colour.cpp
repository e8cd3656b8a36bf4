// Colour specifications, HSV/RGB conversion and colour files, against the colour arithmetic.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/files.h"
#include "core/output.h"
#include "core/random.h"
#include "render/colour/colour.h"
#include "tests/scratch_folder.h"

namespace {

// Result of one parse. Starting from all zeroes, a channel the parser leaves unwritten reads as 0.
struct Parsed {
    int ok, R, G, B, A;
    double r, g, b, a;
    PackedColour packed;
};

// Copies the text into a writable array, because the parser takes a non-const buffer and may
// rewrite it, as the random-name test shows. Messages are captured during the call and then
// dropped.
Parsed parse(const char* text) {
    char spec[260];
    std::snprintf(spec, sizeof spec, "%s", text);
    Parsed p{};
    capture_output = 1;
    p.ok = parse_colour_spec(spec, &p.R, &p.G, &p.B, &p.A, &p.r, &p.g, &p.b, &p.a, &p.packed);
    capture_output = 0;
    captured_output.clear();
    return p;
}

TEST(ColourSpec, NumericFormsAndAlpha) {
    // Packed values hold alpha in the top byte, then blue, green and red lowest, so plain 255 is
    // red and 65280 (0xFF00) is green. A short hex digit is doubled: the 8 in #8f00 becomes 0x88 =
    // 136. Hex alpha changes A and the packed value but leaves the floating a at 1; the rgba form
    // sets both, with 0.5 * 255 = 127.5 rounded to 128.
    struct { const char* spec; int R, G, B, A; double a; PackedColour packed; } cases[] = {
        {"#ff0000", 255, 0, 0, 255, 1, 0xFF0000FFu},
        {"0x0000ff", 255, 0, 0, 255, 1, 0xFF0000FFu},
        {"255", 255, 0, 0, 255, 1, 0xFF0000FFu},
        {"rgbi:255/0/0", 255, 0, 0, 255, 1, 0xFF0000FFu},
        {"hsv:0/1/1", 255, 0, 0, 255, 1, 0xFF0000FFu},
        {"#f00", 255, 0, 0, 255, 1, 0xFF0000FFu},
        {"#8f00", 255, 0, 0, 136, 1, 0x880000FFu},
        {"rgba:1/0/0/0.5", 255, 0, 0, 128, 0.5, 0x800000FFu},
        {"#80ff0000", 255, 0, 0, 128, 1, 0x800000FFu},
        {"65280", 0, 255, 0, 255, 1, 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.spec);
        ASSERT_EQ(p.ok, 1) << c.spec;
        EXPECT_EQ(p.R, c.R) << c.spec;
        EXPECT_EQ(p.G, c.G) << c.spec;
        EXPECT_EQ(p.B, c.B) << c.spec;
        EXPECT_EQ(p.A, c.A) << c.spec;
        EXPECT_DOUBLE_EQ(p.a, c.a) << c.spec;
        EXPECT_EQ(p.packed, c.packed) << c.spec;
    }
}

TEST(ColourSpec, FailuresWriteNothing) {
    for (const char* bad : {"0xff", "#12", "rgb:1/2/x", "rgba:1/2/3", "abc:1/2/3"}) {
        char spec[260];
        std::snprintf(spec, sizeof spec, "%s", bad);
        // A value no channel can have, so any write by a failing parse shows up. The other outputs
        // are passed as null.
        int R = -7;
        capture_output = 1;
        EXPECT_EQ(parse_colour_spec(spec, &R, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0)
            << bad;
        capture_output = 0;
        EXPECT_EQ(R, -7) << bad;
    }
    captured_output.clear();
}

TEST(ColourSpec, RandomDigitsAndRandomNames) {
    sRand(12345);
    Parsed p = parse("#rrrrrr");
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(parse("#RRRRRR").ok, 1); // upper-case R is no random digit, only an odd hex value
    // Names loaded earlier are dropped first, so the pick draws on the resource folder set next.
    forget_colour_database();
    resource_dir = std::string(QX_SOURCE_HOME) + "/resource";
    char spec[260] = "random";
    capture_output = 1;
    int R, G, B;
    ASSERT_EQ(colour_spec_to_rgb_ints(spec, &R, &G, &B), 1);
    capture_output = 0;
    EXPECT_STRNE(spec, "random"); // replaced in place by the chosen name
    int R2, G2, B2;
    // spec now holds the chosen name, so this lookup must give the colour the random pick
    // returned.
    ASSERT_EQ(colour_spec_to_rgb_ints(spec, &R2, &G2, &B2), 1);
    EXPECT_EQ(R, R2);
    EXPECT_EQ(G, G2);
    EXPECT_EQ(B, B2);
}

TEST(ColourConversion, HsvAndBack) {
    // Hue -120 wraps round to 240, blue. With saturation 0 the hue has no effect and all channels
    // equal v.
    struct { double h, s, v, r, g, b; } cases[] = {
        {0, 1, 1, 1, 0, 0}, {120, 1, 1, 0, 1, 0}, {240, 1, 1, 0, 0, 1}, {-120, 1, 1, 0, 0, 1}, {0, 0, 0.5, 0.5, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        double r, g, b;
        hsv_to_rgb(&r, &g, &b, c.h, c.s, c.v);
        // The sector scale 0.01666666 is not exactly 1/60, so hues land a hair off their sector edges.
        EXPECT_NEAR(r, c.r, 1e-4);
        EXPECT_NEAR(g, c.g, 1e-4);
        EXPECT_NEAR(b, c.b, 1e-4);
        double h, s, v;
        // The round trip is compared in RGB, since a grey has no definite hue and -120 need not
        // come back as the same number.
        rgb_to_hsv(&h, &s, &v, r, g, b);
        double back_r, back_g, back_b;
        hsv_to_rgb(&back_r, &back_g, &back_b, h, s, v);
        EXPECT_NEAR(back_r, r, 1e-4);
        EXPECT_NEAR(back_g, g, 1e-4);
        EXPECT_NEAR(back_b, b, 1e-4);
    }
    // The packed result truncates: grey 0.5 is byte 127 there, while the parser rounds to 128.
    EXPECT_EQ(hsv_to_rgb(nullptr, nullptr, nullptr, 0, 0, 0.5) & 255u, 127u);
    EXPECT_EQ(parse("hsv:0/0/0.5").R, 128);
}

TEST(ColourFile, DuplicateNamesAndCorruptEntriesFailTheLoad) {
    // mkdtemp fills in the X characters in place, and dir points into this string, so the string
    // must stay unchanged while dir is used.
    std::string dir_pattern = scratch_base() + "/qxcolourXXXXXX";
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string good = std::string(dir) + "/dup.txt";
    FILE* f = std::fopen(good.c_str(), "w");
    std::fputs("% a comment\n240 248 255 Alice Blue\n#102030 Deep Thing\n1 2 3 ALICE BLUE\n", f);
    std::fclose(f);
    capture_output = 1;
    captured_output.clear();
    EXPECT_FALSE(load_colour_file(good));
    EXPECT_NE(captured_output.find("colour `ALICEBLUE' already seen (line 3)"), std::string::npos) << captured_output;
    std::string bad = std::string(dir) + "/bad.txt";
    f = std::fopen(bad.c_str(), "w");
    std::fputs("1 two 3 Name\n", f);
    std::fclose(f);
    EXPECT_FALSE(load_colour_file(bad));
    capture_output = 0;
    captured_output.clear();
    // rmdir removes only an empty folder, so both files go first.
    std::remove(good.c_str());
    std::remove(bad.c_str());
    rmdir(dir);
    forget_colour_database();
}

}  // namespace
