// The knot information rules: corner marks, edge runs, right angles and bends on small lattice
// knots; the canonical NEWSUD code against a brute-force rebuild of every candidate; and names
// that survive a round trip through the native knot file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "io/knot_info.h"
#include "io/text_formats.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"
#include "output_capture.h"
#include "tests/scratch_folder.h"

namespace {

const std::vector<Vec3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Vec3> kRectangle = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Vec3> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
const std::vector<Vec3> kHook = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 3, 0}};

void ensure_commands() {
    set_default_parameters();
    if (!command_exists("info")) register_all_commands();
}

std::string runs_text(const EdgeRuns& e) {
    return std::to_string(e.shortest) + " " + std::to_string(e.longest) + " " + std::to_string(e.shortest_bead) + " " +
           std::to_string(e.longest_bead);
}

}  // namespace

TEST(KnotInfo, CornersRunsAndRightAngles) {
    struct Case {
        const char* what;
        std::vector<Vec3> beads;
        bool closed;
        std::vector<char> corners;
        const char* runs;
        int right_angles;
    };
    const Case cases[] = {
        // Every bead of a square turns: runs of one edge, all right angles.
        {"square", kSquare, true, {1, 1, 1, 1}, "1 1 0 0", 4},
        // The rectangle's long sides are runs of two edges; the first bead wins ties.
        {"rectangle", kRectangle, true, {1, 0, 1, 1, 0, 1}, "1 2 2 0", 4},
        // An open straight line: only its first bead is marked; its run is capped at last - i.
        {"open line", kLine, false, {1, 0, 0, 0, 0}, "4 4 0 0", 0},
        // An open hook: runs of two from the start and three from the turn.
        {"open hook", kHook, false, {1, 0, 1, 0, 0, 0}, "2 3 0 2", 1},
        // Fewer than four beads: the sentinel (its corner at the origin is still a right angle).
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, {1, 1, 1}, "1022 0 0 0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build_test_knot({{c.beads, c.closed}});
        std::vector<char> corners = mark_corners();
        EXPECT_EQ(corners, c.corners);
        EXPECT_EQ(runs_text(component_edge_runs(0, corners)), c.runs);
        EXPECT_EQ(right_angle_count(0), c.right_angles);
    }
    // The marks use a scratch array: saved positions stay as they were.
    build_test_knot({{kSquare, true}});
    knot.saved_bead_positions[2] = Vec3{7, 8, 9};
    ensure_commands();
    run_captured("info -full ie");
    EXPECT_EQ(knot.saved_bead_positions[2].x, 7);
    EXPECT_EQ(knot.saved_bead_positions[2].z, 9);
}

TEST(KnotInfo, BendAtBead) {
    struct Case {
        std::vector<Vec3> beads;
        int bead;
        double degrees;
    };
    const Case cases[] = {
        {kSquare, 1, 90},                                    // a lattice corner
        {kLine, 2, 0},                                       // straight on
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 2, 135},  // a sharp turn
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1, 90},  // a zero edge keeps its zero vector
    };
    for (const Case& c : cases) {
        build_test_knot({{c.beads, true}});
        EXPECT_NEAR(bend_at_bead(c.bead) * 180 / M_PI, c.degrees, 1e-9) << c.bead;
    }
}

