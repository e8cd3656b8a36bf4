// The twist fix's silent draws follow a closed tube only to its closing: the twists they measure,
// and so every component's twist and every file written after the fix, must be bit for bit what
// the whole draw (every ring placed, every face sent) gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "mesh/tube_frames.h"
#include "model/knot_arrays.h"
#include "render/colour/component_style.h"
#include "render/tubes/smooth_tubes.h"
#include "render/tubes/tube_cache.h"
#include "tests/unit/knot_test_support.h"
#include "tests/scratch_folder.h"

namespace {

void quietly(const std::string& line) {
    capture_output = 1;
    execute_command_line(line.c_str());
    capture_output = 0;
    captured_output.clear();
}

void load_table(const char* name) { quietly(std::string("load ") + QX_SOURCE_HOME + "/tables/" + name); }

// Everything the fix leaves that a later draw or writer reads.
struct FixResult {
    std::vector<double> twists;
    double twist, best, test, hvb;
    int faces, drawing_bead;
    std::vector<Vec3> prev_ring, ring;
};

FixResult run_fix(int given, double twist) {
    fix_component_twists(given, twist);
    FixResult r;
    for (int i = 0; i < knot.component_count; i++) r.twists.push_back(knot.component_table[i].twist);
    r.twist = params.twist;
    r.best = params.best_twist;
    r.test = params.test_twist;
    r.hvb = params.HVB;
    r.faces = params.par_Npoly;
    r.drawing_bead = drawing_bead;
    r.prev_ring.assign(ring_prev_points, ring_prev_points + params.nsegments);
    r.ring.assign(ring_points, ring_points + params.nsegments);
    return r;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(const Vec3& a, const Vec3& b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z); }

class TwistFix : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("torus")) register_all_commands();
        set_default_parameters();
        graphics_enabled = 0;
        params.silent = 1;
        params.mxbx = 200000;
        if (knot.bead_capacity < 20100) allocate_beads(20100, 1);
        if (knot.component_capacity < 1022) allocate_components(1022, 1);
    }
    void TearDown() override {
        tube_closing_shortcut = 1;
        quietly("stlout flavour ascii");
    }
};

struct Case {
    const char* name;
    std::function<void()> make;
    int given = 0;
    double twist = 0;
};

