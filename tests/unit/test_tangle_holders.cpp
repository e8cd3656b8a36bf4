// Holder frames and template placement geometry: the frame of four ends on a square for both
// handednesses, the embedded square, the holder cube's faces, and a tangle placed in a one-holder
// template (bead mapping, scale and the placed records).
#include <gtest/gtest.h>

#include <cmath>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "knot_test_support.h"
#include "model/tangle_holders.h"
#include "output_capture.h"
#include "tangles/holder_frames.h"
#include "tangles/placed_tangles.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_copy.h"
#include "tangles/tangle_operations.h"
#include "tangles/tangle_stack.h"
#include "tangles/tangle_templates.h"

namespace {

// The tolerance is absolute, and the checks are EXPECT, so one wrong component does not hide the
// other two; the text in what tells the vectors of a test apart in the failure output.
void expect_vec(const Vec3& v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-12) << what;
    EXPECT_NEAR(v.y, y, 1e-12) << what;
    EXPECT_NEAR(v.z, z, 1e-12) << what;
}

// The knot, parameters, holder table and tangle stack are globals, so SetUp has to establish them
// for each test and TearDown has to empty the holders and the stack again.
class HolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The command table outlives a single test, so registration runs only when tholder is not
        // there yet.
        if (!command_exists("tholder")) register_all_commands();
        set_default_parameters();
        // The overrides come after the defaults are set, otherwise the reset could undo them.
        params.tgas = 0;
        params.verbose = 0;
        // One test writes tangle_holders[0] directly, so the table must have room before any
        // command runs.
        if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
        tangle_holder_count = 0;
        // Four radial arcs whose inner ends (beads 0, 2, 4, 6) sit on the square NE, NW, SW, SE
        // about (3, 4, 0), seen from +z.
        const Vec3 c{3, 4, 0};
        const double corner[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        std::vector<TestComponent> arcs;
        // Component i owns beads 2i (inner end) and 2i + 1 (outer end). For NW, k = (-1, 1) puts
        // bead 2 at (2, 5, 0) and bead 3 at (-1, 8, 0).
        for (const auto& k : corner)
            arcs.push_back({{{c.x + k[0], c.y + k[1], 0}, {c.x + 4 * k[0], c.y + 4 * k[1], 0}}, false});
        build_test_knot(arcs);
    }
    void TearDown() override {
        tangle_holder_count = 0;
        while (tangle_stack.count) pop_tangle();
        params.tgas = 1;
    }
};

TEST_F(HolderTest, SquareGivesEastNorthTowardTheViewerAndMirrorsWhenLeftHanded) {
    struct Row {
        int reverse;
        double wz; // w along z; u and v stay east and north
    } rows[] = {{0, 1.0}, {1, -1.0}};
    for (const Row& r : rows) {
        TangleHolder h{};
        // The beads run counterclockwise seen from +z; the same order serves both rows, so only
        // the reverse flag can turn w.
        h.beads[0] = 0, h.beads[1] = 2, h.beads[2] = 4, h.beads[3] = 6;
        h.reverse = r.reverse;
        ASSERT_EQ(compute_tangle_holder(h), 1);
        // The centre is the mean of the corners (4, 5), (2, 5), (2, 3) and (4, 3), and each corner
        // is sqrt(1 + 1) away from it.
        expect_vec(h.centre, 3, 4, 0, "centre");
        EXPECT_NEAR(h.radius, std::sqrt(2.0), 1e-12);
        expect_vec(h.u, 1, 0, 0, "u");
        expect_vec(h.v, 0, 1, 0, "v");
        expect_vec(h.w, 0, 0, r.wz, "w");
        // The frame is orthonormal with u x v = w for the right-handed holder, -w for the left.
        Vec3 uv;
        cross_product(&uv, &h.u, &h.v);
        EXPECT_NEAR(dot_product(&uv, &h.w), r.reverse ? -1.0 : 1.0, 1e-12);
    }
}

