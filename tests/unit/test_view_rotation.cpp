// View rotation by command, without windows: equivalent command sequences compared through what
// viewmatrix prints, the orientations by axis letters, turning a direction to the viewer, the
// printed form replayed, and baking the rotation into the beads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "knot_fixture.h"
#include "output_capture.h"
#include "model/view_matrix.h"
#include "ui/camera/view_rotation.h"

namespace {

std::string run(const std::string& line);

class ViewRotation : public ::testing::Test {
  protected:
    // The deprecation notice comes on the first use of `rotate preset' in the run only: that use
    // is made here, before any test of the suite, whatever order the tests run in.
    static std::string first_preset_use;
    static void SetUpTestSuite() {
        if (!command_exists("viewmatrix")) register_all_commands();
        const int graphics = graphics_enabled;
        graphics_enabled = 0;
        first_preset_use = run("rotate preset 3");
        set_view_matrix(&kIdentityMatrix4);
        graphics_enabled = graphics;
    }
    int saved_graphics = 0;
    void SetUp() override {
        if (!command_exists("viewmatrix")) register_all_commands();
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        set_default_parameters();
        set_view_matrix(&kIdentityMatrix4);
    }
    void TearDown() override {
        set_view_matrix(&kIdentityMatrix4);
        graphics_enabled = saved_graphics;
    }
};

std::string ViewRotation::first_preset_use;

std::string run(const std::string& line) { return relax_test::run_and_capture(line); }

// The nine numbers of the three "% r0 r1 r2" rows viewmatrix prints.
std::vector<double> printed_rotation() {
    std::istringstream in(run("viewmatrix"));
    std::vector<double> values;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '%') continue;
        double a, b, c;
        if (std::sscanf(line.c_str(), "%% %lf %lf %lf", &a, &b, &c) == 3) values.insert(values.end(), {a, b, c});
    }
    return values;
}

std::vector<double> rotation_after(const std::vector<std::string>& lines) {
    run("rotate norotate");
    for (const std::string& l : lines) run(l);
    return printed_rotation();
}

void expect_same(const std::vector<double>& a, const std::vector<double>& b, const std::string& what) {
    ASSERT_EQ(a.size(), 9u) << what;
    ASSERT_EQ(b.size(), 9u) << what;
    for (int i = 0; i < 9; i++) EXPECT_NEAR(a[i], b[i], 2e-6) << what << " element " << i;
}

TEST_F(ViewRotation, PresetNoticeComesOnlyOnce) {
    // The first use in the run (before this suite's tests) showed the notice; later uses never do.
    const std::string& first = first_preset_use;
    std::string second = run("rotate preset 3");
    EXPECT_EQ(first.find("the `preset' option is deprecated, instead type something like:\nrotate "), 0u);
    EXPECT_NE(first.find("rotate xZ       <--- what you just selected\n"), std::string::npos);
    EXPECT_EQ(second, "");
    expect_same(printed_rotation(), rotation_after({"rotate xZ"}), "preset 3");
}

TEST_F(ViewRotation, EquivalentCommandsGiveTheSameRotation) {
    struct Row {
        std::vector<std::string> left, right;
    } rows[] = {
        {{"rotate y 90", "rotate y 90"}, {"rotate y 180"}},
        {{"rotate x 1/4"}, {"rotate x 90"}},
        {{"rotate z -1/8"}, {"rotate z -45"}},
        {{"rotate incr 90 0 0 1 2"}, {"rotate z 45"}},
        {{"rotate 30 40 50"}, {"rotate z 30", "rotate y 40", "rotate x 50"}},
        {{"rotate xy"}, {"rotate norotate"}},
        {{"rotate preset 0"}, {"rotate xy"}},
        {{"rotate preset 5"}, {"rotate yz"}},
        {{"rotate dir 0 0 1"}, {"rotate identity"}},
        {{"rotate dir 1 0 0"}, {"rotate y -90"}},
        {{"rotate dir 0 1 0"}, {"rotate i 90"}},
        {{"rotate x 30", "untran"}, {"rotate home"}},
        // About the screen's axis on an unturned view is the same as about the model's.
        {{"rotate k 20"}, {"rotate z 20"}},
        // Screen axes compose on the left: i then j is y then x about the model.
        {{"rotate i 90", "rotate j 90"}, {"rotate y 90", "rotate x 90"}},
        {{"rotate z 15", "rotate y -35", "rotate x 70", "viewmatrix test"}, {"rotate z 15", "rotate y -35", "rotate x 70"}},
    };
    for (const Row& r : rows) {
        std::string what = r.left[0] + " vs " + r.right[0];
        expect_same(rotation_after(r.left), rotation_after(r.right), what);
    }
}

