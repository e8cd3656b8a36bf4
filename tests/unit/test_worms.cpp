// Worms: embedding checked against rotations composed independently, worms made from a closed knot,
// the `worm` command's messages and the WORM section's bytes and refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "dna/worms.h"
#include "io/byte_order.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"

namespace {
using M3 = std::array<std::array<double, 3>, 3>;

// Row-by-column product a b; c{} starts at zero because the loops add into it.
M3 multiply(const M3& a, const M3& b) {
    M3 c{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++) c[i][j] += a[i][k] * b[k][j];
    return c;
}
// Right-handed turn by a radians about axis 0, 1 or 2. Taking i and j as the next two axes in
// cyclic order gives the minus sign its right place for each axis: axis 1 has i = 2, j = 0, so
// r[2][0] = -s.
M3 rotation(int axis, double a) {
    const double c = std::cos(a), s = std::sin(a);
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    M3 r{};
    r[axis][axis] = 1;
    r[i][i] = c;
    r[j][j] = c;
    r[i][j] = -s;
    r[j][i] = s;
    return r;
}

// The joints of a worm by F = (Rx Ry Rz)^T F, rows of F the frame, each joint one length along w.
std::vector<Vec3> independent_joints(const Worm& worm) {
    // The frame starts as the coordinate axes, so w, its row 2, is z until a segment turns it.
    M3 f = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::vector<Vec3> out{worm.start};
    for (const WormSegment& s : worm.segments) {
        // The segment's turn is applied before its step, so its own angles already bend the edge
        // it adds. With theta = 90 degrees alone, row 2 of the transpose is (0, -1, 0) and the
        // first joint lies at start - length along y.
        M3 r = multiply(multiply(rotation(0, s.theta), rotation(1, s.phi)), rotation(2, s.tau));
        M3 t{};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) t[i][j] = r[j][i];
        f = multiply(t, f);
        const Vec3& p = out.back();
        // p refers into out; the new joint is computed in full before push_back can move the
        // storage.
        out.push_back({p.x + s.length * f[2][0], p.y + s.length * f[2][1], p.z + s.length * f[2][2]});
    }
    return out;
}

// Runs one command line and returns just that line's output, since the buffer is cleared first.
// Registration happens on the first call that finds no `worm` command.
std::string run(const char* line) {
    if (!command_exists("worm")) register_all_commands();
    captured_output.clear();
    capture_output = 1;
    execute_command_line(line);
    capture_output = 0;
    return captured_output;
}

// Empties the knot and the worm list and restores the default parameters, because values set by
// lines such as `worm theta 40 25` would otherwise carry over into the next test.
void fresh() {
    build_test_knot({});
    free_worms();
    worm_parameters = WormParameters();
}

// Each test leaves no worm behind: a later knot file would carry it as a WORM section.
class Worms : public ::testing::Test {
protected:
    void TearDown() override { free_worms(); }
};
using WormSection = Worms;

// The tolerance applies to each coordinate, not to the distance.
void expect_near(const Vec3& a, const Vec3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST_F(Worms, DefaultWormIsTwentyUnitSegmentsInOneOpenComponent) {
    fresh();
    run("worm");
    ASSERT_EQ(worm_list.size(), 1u);
    EXPECT_EQ(worms_present, 1);
    EXPECT_EQ(knot.bead_count, 21);
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.component_table[0].closed, 0);
    std::vector<Vec3> want = independent_joints(*worm_list[0]);
    // 20 segments have 21 joints, the start included, and each joint is one bead.
    for (int b = 0; b < 21; b++) expect_near(knot.bead_positions[b], want[static_cast<size_t>(b)]);
    expect_near(knot.bead_positions[0], {0, 0, 0});
    EXPECT_EQ(find_worm_segment(7), &worm_list[0]->segments[7]);
}