TEST_F(HolderTest, BeadOutsideTheKnotDropsEveryHolder) {
    // A holder is planted first, so that the count falling to 0 shows the failed call discarding
    // existing holders and not just declining the new one.
    tangle_holder_count = 1;
    tangle_holders[0] = TangleHolder{};
    TangleHolder h{};
    // The knot has beads 0 to 7, so only the last entry is out of range and the message must name
    // index 3.
    h.beads[0] = 0, h.beads[1] = 2, h.beads[2] = 4, h.beads[3] = 99;
    CaptureOutput out;
    EXPECT_EQ(compute_tangle_holder(h), 0);
    EXPECT_EQ(tangle_holder_count, 0);
    EXPECT_NE(out.take().find("bad bead number (bead [3] = 99)"), std::string::npos);
}

TEST_F(HolderTest, EmbedPutsTheEndsOnTheSquareOfTheGivenRadius) {
    ASSERT_EQ(execute_command_line("tholder 0 2 4 6"), 1);
    ASSERT_EQ(tangle_holder_count, 1);
    embed_tangle_holders(0.5);
    EXPECT_DOUBLE_EQ(tangle_holders[0].radius, 0.5);
    // A corner at distance 0.5 from the centre lies r = 0.3536 along each axis, because r² + r² =
    // 0.25.
    const double r = 0.5 * std::sqrt(0.5);
    expect_vec(knot.bead_positions[0], 3 + r, 4 + r, 0, "NE");
    expect_vec(knot.bead_positions[2], 3 - r, 4 + r, 0, "NW");
    expect_vec(knot.bead_positions[4], 3 - r, 4 - r, 0, "SW");
    expect_vec(knot.bead_positions[6], 3 + r, 4 - r, 0, "SE");
    // Bead 4 is the inner end held by holder 0; bead 5 is the outer end of the same arc and
    // belongs to no holder, which is reported as -1.
    EXPECT_EQ(holder_of_bead(4), 0);
    EXPECT_EQ(holder_of_bead(5), -1);
}

TEST_F(HolderTest, CubeFacesCarryOutwardNormals) {
    execute_command_line("tholder cube");
    ASSERT_EQ(tangle_holder_count, 6);
    // Each row is a face's outward normal, listed in the order the command creates the holders.
    // The centre is twice the normal, so the third holder sits at (0, 0, 2).
    const double faces[6][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int i = 0; i < 6; i++) {
        expect_vec(tangle_holders[i].centre, 2 * faces[i][0], 2 * faces[i][1], 2 * faces[i][2], "centre");
        expect_vec(tangle_holders[i].w, faces[i][0], faces[i][1], faces[i][2], "w");
        EXPECT_NEAR(tangle_holders[i].radius, 1.0, 1e-12);
    }
    // Every arc has one end in one holder and the other end in another.
    for (int k = 0; k < 12; k++) {
        // Six holders of four ends take 24 ends, exactly the two ends of each of the 12 arcs, so
        // no lookup may give -1.
        int a = holder_of_bead(knot.component_table[k].first_bead);
        int b = holder_of_bead(knot.component_table[k].last_bead);
        EXPECT_GE(a, 0);
        EXPECT_GE(b, 0);
        EXPECT_NE(a, b);
    }
}

