// The test command's stateful experiments, called as the dispatcher calls them: interpolation
// against the straight-line formula, the cell file's strips, the trial data file's protocol, the
// icosahedron files' counts, the raw stream, fan and cone geometry, the Bezier arcs, two-bead
// segments at full arrays, the diagram file's line reader and the refusals of secure mode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "interop/test_experiments.h"
#include "model/knot_arrays.h"
#include "model/segment_component.h"
#include "model/world.h"
#include "tests/unit/knot_test_support.h"
#include "tests/scratch_folder.h"

namespace {

// Runs "test WORDS..." the way the dispatcher does (words[0] the keyword) and returns the output.
std::string experiment(const std::vector<std::string>& words) {
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& w : copy) argv.push_back(&w[0]);
    captured_output.clear();
    capture_output = 1;
    run_test_experiment(argv[0], static_cast<int>(argv.size()), argv.data());
    capture_output = 0;
    return captured_output;
}

std::vector<std::string> file_lines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

TestComponent square(double size, double dx, double dz) {
    return {{{dx, 0, dz}, {dx + size, 0, dz}, {dx + size, size, dz}, {dx, size, dz}}, true};
}

double length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Every case runs in a fresh working folder (the files are written there) with the commands in.
class TestExperiments : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            register_all_commands();
            registered = true;
        }
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        start_ = here;
        std::string tmpl_pattern = scratch_base() + "/qx-experiments-XXXXXX";
        char* tmpl = &tmpl_pattern[0];
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        saved_verbose_ = params.verbose;
        params.verbose = 0;
        saved_graphics_ = graphics_enabled;
        graphics_enabled = 0;  // the experiments as without windows
    }
    void TearDown() override {
        params.verbose = saved_verbose_;
        graphics_enabled = saved_graphics_;
        secure_mode = 0;
        ASSERT_EQ(chdir(start_.c_str()), 0);
        std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string start_, folder_;
    int saved_verbose_ = 0, saved_graphics_ = 1;
};

// The end knots are appended once per "a"/"b", so the whole protocol runs in one case.
TEST_F(TestExperiments, TweenMovesEveryBeadOnTheStraightLineBetweenTheStoredKnots) {
    build_test_knot({square(1, 0, 0)});
    EXPECT_NE(experiment({"tween", "0.5"}).find("store both end knots first"), std::string::npos);
    EXPECT_EQ(knot.bead_count, 4) << "a refused interpolation leaves the knot";

    experiment({"tween", "a"});
    build_test_knot({square(3, 6, 9)});
    experiment({"tween", "b"});
    const std::vector<Vec3> a = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<Vec3> b = {{6, 0, 9}, {9, 0, 9}, {9, 3, 9}, {6, 3, 9}};
    struct Row {
        std::vector<std::string> words;
        double t;
        const char* printed;
    } rows[] = {
        {{"tween", "1", "3"}, 1.0 / 3, "interpolating by 0.333\n"},
        {{"tween", "0.5"}, 0.5, "interpolating by 0.500\n"},
        {{"tween", "1", "3", "x"}, 1.0, "interpolating by 1.000\n"},  // not n = 3: argument 1 alone
        {{"tween", "0"}, 0.0, "interpolating by 0.000\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(experiment(row.words), row.printed);
        ASSERT_EQ(knot.bead_count, 4);
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(knot.bead_positions[i].x, a[i].x + row.t * (b[i].x - a[i].x), 1e-9) << row.printed << i;
            EXPECT_NEAR(knot.bead_positions[i].y, a[i].y + row.t * (b[i].y - a[i].y), 1e-9) << row.printed << i;
            EXPECT_NEAR(knot.bead_positions[i].z, a[i].z + row.t * (b[i].z - a[i].z), 1e-9) << row.printed << i;
        }
    }
}

