// Values that are not finite: the knot-wide check, the guard that puts a knot back, the step clamp
// and the collision test with NaN and overflowing steps, safe, the writers, and hue conversion of
// hues far outside one turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/collision_cache.h"
#include "dynamics/energy.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "invariants/crossings.h"
#include "knot_fixture.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "render/tubes/cones.h"
#include "scenery/proximity_map.h"
#include "export/dxf_output.h"
#include "render/tubes/smooth_tubes.h"
#include "export/export_services.h"
#include "render/colour/hue_colours.h"
#include "tests/scratch_folder.h"
#include "tests/unit/restore_globals.h"

namespace {
using namespace relax_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class FiniteValues : public HeadlessRelaxation {
  protected:
    void SetUp() override {
        HeadlessRelaxation::SetUp();
        view_matrix = kIdentityMatrix4;
        build_test_knot({ring(12, 3.0)});
        reset_records();
    }
    // The records outlive a rebuilt knot: a spoilt radius must not leak into the next case.
    static void reset_records() {
        for (int c = 0; c < knot.component_count; c++) {
            knot.component_table[c].cylinder_radius = 0.9;
            knot.component_table[c].twist = 0;
        }
    }
    void TearDown() override {
        view_matrix = kIdentityMatrix4;
        HeadlessRelaxation::TearDown();
    }
};

// Every place a bad number can sit is seen by the check, and only a bad number is.
TEST_F(FiniteValues, TheCheckSeesEveryPlace) {
    struct Case {
        const char* where;
        void (*spoil)(double);
        bool knot_part; // else the view
    };
    static const Case cases[] = {
        {"bead x", [](double v) { knot.bead_positions[3].x = v; }, true},
        {"last bead z", [](double v) { knot.bead_positions[knot.bead_count - 1].z = v; }, true},
        {"tube radius", [](double v) { knot.component_table[0].cylinder_radius = v; }, true},
        {"component twist", [](double v) { knot.component_table[0].twist = v; }, true},
        {"cyl-rad", [](double v) { params.cyl_rad = v; }, true},
        {"bead radius", [](double v) { params.bradius = v; }, true},
        {"view rotation", [](double v) { view_matrix.m[5] = v; }, false},
        {"view scale", [](double v) { params.vscale = v; }, false},
        {"pan", [](double v) { params.trz = v; }, false},
    };
    for (const Case& c : cases) {
        for (double bad : {kNaN, kInf, -kInf}) {
            SetUp();
            ASSERT_TRUE(knot_values_finite() && view_values_finite()) << c.where;
            c.spoil(bad);
            EXPECT_EQ(knot_values_finite(), !c.knot_part) << c.where << " " << bad;
            EXPECT_EQ(view_values_finite(), c.knot_part) << c.where << " " << bad;
        }
        // The largest finite double is still a number.
        SetUp();
        c.spoil(std::numeric_limits<double>::max());
        EXPECT_TRUE(knot_values_finite() && view_values_finite()) << c.where;
    }
}

TEST_F(FiniteValues, GuardPutsTheKnotBackOnlyWhenNeeded) {
    const Vec3 before = knot.bead_positions[2];
    const int beads = knot.bead_count;
    {
        FiniteResultGuard guard;
        knot.bead_positions[2].x += 1.0;
        EXPECT_TRUE(guard.keep_if_finite());
        EXPECT_DOUBLE_EQ(knot.bead_positions[2].x, before.x + 1.0);
    }
    {
        // A command that replaced the knot by a bigger one holding a NaN.
        FiniteResultGuard guard;
        build_test_knot({ring(40, 2.0), ring(5, 1.0, 4.0)});
        reset_records();
        knot.bead_positions[30].y = kNaN;
        params.vscale = kInf;
        captured_output.clear();
        capture_output = 1;
        EXPECT_FALSE(guard.keep_if_finite());
        capture_output = 0;
        EXPECT_EQ(captured_output, " *** numbers out of range: the knot is left as it was\n");
    }
    EXPECT_EQ(knot.bead_count, beads);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_DOUBLE_EQ(knot.bead_positions[2].x, before.x + 1.0);
    EXPECT_TRUE(knot_values_finite() && view_values_finite());
    EXPECT_EQ(knot.next_bead[beads - 1], 0);
    EXPECT_EQ(knot.prev_bead[0], beads - 1);
}

// A refused command leaves the knot moving as it was (the reset of a changed knot's motion had
// cleared the velocities it put back), and drops the undo snapshot it stored: one equal to the
// knot, which the next undo would load in place of the state before the last change made.
TEST_F(FiniteValues, ARefusedCommandKeepsTheMotionAndTheUndoOfTheLastChange) {
    RestoreGlobals keep{params.zvareset};
    params.zvareset = 1;
    clear_memo_store();
    const std::vector<Vec3> start(knot.bead_positions, knot.bead_positions + knot.bead_count);
    undo_armed = 1;
    run_and_capture("translate 1 0 0");
    const std::string last_change = last_undo_name();
    motion_written();
    for (int b = 0; b < knot.bead_count; b++) knot.bead_velocities[b] = Vec3{0.5 * b, -1.0, 2.0};
    const std::vector<Vec3> motion(knot.bead_velocities, knot.bead_velocities + knot.bead_count);
    auto same = [](const std::vector<Vec3>& v, const Vec3* p) {
        return std::memcmp(v.data(), p, v.size() * sizeof(Vec3)) == 0;
    };
    // The last turns the velocities with the beads before the beads are found past the range.
    for (const char* line : {"embed circle 1e308", "swirl z 1.e308", "about z 45"}) {
        if (line[0] == 'a') knot.bead_positions[0] = Vec3{1.5e308, 1.5e308, 0.0};
        const std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
        undo_armed = 1;
        const std::string out = run_and_capture(line);
        EXPECT_NE(out.find("the knot is left as it was"), std::string::npos) << line << ": " << out;
        EXPECT_TRUE(same(before, knot.bead_positions)) << line;
        EXPECT_TRUE(same(motion, knot.bead_velocities)) << line;
        EXPECT_EQ(last_undo_name(), last_change) << line;
        EXPECT_EQ(undo_armed, 1) << line;  // as the refused command found it
    }
    run_and_capture("undo");
    EXPECT_TRUE(same(start, knot.bead_positions));  // back before the translation
    clear_memo_store();
}

// The clamp keeps a huge but finite step to max-dr along its direction; a step with no finite
// direction leaves the bead where it is.
TEST_F(FiniteValues, StepClampWithHugeAndNaNSteps) {
    build_test_knot({chain({{0, 0, 0}, {5, 0, 0}}, false)});
    compute_force_coefficients();
    struct Case {
        const char* what;
        double tinc;
        Vec3 force;
        Vec3 expected;
    };
    const double m = params.max_dr;
    const Case cases[] = {
        {"tinc near the largest double", 1.0e308, {3, 4, 0}, {0.6 * m, 0.8 * m, 0}},
        {"force times step overflows", 1.0e300, {0, 1e300, 0}, {0, m, 0}},
        {"NaN force", 0.1, {kNaN, 0, 0}, {0, 0, 0}},
        {"infinite force", 0.1, {kInf, 1, 0}, {0, 0, 0}},
        {"ordinary step, clamped", 0.1, {0, 0, 1e6}, {0, 0, m}},
    };
    motion_written();  // the forces written here are read again by the next knot change's reset
    for (const Case& c : cases) {
        params.tinc = c.tinc;
        compute_force_coefficients();
        knot.bead_forces[0] = c.force;
        Vec3 p;
        get_test_location(0, p);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
        EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-12) << c.what;
    }
}