namespace {

// The plain way: turn the beads by each of the 24 rotations of the cube, reverse, renumber
// cyclically and write NEWSUD for every candidate.
std::string brute_force_canonical(const std::vector<Vec3>& beads, bool closed, size_t* count) {
    std::vector<std::string> texts;
    const int n = static_cast<int>(beads.size());
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& p : perms)
        for (int signs = 0; signs < 8; signs++) {
            double m[3][3] = {};
            for (int a = 0; a < 3; a++) m[p[a]][a] = (signs >> a & 1) ? -1 : 1;
            double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
            if (det < 0) continue;
            for (int reverse = 0; reverse < 2; reverse++)
                for (int shift = 0; shift < n; shift++) {
                    std::vector<Vec3> turned;
                    for (int i = 0; i < n; i++) {
                        int k = (i + shift) % n;
                        const Vec3& b = beads[static_cast<size_t>(reverse ? n - 1 - k : k)];
                        turned.push_back(Vec3{m[0][0] * b.x + m[0][1] * b.y + m[0][2] * b.z,
                                              m[1][0] * b.x + m[1][1] * b.y + m[1][2] * b.z,
                                              m[2][0] * b.x + m[2][1] * b.y + m[2][2] * b.z});
                    }
                    build_test_knot({{turned, closed}});
                    bool ok;
                    std::string t;
                    {
                        CaptureOutput quiet;
                        t = newsud_string(&ok);
                    }
                    if (ok) texts.push_back(t);
                }
        }
    std::sort(texts.begin(), texts.end());
    if (count) *count = texts.size();
    return texts.empty() ? std::string() : texts[0];
}

}  // namespace

