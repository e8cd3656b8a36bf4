// The older PostScript method's scratch lines: their text is exactly printf's "%f" text, they
// read back into the fragments they came from (markers into the places the data lines read), and
// they are ordered as "sort -n" orders them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "export/ps_fragments.h"
#include "export/ps_old_method.h"

namespace {

std::string line_of(const PsFragment& f, bool patch) {
    FILE* tmp = std::tmpfile();
    if (!tmp) return "";
    if (patch) write_scratch_patch_line(tmp, f);
    else write_scratch_string_line(tmp, f);
    std::rewind(tmp);
    char buffer[1024] = {0};
    const size_t got = std::fread(buffer, 1, sizeof buffer - 1, tmp);
    std::fclose(tmp);
    return std::string(buffer, got);
}

PsFragment patch_fragment(double base, int component) {
    PsFragment f{};
    f.key = 100 * base + 400;
    for (int i = 0; i < 8; i++) f.points[i] = base * (i + 1) - 3.0000005 * i;
    for (int i = 0; i < 4; i++) f.shades[i] = 0.25 * i + 0.0000005;
    f.component = component;
    f.angle = 12.5f;
    f.patch_index = 77;
    return f;
}

TEST(PsOldMethod, ScratchLinesAreTheTextOfPrintf) {
    set_default_parameters();
    const double values[] = {0.0, -0.0, 0.0000005, -0.0000004, 1.5, -40480.0, 12345678.987654321, 1e29, 2e31};
    for (const int mode : {3, 11, 30}) {
        params.psmode = mode;
        for (double v : values) {
            PsFragment f = patch_fragment(v, 4);
            const double* p = f.points;
            const double* s = f.shades;
            char want[1024];
            int n = std::snprintf(want, sizeof want, "%f %f %f %f %f %f %f %f %f %f %f %f %f %d", f.key, p[0], p[1],
                                  p[2], p[3], p[4], p[5], p[6], p[7], s[0], s[1], s[2], s[3], f.component);
            if (mode == 11) n += std::snprintf(want + n, sizeof want - n, "  %f", static_cast<double>(f.angle));
            if (mode == 30) n += std::snprintf(want + n, sizeof want - n, " %d", f.patch_index);
            std::snprintf(want + n, sizeof want - n, "\n");
            EXPECT_EQ(line_of(f, true), want) << "psmode " << mode << ", value " << v;
            char string_want[512];
            std::snprintf(string_want, sizeof string_want, "%f %f %f %f %f %f %f 0 0 %d\n", f.key, p[0], p[1], p[2],
                          p[3], p[4], p[5], f.component);
            EXPECT_EQ(line_of(f, false), string_want) << "value " << v;
        }
    }
    set_default_parameters();
}

TEST(PsOldMethod, LinesReadBackIntoTheirFragments) {
    set_default_parameters();
    struct Case {
        int mode;
        bool patch;
    } cases[] = {{3, true}, {11, true}, {30, true}, {40, false}};
    for (const Case& c : cases) {
        params.psmode = c.mode;
        PsFragment f = patch_fragment(2.25, 3);
        PsFragment back{};
        ASSERT_TRUE(parse_scratch_line(line_of(f, c.patch), c.patch, c.mode, &back)) << c.mode;
        EXPECT_NEAR(back.key, f.key, 1e-6);
        EXPECT_EQ(back.component, 3);
        for (int i = 0; i < (c.patch ? 8 : 6); i++) EXPECT_NEAR(back.points[i], f.points[i], 1e-6) << i;
        if (c.patch) {
            for (int i = 0; i < 4; i++) EXPECT_NEAR(back.shades[i], f.shades[i], 1e-6);
        }
        EXPECT_FLOAT_EQ(back.angle, c.mode == 11 ? 12.5f : 0.0f);
        EXPECT_EQ(back.patch_index, c.mode == 30 ? 77 : 0);
    }
    // Markers: the spin-plane line holds k, 1, x, y; the reader keeps k, x, y.
    PsFragment m{};
    ASSERT_TRUE(parse_scratch_line("-40440.000000 1 1 2.500000 -3.250000 1 1 1 1 1 1 1 1 -3", true, 3, &m));
    EXPECT_EQ(m.component, kPsSpinPlaneMarker);
    EXPECT_DOUBLE_EQ(m.points[0], 1);
    EXPECT_DOUBLE_EQ(m.points[1], 2.5);
    EXPECT_DOUBLE_EQ(m.points[2], -3.25);
    ASSERT_TRUE(parse_scratch_line("400.000000 1.5 -2.5 10.0 170.0 -1 4 1 1 -2", false, 40, &m));
    EXPECT_EQ(m.component, kPsCrossingMarker);
    EXPECT_DOUBLE_EQ(m.points[0], 1.5);
    EXPECT_DOUBLE_EQ(m.points[4], -1);
    EXPECT_DOUBLE_EQ(m.points[5], 4);
    // Short lines, a component that is not a whole number, and one below the markers are refused.
    for (const char* bad : {"", "1 2 3", "400 1 1 1 1 1 1 1 1 1 1 1 1 0.5", "400 1 1 1 1 1 1 1 1 1 1 1 1 -5",
                            "400 1 1 1 1 x 1 1 1 1 1 1 1 0"})
        EXPECT_FALSE(parse_scratch_line(bad, true, 3, &m)) << bad;
    set_default_parameters();
}

TEST(PsOldMethod, LinesAreOrderedAsSortDashN) {
    struct Case {
        std::vector<std::string> in, sorted;
    } cases[] = {
        // By the number, not the text; a line without a number counts as 0; blanks before it skipped.
        {{"10 b", "9 z", "  2.5 x", "abc", "-1 q", "-40480.000000 0 -3"},
         {"-40480.000000 0 -3", "-1 q", "abc", "  2.5 x", "9 z", "10 b"}},
        // Equal numbers by the whole line, byte by byte.
        {{"400.000000 7 -1", "400.000000 3 -1", "400 x", "400.000000 3 -1"},
         {"400 x", "400.000000 3 -1", "400.000000 3 -1", "400.000000 7 -1"}},
        // Negative fractions and a lone minus sign (which is 0).
        {{"-0.5 a", "- b", "-0.25 c", "-2 d"}, {"-2 d", "-0.5 a", "-0.25 c", "- b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.in;
        order_scratch_lines(lines, false);
        EXPECT_EQ(lines, c.in);
        order_scratch_lines(lines, true);
        EXPECT_EQ(lines, c.sorted);
    }
}

}  // namespace