TEST_F(FiniteValues, RelaxationStepWithNoFiniteMoveStopsAndKeepsTheKnot) {
    const Vec3 before = knot.bead_positions[0];
    params.tinc = kNaN; // as if a step size had been spoilt: every displacement is NaN
    captured_output.clear();
    capture_output = 1;
    run_relaxation_batch(5);
    capture_output = 0;
    EXPECT_NE(captured_output.find("beads would move to numbers out of range"), std::string::npos) << captured_output;
    EXPECT_TRUE(knot_values_finite());
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, before.x);
    EXPECT_EQ(relaxation_running, 0);
}

TEST_F(FiniteValues, CollisionTestAndSafeTreatNaNAsUnsafe) {
    // Two rings far apart: every move and the position are safe.
    build_test_knot({ring(12, 3.0), ring(12, 3.0, 20.0)});
    reset_records();
    EXPECT_EQ(position_is_safe(), 1);
    EXPECT_EQ(move_keeps_clearance(knot.bead_positions[0], 0, 1, 0), 1);
    const Vec3 bad[] = {{kNaN, 0, 0}, {0, kInf, 0}, {0, 0, -kInf}};
    for (const Vec3& p : bad) {
        EXPECT_EQ(move_keeps_clearance(p, 0, 1, 0), 0);
        build_collision_cache();
        EXPECT_EQ(move_keeps_clearance_cached(p, 0, 1, 0), 0);
    }
    knot.bead_positions[17].z = kNaN; // a bead of the other ring
    EXPECT_EQ(position_is_safe(), 0);
    EXPECT_EQ(run_and_capture("safe"), "Current position is not safe.\n");
}