// The angles and lengths vary, so the expected joints are computed from the values stored in each
// worm's segments, not from fixed numbers.
TEST_F(Worms, RandomAnglesMatchTheIndependentEmbeddingAndTwoWormsFollowEachOther) {
    fresh();
    run("worm theta 40 25");
    run("worm phi -10 60");
    run("worm tau 5 90");
    run("worm edge 1.5 0.3");
    run("worm number 12 4");
    run("worm 1 2 3");
    run("worm -4 0 2.5");
    ASSERT_EQ(worm_list.size(), 2u);
    ASSERT_EQ(knot.component_count, 2);
    for (int w = 0; w < 2; w++) {
        const ComponentRecord& c = knot.component_table[w];
        std::vector<Vec3> want = independent_joints(*worm_list[static_cast<size_t>(w)]);
        // last_bead is inclusive, hence the + 1; n segments must give n + 1 beads.
        ASSERT_EQ(static_cast<size_t>(c.last_bead - c.first_bead + 1), want.size());
        for (int b = c.first_bead; b <= c.last_bead; b++)
            expect_near(knot.bead_positions[b], want[static_cast<size_t>(b - c.first_bead)], 1e-8);
    }
    expect_near(knot.bead_positions[knot.component_table[1].first_bead], {-4, 0, 2.5});

    // Made again from their own knot, the worms' angles rebuild the same joints.
    std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
    run("worm current");
    ASSERT_EQ(static_cast<size_t>(knot.bead_count), before.size());
    for (int b = 0; b < knot.bead_count; b++) expect_near(knot.bead_positions[b], before[static_cast<size_t>(b)], 1e-8);
}

TEST_F(Worms, SetAllStraightensTheWormAlongZ) {
    fresh();
    run("worm");
    run("worm set all 0 0 0");
    ASSERT_EQ(knot.bead_count, 21);
    // With all angles zero the frame never turns, so bead b sits b unit lengths up the z axis.
    for (int b = 0; b < 21; b++) expect_near(knot.bead_positions[b], {0, 0, static_cast<double>(b)});
    EXPECT_EQ(run("worm set 3"), "worm segment #3: theta = 0.000000, phi = 0.000000, tau = 0.000000\n");
    run("worm set 3 5 90 0 0");  // segments 3, 4 and 5 turn by 90 degrees about x each
    // The command takes degrees, the segment stores radians. The range 3 to 5 includes its end,
    // and segment 6 stays at 0.
    EXPECT_NEAR(worm_list[0]->segments[5].theta, M_PI / 2, 1e-12);
    EXPECT_EQ(worm_list[0]->segments[6].theta, 0.0);
    EXPECT_NE(run("worm set 99").find("No worm segment with ID `99'."), std::string::npos);
}

// The closed pentagon's 5 edges become 5 segments with 6 joints, the last repeating the first
// bead. The open chain of 3 beads becomes 2 segments with 3 joints, so its beads are 6 to 8 of 9.
TEST_F(Worms, WormsFromAClosedKnotEndOnTheirFirstBead) {
    fresh();
    const std::vector<Vec3> pentagon = {{2, 0, 0}, {0.6, 1.9, 0.3}, {-1.6, 1.2, -0.2}, {-1.6, -1.2, 0.5}, {0.6, -1.9, 0}};
    build_test_knot({{pentagon, true}, {{{5, 5, 5}, {6, 5, 5}, {6, 7, 5}}, false}});
    run("worm current");
    ASSERT_EQ(worm_list.size(), 2u);
    EXPECT_EQ(worm_list[0]->segments.size(), 5u);
    EXPECT_EQ(worm_list[1]->segments.size(), 2u);
    ASSERT_EQ(knot.component_count, 2);
    ASSERT_EQ(knot.bead_count, 6 + 3);
    for (int b = 0; b < 5; b++) expect_near(knot.bead_positions[b], pentagon[static_cast<size_t>(b)], 1e-9);
    expect_near(knot.bead_positions[5], pentagon[0], 1e-9);
    expect_near(knot.bead_positions[8], {6, 7, 5}, 1e-9);
}