// Two slices of two rings of three beads: the strips across each slice and through the slices.
TEST_F(TestExperiments, CellFileWritesVerticesComponentAndSliceStrips) {
    TestComponent r0{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true}, r1 = r0, r2 = r0, r3 = r0;
    for (auto* r : {&r1, &r2, &r3})
        for (Vec3& p : r->points) p.z += (r == &r1 ? 1 : r == &r2 ? 2 : 3);
    build_test_knot({r0, r1, r2, r3});
    EXPECT_EQ(experiment({"cell", "slab", "2"}), "components per slice is 2\nnumber of slices is 2\n");
    const std::vector<std::string> lines = file_lines("slab.eobj");
    ASSERT_EQ(lines.size(), 2u + 12 + 4 + 6 + 6);
    EXPECT_EQ(lines[0], "# cell");
    EXPECT_EQ(lines[1], "12");
    EXPECT_EQ(lines[2], "0.000000 0.000000 0.000000");
    EXPECT_EQ(lines[13], "0.000000 1.000000 3.000000");
    const std::vector<std::string> strips(lines.begin() + 14, lines.end());
    const std::vector<std::string> expected = {
        "s 0 1 2", "s 3 4 5", "s 6 7 8", "s 9 10 11",                    // one per component
        "s  0 3", "s  1 4", "s  2 5", "s  6 9", "s  7 10", "s  8 11",     // across each slice
        "s  0 6", "s  1 7", "s  2 8", "s  3 9", "s  4 10", "s  5 11"};    // through the slices
    EXPECT_EQ(strips, expected);

    // A name ending in .eobj in any case keeps it; a count that does not divide stops after the
    // component strips.
    std::string said = experiment({"cell", "odd.EOBJ", "3"});
    EXPECT_NE(said.find("number of slices is 1"), std::string::npos);
    EXPECT_NE(said.find("does not computer, panicking1"), std::string::npos);
    EXPECT_EQ(file_lines("odd.EOBJ").size(), 2u + 12 + 4);
    EXPECT_FALSE(exists("odd.EOBJ.eobj"));

    // No slice count divides by zero; components of unequal size write no strips beyond them.
    EXPECT_NE(experiment({"cell", "zero", "0"}).find("at least 1"), std::string::npos);
    EXPECT_FALSE(exists("zero.eobj"));
    build_test_knot({r0, {{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}, true}});
    EXPECT_NE(experiment({"cell", "uneven", "1"}).find("component 1 has 4 beads, component 0 has 3"),
              std::string::npos);
    EXPECT_EQ(file_lines("uneven.eobj").size(), 2u + 7 + 2);
}

TEST_F(TestExperiments, DataFileOpensOnceRunsBoundedTrialsAndCloses) {
    build_test_knot({});
    const int saved_new = params.new_;
    params.new_ = 1;  // as at start-up: each trial's unknot replaces the knot
    const double saved_radius = params.R_torus;
    params.R_torus = 10.0;  // the start-up radius: a circle of radius 0 is refused
    struct Step {
        std::vector<std::string> words;
        const char* said;
    } steps[] = {
        {{"data"}, "Nsegs = 100, Radius = 10.00, Views = 500\n\t"},
        {{"data", "run", "1"}, " *** Data file not opened.\n"},
        {{"data", "close"}, " *** no data file opened\n"},
        {{"data", "trials"}, "File `trials.csv' opened to receive data!\nNsegs = 100, Radius = 10.00, Views = 500\n\t"},
        {{"data", "other"}, " *** You must do a `test data close' first!\n"},
        {{"data", "12", "3.5", "20"}, "Nsegs = 12, Radius = 3.50, Views = 20\n\t"},
        {{"data", "r", "0"}, " *** Absurd value of 0 for number of trials.\n"},
        {{"data", "run", "10001"}, " *** Absurd value of 10001 for number of trials.\n"},
        {{"data", "run", "2"}, "Doing 2 trials with parameters Nsegs = 12, Radius = 3.50, Views = 20\n\t- 50% \t- 100% \t"},
        {{"data", "cl"}, "Data file `trials.csv' closed.\n"},
    };
    for (const Step& s : steps) EXPECT_EQ(experiment(s.words), s.said) << s.words.size() << " " << s.words.back();
    EXPECT_FALSE(exists("other.csv"));
    const std::vector<std::string> lines = file_lines("trials.csv");
    ASSERT_EQ(lines.size(), 2u);
    for (size_t k = 0; k < lines.size(); k++) {
        int number = -1, segs = 0, views = 0;
        double len = 0, acn = 0, bridges = 0, radius = 0;
        ASSERT_EQ(std::sscanf(lines[k].c_str(), "%d, %lf, %lf, %lf, %d, %lf, %d", &number, &len, &acn, &bridges, &segs,
                              &radius, &views),
                  7)
            << lines[k];
        EXPECT_EQ(number, static_cast<int>(k));
        EXPECT_EQ(segs, 12);
        EXPECT_DOUBLE_EQ(radius, 3.5);
        EXPECT_EQ(views, 20);
        EXPECT_GT(len, 0);
        // A 12-gon's diagram has at most 12 (12 - 3) / 2 = 54 crossings.
        EXPECT_GE(acn, 0);
        EXPECT_LE(acn, 54.0) << lines[k];
        EXPECT_GE(bridges, 0.0) << lines[k];
    }
    EXPECT_EQ(params.verbose, 0);
    EXPECT_EQ(knot.component_count, 1);
    experiment({"data", "100", "10", "500"});  // the defaults back for later cases
    params.new_ = saved_new;
    params.R_torus = saved_radius;
}