TEST_F(TwistFix, ClosingAloneMeasuresWhatTheWholeDrawMeasures) {
    const std::vector<Case> cases = {
        {"torus 200", [] { quietly("torus 2 3 200"); }},
        {"torus 2000, 5 path points a bead", [] { quietly("torus 2 3 2000"); params.ncurve = 5; }},
        {"torus 20000, ncurve 3", [] { quietly("torus 2 3 20000"); params.ncurve = 3; }},
        {"mirror torus", [] { quietly("torus 2 -5 300"); }},
        {"refined 5_2", [] { load_table("5.2");
             quietly("refine nbeads 900");
             EXPECT_EQ(knot.bead_count, 900);
         }},
        {"two-component link", [] {
             load_table("2.2.1");
             EXPECT_EQ(knot.component_count, 2);
         }},
        {"link, given twist", [] { load_table("2.2.1"); }, 1, 35.0},
        {"twist already in force", [] { quietly("torus 2 3 400"); params.twist = -12.5; }},
        {"component twists set, itw", [] {
             load_table("2.2.1");
             knot.component_table[0].twist = 20;
             knot.component_table[1].twist = -7;
             params.itw = 1;
         }},
        {"atw, twalign 3", [] { quietly("torus 2 3 500"); params.atw = 1; params.twalign = 3; }},
        {"atw, twalign -2, 7 sections", [] {
             quietly("torus 3 4 500");
             params.atw = 1;
             params.twalign = -2;
             params.nsegments = 7;
         }},
        {"match off", [] { quietly("torus 2 3 500"); params.match = 1; }},
        {"modulated radius", [] { quietly("torus 2 3 600"); params.vcn = 3; params.vcA = 0.3; params.vcphi = 0.4; }},
        {"every bead at one point", [] { build_test_knot({{{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, true}}); }},
        {"coincident beads", [] {
             build_test_knot({{{{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {2, 2, 1}, {0, 2, 0}}, true}});
         }},
    };
    bool positive = false, negative = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_default_parameters();
        params.silent = 1;
        params.mxbx = 200000;
        c.make();
        ASSERT_GT(knot.bead_count, 0);
        // Both runs start from the same twists.
        std::vector<double> start;
        for (int i = 0; i < knot.component_count; i++) start.push_back(knot.component_table[i].twist);
        const double start_twist = params.twist;
        const int start_itw = params.itw;

        params.best_twist = params.test_twist = params.HVB = 0;
        tube_closing_shortcut = 0;
        tube_geometry_generation++;  // no rings of the case before
        const long builds_before = tube_ring_builds;
        FixResult whole = run_fix(c.given, c.twist);
        EXPECT_GT(tube_ring_builds, builds_before);  // the reference made its rings

        // The closing measured from the frames alone, and taken from the rings the whole draw
        // left in the cache (the same beads and settings: a writer's fix after its last draw).
        for (int cache : {0, 1}) {
            SCOPED_TRACE(cache ? "from the cached rings" : "measured from the frames");
            tube_ring_cache_enabled = cache;
            for (int i = 0; i < knot.component_count; i++) knot.component_table[i].twist = start[static_cast<size_t>(i)];
            params.twist = start_twist;
            params.itw = start_itw;
            params.best_twist = params.test_twist = params.HVB = 0;
            tube_closing_shortcut = 1;
            const long builds = tube_ring_builds;
            FixResult closing = run_fix(c.given, c.twist);
            tube_ring_cache_enabled = 1;
            EXPECT_EQ(tube_ring_builds, builds);  // no ring was made

            ASSERT_EQ(whole.twists.size(), closing.twists.size());
            for (size_t i = 0; i < whole.twists.size(); i++)
                EXPECT_TRUE(same_bits(whole.twists[i], closing.twists[i]))
                    << "component " << i << ": " << whole.twists[i] << " against " << closing.twists[i];
            EXPECT_TRUE(same_bits(whole.twist, closing.twist)) << whole.twist << " " << closing.twist;
            EXPECT_TRUE(same_bits(whole.best, closing.best)) << whole.best << " " << closing.best;
            EXPECT_TRUE(same_bits(whole.test, closing.test)) << whole.test << " " << closing.test;
            EXPECT_TRUE(same_bits(whole.hvb, closing.hvb));
            EXPECT_EQ(whole.faces, closing.faces);
            EXPECT_EQ(whole.drawing_bead, closing.drawing_bead);
            for (size_t i = 0; i < whole.ring.size(); i++) {
                EXPECT_TRUE(same_bits(whole.prev_ring[i], closing.prev_ring[i])) << i;
                EXPECT_TRUE(same_bits(whole.ring[i], closing.ring[i])) << i;
            }
        }
        if (whole.test > 0) positive = true;
        if (whole.test < 0) negative = true;
    }
    // The table holds closings whose step is removed by a twist of either sense.
    EXPECT_TRUE(positive);
    EXPECT_TRUE(negative);
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The writers that run the fix first (`smart` on) write the same bytes either way. stlout and
// jvxout take the frames the closing alone made, export those of its own chain, each piece made
// from them alone, and write what the windows of rings write without them; a tube of several
// windows of rings (a binary STL file: its header's time is not compared), a twist in force or
// another resolution changes nothing.
TEST_F(TwistFix, WritersAfterTheFixWriteTheSameBytes) {
    std::string folder_pattern = scratch_base() + "/qx-twist-fix-XXXXXX";
    char* folder = &folder_pattern[0];
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const char* writers[][2] = {{"stlout", ".stl"}, {"jvxout", ".jvx"}, {"export", ".obj"}, {"povray", ".pov"}};
    struct Knot {
        const char* name;
        std::function<void()> make;
        int writers;  // povray takes one component only
        int first = 0;  // stlout takes closed components only
    };
    const Knot knots[] = {{"torus 2 3 300", [] { quietly("torus 2 3 300"); }, 4},
                          {"link 2.2.1", [] { load_table("2.2.1"); }, 3},
                          // An open component beside a closed one: the mesher's windows, then frames.
                          {"link 2.2.1, its second component open", [] {
                               load_table("2.2.1");
                               quietly("open 1");
                           }, 3, 1},
                          // Beads on one point drop path points: fewer rings than the path's points.
                          {"torus 2 3 1200, coincident beads", [] {
                               quietly("torus 2 3 1200");
                               knot.bead_positions[8] = knot.bead_positions[7] = knot.bead_positions[6];
                               knot.bead_positions[901] = knot.bead_positions[900];
                               knot_changed();
                           }, 3},
                          {"torus 5 3 6000, binary, twist", [] {
                               quietly("torus 5 3 6000");
                               quietly("stlout flavour binary");
                               params.twist = 14;
                           }, 3},
                          // Odd rings and sections, another corner weight, colour records turned.
                          {"torus 5 2 1500, odd resolution, colour, cw", [] {
                               quietly("torus 5 2 1500");
                               quietly("stlout flavour colour");
                               quietly("stlout ordering cw");
                               params.ncurve = 5;
                               params.nsegments = 7;
                               params.bezcpp = 0.3;
                               params.twist = -9;
                           }, 3}};
    for (const Knot& k : knots) {
        for (int wi = k.first; wi < k.writers; wi++) {
            const auto& w = writers[wi];
            SCOPED_TRACE(std::string(k.name) + ", " + w[0]);
            std::string bytes[2];
            for (int shortcut = 0; shortcut < 2; shortcut++) {
                set_default_parameters();
                params.silent = 1;
                ASSERT_EQ(params.smart, 1);
                k.make();
                tube_closing_shortcut = shortcut;
                // Without kept frames every writer takes its tubes a window of rings at a time.
                tube_frames_keeping = shortcut;
                const std::string base = dir + "/k";  // the name is written into some of the files
                const long reused = tube_frames_reused;
                quietly(std::string(w[0]) + " " + base);
                tube_frames_keeping = 1;
                // Only the closing alone keeps frames (export runs the chain itself); the tube
                // writers take them.
                if (wi < 3) {
                    int closed = 0;
                    for (int i = 0; i < knot.component_count; i++) closed += knot.component_table[i].closed ? 1 : 0;
                    EXPECT_EQ(tube_frames_reused - reused, shortcut ? closed : 0);
                }
                bytes[shortcut] = file_bytes(base + w[1]);
                std::remove((base + w[1]).c_str());
                // A binary STL header and the JVX date line hold the time.
                std::string& b = bytes[shortcut];
                if (wi == 0) b.erase(0, 80);
                const size_t date = wi == 1 ? b.find("<meta date=") : std::string::npos;
                if (date != std::string::npos) b.erase(date, b.find('\n', date) - date);
            }
            EXPECT_GT(bytes[0].size(), 1000u);
            EXPECT_TRUE(bytes[0] == bytes[1]);
        }
    }
    rmdir(folder);
}

}  // namespace