TEST_F(HolderTest, OneHolderTemplatePlacesTheTangleInTheHolderFrame) {
    ASSERT_EQ(execute_command_line("tholder 0 2 4 6"), 1);
    install_tangle_template("q");
    TangleTemplate* t = find_tangle_template(0, 'q');
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->holders.size(), 1u);
    copy_tangle_parameters();
    ASSERT_EQ(tangle_calc_apply('2'), 1);
    Tangle* two = tangle_stack.top;
    // Counted before placement, to compare later with what the copy writes into the placed record.
    const int tangle_beads = tangle_bead_count(two);
    Vec3 min, max;
    centre_tangle(two, &min, &max);
    // After centring, d is the distance in the xy plane from the origin to the corner of the
    // bounding box.
    const double d = std::sqrt(max.x * max.x + max.y * max.y);
    // The holder's own radius is sqrt(2), so scaling the template by this ratio makes the holder
    // exactly d plus the margin wide.
    const double ratio = (d + 0.2 * tangle_layout.spacing + params.close) / std::sqrt(2.0);
    // A bead (x, y, z) of the centred tangle lands at scale·centre + x u + y v + z w.
    Vec3 first = two->first_bead->position;
    put_tangles_in_template(*t);
    EXPECT_NEAR(two->template_ratio, ratio, 1e-12);
    // The holder centre (3, 4, 0) is scaled but the tangle is not, and u, v, w are the coordinate
    // axes here, so the bead is merely shifted. The expected value uses the position copied before
    // placing.
    expect_vec(two->first_bead->position, ratio * 3 + first.x, ratio * 4 + first.y, first.z, "placed bead");
    ASSERT_EQ(placed_tangles.size(), 1u);
    EXPECT_NEAR(placed_tangles[0].radius, d + 0.2 * tangle_layout.spacing + params.close, 1e-12);
    // The copy counts the tangle's beads into its record; the template adds its eight.
    copy_tangles_to_arena(1);
    EXPECT_EQ(placed_tangles[0].bead_count, tangle_beads);
    EXPECT_EQ(knot.bead_count, tangle_beads + 8);
    EXPECT_EQ(tangle_holder_count, 0);
}

TEST_F(HolderTest, ReservedAndMismatchedCharactersInstallUnderT) {
    ASSERT_EQ(execute_command_line("tholder 0 2 4 6"), 1);
    // SetUp silences verbose output; this test needs it back to read the messages.
    params.verbose = 1;
    CaptureOutput out;
    install_tangle_template("e");
    EXPECT_NE(out.take().find("`e' is a reserved tangle command\n"), std::string::npos);
    install_tangle_template("a");
    EXPECT_NE(out.take().find("command `a' expects 6 tangle holders, current link has 1\n"), std::string::npos);
    // Both refused characters fall back to t, yet a single t entry may remain after the two
    // installs.
    int t_count = 0;
    for (const TangleTemplate* tt : installed_tangle_templates()) t_count += tt->character == 't';
    EXPECT_EQ(t_count, 1);
}

TEST_F(HolderTest, STemplateCheckWantsTwoHoldersAndSetsTheFirstMass) {
    CaptureOutput out;
    check_s_template(true);
    // TearDown does not remove installed templates, so an earlier test in the same process may
    // have left an s; the message is expected only when there is none.
    bool installed_before = find_tangle_template(0, 's') != nullptr;
    if (!installed_before) {
        EXPECT_NE(out.take().find("tangle template `s' not installed"), std::string::npos);
    }
    ASSERT_EQ(execute_command_line("tholder 0 2 4 6"), 1);
    install_tangle_template("s");
    // Discards the install output, so that the next search sees only what the check prints.
    out.take();
    check_s_template(true);
    EXPECT_NE(out.take().find("tangle template has wrong number (1) of tangle holders"), std::string::npos);
    // The outer ends form a second holder that shares no bead with the first. The template must
    // then be installed again, since the earlier one was made with a single holder.
    ASSERT_EQ(execute_command_line("tholder 1 3 5 7"), 1);
    ASSERT_EQ(tangle_holder_count, 2);
    install_tangle_template("s");
    TangleTemplate* t = find_tangle_template(0, 's');
    ASSERT_NE(t, nullptr);
    check_s_template(true);
    // True makes the first holder massless and false gives it mass 1 again; the second is checked
    // only after the false call.
    EXPECT_EQ(t->holders[0].mass, 0.0);
    check_s_template(false);
    EXPECT_EQ(t->holders[0].mass, 1.0);
    EXPECT_EQ(t->holders[1].mass, 1.0);
}

}  // namespace