// 20 x 4^level triangles; each face line names its own three vertices, twice each.
TEST_F(TestExperiments, IcosahedronFilesHoldEveryTriangleOnTheUnitSphere) {
    EXPECT_EQ(experiment({"icos", "1"}), "");
    const std::vector<std::string> vertices = file_lines("vert.tmp"), faces = file_lines("face.tmp");
    ASSERT_EQ(faces.size(), 80u);
    ASSERT_EQ(vertices.size(), 240u);
    for (size_t k = 0; k < faces.size(); k++) {
        const int v = static_cast<int>(3 * k);
        char expected[80];
        std::snprintf(expected, sizeof expected, "F %d %d %d %d %d %d", v, v, v + 1, v + 1, v + 2, v + 2);
        EXPECT_EQ(faces[k], expected);
    }
    for (const std::string& line : vertices) {
        Vec3 p;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &p.x, &p.y, &p.z), 3);
        EXPECT_NEAR(length(p), 1.0, 1e-5) << line;
    }
    EXPECT_NE(experiment({"icos", "9"}).find("out of range"), std::string::npos);
    EXPECT_EQ(file_lines("face.tmp").size(), 80u) << "a refused level leaves the files";
}

TEST_F(TestExperiments, RawStreamFillsTwentyTwoBeadsInTurnAndRefusesSmallerKnots) {
    TestComponent small;
    for (int i = 0; i < 21; i++) small.points.push_back({static_cast<double>(i), 0, 0});
    small.closed = true;
    build_test_knot({small});
    EXPECT_NE(experiment({"raw", "0", "1"}).find("at least 22 beads"), std::string::npos);
    EXPECT_EQ(knot.bead_positions[0].x, 0.0);

    TestComponent chain;
    for (int i = 0; i < 23; i++) chain.points.push_back({0, 0, 0});
    chain.closed = true;
    build_test_knot({chain});
    // Find where the counter stands: write a marker into the next bead's x.
    experiment({"raw", "0", "0.75"});
    int start = -1;
    for (int b = 0; b < 22; b++)
        if (knot.bead_positions[b].x == 5.0) start = b;
    ASSERT_GE(start, 0);
    experiment({"raw", "1", "0"});
    experiment({"raw", "3", "1"});   // no such coordinate: nothing, the counter stays
    experiment({"raw", "-1", "1"});
    experiment({"raw", "2", "1"});   // completes the bead
    experiment({"raw", "0", "0.6"});  // the next bead
    const Vec3& p = knot.bead_positions[start];
    EXPECT_DOUBLE_EQ(p.x, 5.0);
    EXPECT_DOUBLE_EQ(p.y, -10.0);
    EXPECT_DOUBLE_EQ(p.z, 10.0);
    EXPECT_NEAR(knot.bead_positions[(start + 1) % 22].x, 2.0, 1e-12);
    EXPECT_EQ(knot.bead_positions[22].x, 0.0) << "bead 22 is never written";
}