TEST(CanonicalNewsud, KnownCodesAndBruteForce) {
    struct Case {
        const char* what;
        std::vector<Vec3> beads;
        bool closed;
        const char* code;  // known by hand where given
    };
    std::vector<Vec3> walk;  // a closed lattice loop with turns on all three axes
    for (const char* s = "EENUWWSD"; *s; s++) {
        Vec3 p = walk.empty() ? Vec3{0, 0, 0} : walk.back();
        switch (*s) {
            case 'E': p.x++; break;
            case 'W': p.x--; break;
            case 'N': p.y++; break;
            case 'S': p.y--; break;
            case 'U': p.z++; break;
            default: p.z--;
        }
        walk.push_back(p);
    }
    const Case cases[] = {
        {"square", kSquare, true, "DEUW"},
        {"rectangle", kRectangle, true, "DDEUUW"},
        {"loop on three axes", walk, true, nullptr},
        {"open hook", kHook, false, "DDDEE"},
        {"open line", kLine, false, "DDDD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t count = 0;
        std::string expected = brute_force_canonical(c.beads, c.closed, &count);
        if (c.code) {
            EXPECT_EQ(expected, c.code);
        }
        build_test_knot({{c.beads, c.closed}});
        std::vector<std::string> all;
        EXPECT_EQ(canonical_newsud_text(&all), expected);
        EXPECT_EQ(all.size(), count);
        EXPECT_EQ(canonical_newsud_text(), expected);
    }
    // Off the lattice there is no code, and the knot is left as it was.
    build_test_knot({{{{0, 0, 0}, {1.5, 0, 0}, {1.5, 1, 0}, {0, 1, 0}}, true}});
    EXPECT_EQ(canonical_newsud_text(), "");
    EXPECT_EQ(knot.bead_positions[1].x, 1.5);
}

TEST(KnotInfo, NamesSurviveTheNativeFile) {
    ensure_commands();
    std::string folder_pattern = scratch_base() + "/qxnames-XXXXXX";
    char* folder = &folder_pattern[0];
    ASSERT_TRUE(mkdtemp(folder));
    const std::string file = std::string(folder) + "/names.k";
    build_test_knot({{kSquare, true}, {kRectangle, true}, {kLine, false}});
    knot_changed();
    run_captured("name auto abcdefghijklmnopqrst");    // 21 characters each
    run_captured("name 1 abcdefghijklmnopqrst");       // 20 characters
    run_captured("name two\\nlines");
    const std::string before = run_captured("name");
    EXPECT_NE(before.find("0: abcdefghijklmnopqrst0\n"), std::string::npos) << before;
    EXPECT_NE(before.find("1: abcdefghijklmnopqrst\n"), std::string::npos) << before;
    const std::string saved = run_captured(("save " + file).c_str());
    run_captured("name reset");
    EXPECT_EQ(run_captured("name"), "knot is not named\n");
    const std::string loaded = run_captured(("load " + file).c_str());
    EXPECT_EQ(run_captured("name"), before) << saved << loaded;
    ASSERT_NE(knot_name, nullptr);
    EXPECT_STREQ(knot_name, "two\nlines");
    unlink(file.c_str());
    rmdir(folder);
}

TEST(KnotInfo, TableNameLabel) {
    struct Case {
        int count;
        TableNameLabel want;
        bool message;
    };
    const Case cases[] = {
        {2, {3, 1, 0, true}, false},
        {3, {3, 5, 1, true}, false},  // a b c: nmnum a, nmsp b, nmsb c
        {0, {3, 5, 1, false}, false},
        {4, {3, 5, 1, false}, true},
    };
    for (const Case& c : cases) {
        CaptureOutput out;
        set_table_name(3, 1, 5, c.count);
        EXPECT_EQ(table_name_label.nmnum, c.want.nmnum) << c.count;
        EXPECT_EQ(table_name_label.nmsb, c.want.nmsb) << c.count;
        EXPECT_EQ(table_name_label.nmsp, c.want.nmsp) << c.count;
        EXPECT_EQ(table_name_label.shown, c.want.shown) << c.count;
        EXPECT_EQ(out.take().find("illegal number") != std::string::npos, c.message) << c.count;
    }
}

TEST(KnotInfo, ComponentInformationFile) {
    ensure_commands();
    build_test_knot({{kSquare, true}, {kLine, false}});
    knot.component_table[1].cylinder_radius = 0.25;
    std::string folder_pattern = scratch_base() + "/qxcinfo-XXXXXX";
    char* folder = &folder_pattern[0];
    ASSERT_TRUE(mkdtemp(folder));
    const std::string file = std::string(folder) + "/c.txt";
    {
        CaptureOutput out;
        EXPECT_FALSE(write_component_info_file("-c.txt"));
        EXPECT_FALSE(write_component_info_file(".c.txt"));
        EXPECT_NE(out.take().find("invalid filename `.c.txt'"), std::string::npos);
        EXPECT_TRUE(write_component_info_file(file.c_str()));
        EXPECT_EQ(out.take(), "component info written to `" + file + "'\n");
    }
    FILE* f = std::fopen(file.c_str(), "r");
    ASSERT_TRUE(f);
    char line[1000];
    std::vector<std::string> lines;
    while (std::fgets(line, sizeof line, f)) lines.push_back(line);
    std::fclose(f);
    ASSERT_EQ(lines.size(), 3u);
    // Counts, then the short summary's numbers: box -0..4 x, centre of the nine beads.
    EXPECT_EQ(lines[0].substr(0, 4), "2 9 ");
    EXPECT_NE(lines[0].find(" 0 4 0 1 0 0 "), std::string::npos) << lines[0];
    // Component 1: its box x 0..4, y and z 0, centre (2, 0, 0), radius last.
    EXPECT_EQ(lines[2].substr(0, 2), "1 ");
    EXPECT_NE(lines[2].find("0.000000 4.000000 0.000000 0.000000 0.000000 0.000000 2.000000 0.000000 0.000000"),
              std::string::npos)
        << lines[2];
    EXPECT_NE(lines[2].find(" 0.250000\n"), std::string::npos) << lines[2];
    unlink(file.c_str());
    rmdir(folder);
}

TEST(KnotInfo, LongNewsudTextsArePrintedWhole) {
    ensure_commands();
    // A 2 x 249 lattice rectangle: 500 steps, longer than one print allows.
    std::vector<Vec3> beads;
    for (int x = 0; x <= 249; x++) beads.push_back(Vec3{double(x), 0, 0});
    for (int x = 249; x >= 0; x--) beads.push_back(Vec3{double(x), 1, 0});
    build_test_knot({{beads, true}});
    const std::string text = std::string(249, 'E') + "N" + std::string(249, 'W') + "S";
    EXPECT_EQ(run_captured("getnews"), text + "\n");
    EXPECT_EQ(run_captured("getnews canon"), std::string(249, 'D') + "E" + std::string(249, 'U') + "W\n");
    EXPECT_EQ(knot.bead_positions[1].x, 1);  // the knot is where it was
}