TEST_F(FiniteValues, WritersRefuseANonFiniteKnotAndWriteNothing) {
    std::string folder_pattern = scratch_base() + "/qx-finite-XXXXXX";
    char* folder = &folder_pattern[0];
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    knot.bead_positions[4].y = kInf;
    const char* lines[] = {"save %s/a.txt", "save %s/a", "pfdxf %s/a"};
    for (const char* form : lines) {
        char line[512];
        std::snprintf(line, sizeof line, form, dir.c_str());
        std::string out = run_and_capture(line);
        EXPECT_NE(out.find("numbers out of range"), std::string::npos) << line << ": " << out;
    }
    captured_output.clear();
    capture_output = 1;
    EXPECT_EQ(write_bead_stick_sdl((dir + "/a").c_str(), (dir + "/b").c_str()), 0);
    capture_output = 0;
    EXPECT_NE(captured_output.find("numbers out of range"), std::string::npos) << captured_output;
    // No file of any name was made.
    std::string cmd = "rmdir " + dir;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// A face whose corner overflowed is left out of the DXF file rather than written as nan.
// No file loads a bead that is not finite, but should one get in, every measure that reads the
// beads says so and measures nothing: the crossing search's grid had no cell for it and wrote past
// its arrays (writhe ended the program), and the other measures printed nan or a wrong number.
TEST_F(FiniteValues, MeasuresRefuseANonFiniteKnot) {
    const ScratchFolder folder("finite-measures");
    ASSERT_FALSE(folder.path().empty());
    const std::string list = folder / "list";
    const std::string lines[] = {"writhe", "lnknum", "lnknum 0 1", "crossing", "crossing " + list, "dowker", "gauss",
                                 "homfly", "id", "abn 5", "acn", "acn bf 10", "acn gauss", "acn sgauss 3",
                                 "acn check 3", "xing", "angle", "rog", "length", "thick", "ted", "cofm", "energy",
                                 "distance", "distance 1"};
    for (double bad : {kNaN, kInf}) {
        for (const std::string& line : lines) {
            build_test_knot({ring(12, 3.0), ring(10, 2.0, 0.5)});
            knot.bead_positions[5].x = bad;
            const std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
            EXPECT_EQ(run_and_capture(line), " *** the knot holds numbers out of range (nan or inf): nothing measured\n")
                << line << " with " << bad;
            EXPECT_EQ(std::memcmp(before.data(), knot.bead_positions, before.size() * sizeof(Vec3)), 0) << line;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(list + ".txt"));  // refused before the file was opened
    // The search that the flights, the sounds and the until conditions run without the check
    // finds nothing in such a knot, and does not run past its arrays.
    build_test_knot({ring(40, 3.0), ring(30, 2.0, 0.5)});
    knot.bead_positions[5].x = kNaN;
    EXPECT_EQ(crossings_in_direction(Vec3{0, 0, 1}), 0);
    EXPECT_EQ(crossing_count(), 0);
    // The proximity map: a map made of the finite knot is kept, and not written, once a bead is spoilt.
    const int kept_mode = proximity_map.mode;
    build_test_knot({ring(12, 3.0)});
    run_and_capture("map mode beads");
    ASSERT_NE(proximity_map.matrix, nullptr);
    knot.bead_positions[3].z = kNaN;
    EXPECT_NE(run_and_capture("map mode edges").find("nothing measured"), std::string::npos);
    for (const char* form : {"map csvout ", "map imgout "}) {
        EXPECT_NE(run_and_capture(form + (folder / "map")).find("nothing written"), std::string::npos) << form;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "map.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder / "map.ppm"));
    delete[] proximity_map.matrix;  // no map for the tests after this one
    proximity_map.matrix = nullptr;
    proximity_map.n = 0;
    proximity_map.mode = kept_mode;
}

TEST_F(FiniteValues, DxfFaceWithANonFiniteCornerIsLeftOut) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    FILE* saved = ps_file;
    ps_file = f;
    const Vec3 good[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int c = 0; c < 4; c++) face_vertices[c] = good[c];
    write_dxf_3dface();
    const long one_face = std::ftell(f);
    EXPECT_GT(one_face, 0);
    for (int bad = 0; bad < 4; bad++) {
        for (int c = 0; c < 4; c++) face_vertices[c] = good[c];
        face_vertices[bad].y = bad % 2 ? kInf : kNaN;
        write_dxf_3dface();
    }
    EXPECT_EQ(std::ftell(f), one_face);
    ps_file = saved;
    std::fclose(f);
}

// Channels stay in [0, 1] for every hue; hues one or more whole 7200-degree spans apart agree.
TEST_F(FiniteValues, HueConversionWrapsHuesAndClampsChannels) {
    const double hues[] = {-8000, -7200.5, -1e300, 1e300, 7e15, kNaN, kInf, -kInf, 0, 90, 359.9};
    for (double h : hues) {
        for (auto converter : {hsv_to_rgb, RGB_Colour_2}) {
            double r = -1, g = -1, b = -1;
            converter(&r, &g, &b, h, 1, 1);
            for (double c : {r, g, b}) {
                EXPECT_GE(c, 0.0) << h;
                EXPECT_LE(c, 1.0) << h;
            }
        }
    }
    double r1, g1, b1, r2, g2, b2;
    hsv_to_rgb(&r1, &g1, &b1, -8000, 1, 1);
    hsv_to_rgb(&r2, &g2, &b2, -800, 1, 1);
    EXPECT_NEAR(r1, r2, 1e-9);
    EXPECT_NEAR(g1, g2, 1e-9);
    EXPECT_NEAR(b1, b2, 1e-9);
    // -800 is 6400 after the usual lift of twenty turns: sector 4 (blue to magenta).
    EXPECT_NEAR(r1, 0.6666, 1e-3);
    EXPECT_DOUBLE_EQ(g1, 0.0);
    EXPECT_DOUBLE_EQ(b1, 1.0);
    // Hues just below zero keep their established colours (-60 is 7140: the end of sector 4).
    double r3, g3, b3;
    hsv_to_rgb(&r3, &g3, &b3, -60, 1, 1);
    EXPECT_NEAR(r3, 1.0, 1e-4);
    EXPECT_DOUBLE_EQ(g3, 0.0);
    EXPECT_DOUBLE_EQ(b3, 1.0);
}

TEST_F(FiniteValues, HueStartFarBelowZeroGivesValidComponentColours) {
    params.hstart = -8000;
    params.hincr = 1e300;
    build_test_knot({ring(6, 1.0), ring(6, 1.0, 5.0), ring(6, 1.0, 10.0)});
    reset_records();
    set_component_hue_colours(1);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (double v : {r.red, r.green, r.blue}) {
            EXPECT_GE(v, 0.0) << c;
            EXPECT_LE(v, 1.0) << c;
        }
    }
}

} // namespace