TEST_F(ViewRotation, OrientationsNamedByAxisLetters) {
    // xZ: the model's x axis to the right, its negative z axis up.
    std::vector<double> m = rotation_after({"rotate xZ"});
    expect_same(m, {1, 0, 0, 0, 0, -1, 0, 1, 0}, "xZ");
    m = rotation_after({"rotate YX"});
    expect_same(m, {0, -1, 0, -1, 0, 0, 0, 0, -1}, "YX");
    struct Row {
        const char* line;
        const char* out;
    } rows[] = {
        {"rotate xx", " *** axes must be perpendicular (x and x are parallel)\n"},
        {"rotate yY", " *** axes must be perpendicular (y and Y are parallel)\n"},
        {"rotate x", " *** unknown option: x\n"},
        {"rotate qq",
         " *** bad parameter qq, must be of form RU\n     where R and U are one of x y z X Y Z\n     R and U are right "
         "and up pointing axes, respectively\n     use upper case for negative axis\n"},
        {"rotate preset 24", " *** bad value of 24 for preset index (should be from 0 to 23)\n"},
        {"rotate preset", "usage: rotate preset N   (where 0 <= N <= 23)\n"},
        {"rotate x 1/0", " *** bad fraction: 1/0\n *** denominator of 0 in `1/0'\n"},  // the word's value, then the turn
        {"rotate x 1/a", " *** badly formed fraction `1/a'\n"},
        {"rotate incr 1 2 3 4 0", " *** illegal value of 0\n"},
        {"rotate dir 0 0 0 y", " *** null vector specified for view direction!\n"},
        {"rotate dir 1 0 0 w", " *** unknown axis `w', use one of `x', `y' or 'z'\n"},
        {"viewmatrix 1 2 3", " *** wrong number of arguments\n"},
    };
    run("rotate y 10");
    std::vector<double> before = printed_rotation();
    for (const Row& r : rows) {
        EXPECT_EQ(run(r.line), r.out) << r.line;
        expect_same(printed_rotation(), before, r.line);
    }
}

TEST_F(ViewRotation, ThePrintedMatrixReplaysTheOrientation) {
    run("rotate z 17");
    run("rotate i 41");
    run("rotate y -63");
    std::vector<double> before = printed_rotation();
    std::string printed = run("viewmatrix");
    run("rotate norotate");
    std::istringstream in(printed);
    std::string line;
    while (std::getline(in, line)) run(line);  // the % rows are comments
    expect_same(printed_rotation(), before, "replayed viewmatrix");
    // The Euler form replays too.
    std::string euler = run("viewmatrix euler");
    EXPECT_EQ(euler.find("rotate norotate\nrotate z "), 0u);
    run("rotate x 5");
    std::istringstream lines(euler);
    while (std::getline(lines, line)) run(line);
    expect_same(printed_rotation(), before, "replayed euler angles");
    std::string angles = run("rotate euler");
    double z, y, x;
    ASSERT_EQ(std::sscanf(angles.c_str(), "%lf %lf %lf", &z, &y, &x), 3);
    run("rotate " + std::to_string(z) + " " + std::to_string(y) + " " + std::to_string(x));
    expect_same(printed_rotation(), before, "rotate A B C from rotate euler");
}

TEST_F(ViewRotation, SettingRowsFromRightAndUp) {
    run("viewmatrix 0 0 1 0 1 0");
    expect_same(printed_rotation(), {0, 0, 1, 0, 1, 0, -1, 0, 0}, "rows");
    EXPECT_EQ(run("viewmatrix"),
              "% 0.000000 0.000000 1.000000\n% 0.000000 1.000000 0.000000\n% -1.000000 0.000000 0.000000\n"
              "viewmatrix 0.000000 0.000000 1.000000 0.000000 1.000000 0.000000\n\n");
}

TEST_F(ViewRotation, FixBakesTheRotationIntoTheBeads) {
    relax_test::build_test_knot({relax_test::chain({{1, 2, 3}, {-1, 0.5, 2}, {0, -3, 1}}, true)});
    std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + 3);
    run("rotate z 30");
    run("rotate x 50");
    Matrix4 view = view_matrix;
    run("rotate fix");
    expect_same(printed_rotation(), {1, 0, 0, 0, 1, 0, 0, 0, 1}, "after fix");
    // What the view showed of the old beads is what the identity shows of the new ones.
    for (int b = 0; b < 3; b++) {
        Vec3 shown;
        transform_point(&shown, &view, &before[b]);
        EXPECT_NEAR(knot.bead_positions[b].x, shown.x, 1e-12);
        EXPECT_NEAR(knot.bead_positions[b].y, shown.y, 1e-12);
        EXPECT_NEAR(knot.bead_positions[b].z, shown.z, 1e-12);
    }
}

TEST_F(ViewRotation, TurnFractions) {
    struct Row {
        const char* word;
        int ok;
        double degrees;
    } rows[] = {{"1/4", 1, 90}, {"-3/8", 1, -135}, {"5/1", 1, 1800}, {"1/0", 0, 0}, {"1/", 0, 0}, {"a/b", 0, 0},
                {"1/2x", 0, 0}};
    CaptureOutput out;
    for (const Row& r : rows) {
        double d = 0;
        EXPECT_EQ(turnsToDegrees(r.word, &d), r.ok) << r.word;
        if (r.ok) {
            EXPECT_DOUBLE_EQ(d, r.degrees) << r.word;
        }
    }
}

}  // namespace