TEST_F(Worms, CommandMessagesAndParameters) {
    fresh();
    EXPECT_NE(run("worm 1 2").find("Inappropriate use of `worm' command!"), std::string::npos);
    EXPECT_TRUE(worm_list.empty());
    EXPECT_EQ(run("worm theta"),
              "number: (20.0, 0.0), edge: (1.000, 0.000),\ntheta: (0.0, 0.0), phi (30.0, 0.0), tau (30.0, 0.0)\n");
    // A number below one still yields a worm, of a single segment.
    run("worm number -3 0");
    run("worm");
    EXPECT_EQ(worm_list[0]->segments.size(), 1u);
    build_test_knot({});
    EXPECT_NE(run("worm current").find("No current knot or link."), std::string::npos);
    run("worm squish");
    EXPECT_TRUE(worm_list.empty());
    EXPECT_EQ(worms_present, 0);
}

TEST_F(WormSection, TwentySegmentsAreWrittenAndReadBackByteForByte) {
    fresh();
    run("worm");
    std::string bytes = capture_stream([](FILE* f) { write_worm_sections(f); });
    // Tag and length word take 8 bytes. The other 336 are the version (4), 12 more bytes and 20
    // segments of 16.
    ASSERT_EQ(bytes.size(), 8u + 336u);
    EXPECT_EQ(bytes.substr(0, 4), "WORM");
    // The reader starts at the length word, so the tag is cut off for it. Offset 28 passes tag,
    // length, version, 12 bytes and the first word of segment 0. The default theta is 0, so the 30
    // degrees found there belong to phi or tau.
    const std::string section = bytes.substr(4), angle = bytes.substr(8 + 4 + 12 + 4);
    uint32_t length = 0;
    FILE* f = stream_over(section);
    ASSERT_TRUE(read_be_u32(&length, f));
    std::fclose(f);
    // The length word counts 4 + 20 x 16 = 324, which is 12 less than the bytes that follow it.
    EXPECT_EQ(length, 324u);
    // The segment angles are big-endian floats of 30 degrees in radians.
    float theta = 0;
    f = stream_over(angle);
    ASSERT_TRUE(read_be_f32(&theta, f));
    std::fclose(f);
    EXPECT_FLOAT_EQ(theta, static_cast<float>(M_PI / 6));

    // The written worm must go first, or the list would hold two after the read.
    free_worms();
    f = stream_over(section);
    EXPECT_EQ(read_worm_section(f), 1);
    std::fclose(f);
    ASSERT_EQ(worm_list.size(), 1u);
    EXPECT_EQ(worm_list[0]->segments.size(), 20u);
    // Reading does not restore identifiers: the last segment comes back with 0.
    EXPECT_EQ(worm_list[0]->segments[19].identifier, 0);
    EXPECT_EQ(capture_stream([](FILE* out) { write_worm_sections(out); }), bytes);
}

TEST_F(WormSection, MalformedSectionsAreRefusedWithoutAWorm) {
    // A length needs at least 4 + 16 = 20 to hold a segment, so 19 is the largest refused for that
    // reason. 0xfffffff4 less 4 is an exact multiple of 16, so the length looks well formed and
    // the end of the file is what gives it away. Length 36 is 4 + 2 x 16.
    struct Case {
        uint32_t length, version;
        size_t payload;  // bytes after the version word
        const char* message;
    } cases[] = {
        {4, 0, 12, "holds no segment"},
        {19, 0, 12, "holds no segment"},
        {324, 1, 336, "Illegal version code found."},
        {0xfffffff4u, 0, 28, "runs past the end of the file"},
        {36, 0, 40, nullptr},  // one segment short of the two announced: a failed read
    };
    for (const Case& c : cases) {
        fresh();
        // The stream begins at the length word, as the reader expects; the 8 bytes are length and
        // version, and the payload stays zero.
        std::string bytes(8 + c.payload, '\0');
        unsigned char* p = reinterpret_cast<unsigned char*>(&bytes[0]);
        encode_be_u32(p, c.length);
        encode_be_u32(p + 4, c.version);
        FILE* f = stream_over(bytes);
        captured_output.clear();
        capture_output = 1;
        EXPECT_EQ(read_worm_section(f), 0) << c.length;
        capture_output = 0;
        std::fclose(f);
        // A null message marks the case where the return value alone is checked.
        if (c.message) {
            EXPECT_NE(captured_output.find(c.message), std::string::npos) << captured_output;
            EXPECT_TRUE(worm_list.empty());
        }
    }
}