TEST_F(TestExperiments, ConeSegmentsEndAtThePoleWithinTheConeAndFanSegmentsShareTheirBase) {
    // A knot with components but no fan yet: its first fan segment is still a unit segment.
    build_test_knot({square(1, 0, 0)});
    experiment({"fan", "30"});
    ASSERT_EQ(knot.component_count, 2);
    EXPECT_NEAR(length(minus(knot.bead_positions[4], knot.bead_positions[5])), 1.0, 1e-9);

    const Vec3 saved_centre = utility_sphere_centre;
    utility_sphere_centre = {1, 2, 3};
    build_test_knot({});
    for (int i = 0; i < 20; i++) experiment({"cone", "20"});
    ASSERT_EQ(knot.component_count, 20);
    const Vec3 pole{1, 2, 3 + utility_sphere_radius};
    for (int c = 0; c < 20; c++) {
        const ComponentRecord& r = knot.component_table[c];
        ASSERT_EQ(r.last_bead - r.first_bead, 1);
        EXPECT_FALSE(r.closed);
        const Vec3 tip = knot.bead_positions[r.first_bead], base = knot.bead_positions[r.last_bead];
        EXPECT_NEAR(length(minus(base, pole)), 0, 1e-12);
        const Vec3 d = minus(tip, base);
        EXPECT_NEAR(length(d), 1.0, 1e-12);
        EXPECT_LE(std::acos(d.z) * 180 / M_PI, 10.0 + 1e-9);
    }

    // The fan: a first segment from a random point of the sphere, then segments turned about the
    // first direction (perpendicular to it), all ending at the same base: moving nothing between
    // calls, the base must not move either.
    build_test_knot({});
    for (int i = 0; i < 6; i++) experiment({"fan", "40"});
    ASSERT_EQ(knot.component_count, 6);
    const Vec3 base = knot.bead_positions[1];
    EXPECT_NEAR(length(minus(base, utility_sphere_centre)), utility_sphere_radius, 1e-9);
    const Vec3 first = minus(knot.bead_positions[0], base);
    for (int c = 1; c < 6; c++) {
        const ComponentRecord& r = knot.component_table[c];
        EXPECT_NEAR(length(minus(knot.bead_positions[r.last_bead], base)), 0, 1e-12) << c;
        const Vec3 d = minus(knot.bead_positions[r.first_bead], knot.bead_positions[r.last_bead]);
        EXPECT_NEAR(length(d), 1.0, 1e-9);
        EXPECT_NEAR(d.x * first.x + d.y * first.y + d.z * first.z, 0.0, 1e-9);
    }
    utility_sphere_centre = saved_centre;
}

TEST_F(TestExperiments, SegmentComponentNeedsRoomAndNeverGrowsTheArrays) {
    build_test_knot({});
    Vec3 a{1, 2, 3}, b{4, 5, 6};
    ASSERT_EQ(add_segment_component(&a, &b), 1);
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.next_bead[0], 1);
    EXPECT_EQ(knot.prev_bead[0], 1);
    EXPECT_EQ(knot.bead_positions[1].z, 6.0);
    const int beads = knot.bead_capacity, comps = knot.component_capacity;
    knot.bead_count = beads - 1;  // one bead short of room (positions need not be meaningful)
    knot.component_table[0].last_bead = beads - 2;
    EXPECT_EQ(add_segment_component(&a, &b), 0);
    EXPECT_EQ(knot.bead_count, beads - 1);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_capacity, beads);
    EXPECT_EQ(knot.component_capacity, comps);
    build_test_knot({});
}

TEST_F(TestExperiments, BezierArcsShareTheirEndsAndRefuseEndlessFactors) {
    build_test_knot({square(1, 0, 0)});
    EXPECT_NE(experiment({"bezier", "4", "2", "1"}).find("greater than 1"), std::string::npos);
    EXPECT_NE(experiment({"bezier", "4", "2", "1.00001"}).find("too many arcs"), std::string::npos);
    EXPECT_EQ(knot.bead_count, 4) << "a refused run leaves the knot";
    // L = 20, 30, 45, 67.5 (< 80): four arcs of 67 beads, each longer than any chord of the cube
    // [-2, 2]^3, of length L in unit-sphere measure (L R in the knot).
    experiment({"bezier", "40", "2", "1.5"});
    ASSERT_EQ(knot.component_count, 4);
    ASSERT_EQ(knot.bead_count, 4 * 67);
    const double lengths[] = {20, 30, 45, 67.5};
    for (int c = 0; c < 4; c++) {
        const ComponentRecord& r = knot.component_table[c];
        EXPECT_EQ(r.last_bead - r.first_bead, 66);
        EXPECT_FALSE(r.closed);
        EXPECT_NEAR(length(minus(knot.bead_positions[r.first_bead], knot.bead_positions[0])), 0, 1e-9);
        EXPECT_NEAR(length(minus(knot.bead_positions[r.last_bead], knot.bead_positions[66])), 0, 1e-9);
        double polygon = 0;
        for (int b = r.first_bead; b < r.last_bead; b++)
            polygon += length(minus(knot.bead_positions[b + 1], knot.bead_positions[b]));
        EXPECT_NEAR(polygon, lengths[c] * utility_sphere_radius, 0.005 * lengths[c] * utility_sphere_radius) << c;
    }
}

TEST_F(TestExperiments, SeparatedLinkRecorderKeepsTheLink) {
    build_test_knot({square(1, 0, 0), square(1, 10, 0)});
    std::string said = experiment({"9.48"});
    EXPECT_NE(said.find("~record"), std::string::npos) << said;  // the user's record command is asked for
    EXPECT_EQ(knot.component_count, 2);
    EXPECT_EQ(knot.bead_count, 8);
    build_test_knot({square(4, 0, 0), square(4, 1, 0)});  // overlapping balls: nothing recorded
    EXPECT_EQ(experiment({"9.48"}).find("~record"), std::string::npos);
    EXPECT_EQ(knot.component_count, 2);
}

TEST_F(TestExperiments, DiagramLinesGiveNumbersOnlyAndNeverCommandText) {
    struct Row {
        const char* line;
        bool ok;
        int a, b;
        std::vector<int> code;
    } rows[] = {
        {"1 1 4 6 2\n", true, 1, 1, {4, 6, 2}},
        {"5 2 4 8 -10 2 6", true, 5, 2, {4, 8, -10, 2, 6}},
        {"3 7 4 6 2;system touch x", true, 3, 7, {4, 6, 2}},
        {"3 7 4,6,2 % note", true, 3, 7, {4, 6, 2}},
        {"bad line\n", false, 0, 0, {}},
        {"4 1\n", false, 0, 0, {}},
        {"4 1 9999999999", false, 0, 0, {}},
    };
    for (const Row& row : rows) {
        int a = 0, b = 0;
        std::vector<int> code;
        EXPECT_EQ(parse_diagram_test_line(row.line, &a, &b, &code), row.ok) << row.line;
        if (!row.ok) continue;
        EXPECT_EQ(a, row.a) << row.line;
        EXPECT_EQ(b, row.b) << row.line;
        EXPECT_EQ(code, row.code) << row.line;
    }
    EXPECT_EQ(experiment({"diagram", "codes.txt"}), " *** nuthin' yet\n");
}

TEST_F(TestExperiments, SecureModeRefusesEveryFileTheExperimentsWrite) {
    build_test_knot({square(1, 0, 0)});
    secure_mode = 1;
    EXPECT_NE(experiment({"cell", "c", "1"}).find("secure mode"), std::string::npos);
    EXPECT_EQ(experiment({"data", "d"}), " *** secure mode: not writing to `d.csv'\n");
    EXPECT_NE(experiment({"icos", "0"}).find("secure mode"), std::string::npos);
    secure_mode = 0;
    for (const char* name : {"c.eobj", "d.csv", "vert.tmp", "face.tmp"}) EXPECT_FALSE(exists(name)) << name;
    EXPECT_EQ(experiment({"data", "close"}), " *** no data file opened\n");
}

}  // namespace
