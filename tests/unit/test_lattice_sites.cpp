// Lattice sites and obstacles (boxes, balls, walls, inversion, dilation, the consistency check) and
// the fugacity table with the pair energy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lattice/clk_engine.h"
#include "lattice/fugacity_table.h"
#include "lattice/lattice_sites.h"
#include "lattice_support.h"

using lattice_test::build_engine;
using lattice_test::Chain;
using lattice_test::unit_square;

namespace {

// A 32-cube engine holding one knot; the lattice size is restored afterwards.
struct SmallLattice {
    ClkLattice saved = clk_lattice;
    ClkEngine* e = nullptr;
    explicit SmallLattice(const std::vector<Chain>& chains, int n = 32) {
        clk_set_lattice_dimensions(n, n, n);
        e = build_engine(chains);
    }
    ~SmallLattice() {
        clk_destroy_engine(e);
        clk_lattice = saved;
    }
    unsigned char at(int x, int y, int z) const {  // knot coordinates
        return e->occupancy[clk_site_index(IVec3{x + e->offset.x, y + e->offset.y, z + e->offset.z})];
    }
    unsigned char raw(int x, int y, int z) const { return e->occupancy[clk_site_index(IVec3{x, y, z})]; }
    void clear_all() { std::fill(e->occupancy, e->occupancy + clk_lattice.nxyz, 0); }
};

Chain rectangle(int w, int h) {
    Chain c;
    for (int x = 0; x < w; x++) c.push_back({x, 0, 0});
    for (int y = 0; y < h; y++) c.push_back({w, y, 0});
    for (int x = w; x > 0; x--) c.push_back({x, h, 0});
    for (int y = h; y > 0; y--) c.push_back({0, y, 0});
    return c;
}

}  // namespace

TEST(LatticeSites, BoxesAreClippedPerAxis) {
    SmallLattice s({unit_square()});
    s.clear_all();
    // Wholly beyond x = nx - 1: lands on that border layer only.
    clk_fill_box(s.e, IVec3{1000 - s.e->offset.x, 0, 0}, IVec3{2000 - s.e->offset.x, 0, 0});
    EXPECT_EQ(s.raw(31, s.e->offset.y, s.e->offset.z), 1);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 1);
    s.clear_all();
    // Partly outside on every axis: filled to the border.
    clk_fill_box(s.e, IVec3{-1000, -1000, -1000}, IVec3{1000, 1000, 1000});
    EXPECT_EQ(clk_count_occupied_sites(s.e), 32 * 32 * 32);
    // lo beyond hi inside the lattice sets nothing.
    s.clear_all();
    clk_fill_box(s.e, IVec3{3, 0, 0}, IVec3{1, 0, 0});
    EXPECT_EQ(clk_count_occupied_sites(s.e), 0);
    clk_fill_box(s.e, IVec3{-2, -2, -2}, IVec3{2, 2, 2});
    clk_clear_box(s.e, IVec3{-1, -1, -1}, IVec3{1, 1, 1});
    EXPECT_EQ(clk_count_occupied_sites(s.e), 125 - 27);
}

TEST(LatticeSites, InvertTwiceAndDilateOneSite) {
    SmallLattice s({unit_square()});
    s.clear_all();
    s.e->occupancy[clk_site_index(IVec3{5, 6, 7})] = 1;
    s.e->occupancy[clk_site_index(IVec3{0, 0, 0})] = 1;  // a border site: does not grow
    std::vector<unsigned char> before(s.e->occupancy, s.e->occupancy + clk_lattice.nxyz);
    clk_invert_sites(s.e);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 32 * 32 * 32 - 2);
    clk_invert_sites(s.e);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), s.e->occupancy));
    clk_dilate_sites(s.e);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 7 + 1);
    const int nb[6][3] = {{5, 7, 7}, {6, 6, 7}, {4, 6, 7}, {5, 5, 7}, {5, 6, 8}, {5, 6, 6}};
    for (auto& p : nb) EXPECT_EQ(s.raw(p[0], p[1], p[2]), 1);
    // Only sites holding 1 grow, and only into 0: a site holding 3 neither grows nor is taken.
    s.clear_all();
    s.e->occupancy[clk_site_index(IVec3{5, 6, 7})] = 3;
    s.e->occupancy[clk_site_index(IVec3{7, 6, 7})] = 1;
    clk_dilate_sites(s.e);
    EXPECT_EQ(s.raw(5, 6, 7), 3);
    EXPECT_EQ(s.raw(4, 6, 7), 0);
    EXPECT_EQ(s.raw(6, 6, 7), 1);
}

TEST(LatticeSites, BallsAreStrictlyInsideAndOffTheBorder) {
    SmallLattice s({unit_square()});
    s.clear_all();
    char text[160];
    fill_lattice_sphere(s.e, 1, text, 1.0, 0, 0, 0);
    EXPECT_STREQ(text, "filling lattice with sphere of radius 1.00 centered at (0.00, 0.00, 0.00)\n");
    EXPECT_EQ(clk_count_occupied_sites(s.e), 1);  // distance 1 is not strictly inside
    fill_lattice_sphere(s.e, 1, nullptr, 1.5, 0, 0, 0);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 1 + 6 + 12);
    fill_lattice_sphere(s.e, 0, text, 100, 0, 0, 0);
    EXPECT_STREQ(text, "clearing lattice with sphere of radius 100.00 centered at (0.00, 0.00, 0.00)\n");
    EXPECT_EQ(clk_count_occupied_sites(s.e), 0);
    fill_lattice_sphere(s.e, 1, nullptr, 1000, 0, 0, 0);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 30 * 30 * 30);  // the boundary layer stays free
}

TEST(LatticeSites, MovingWallsAndTheirCodes) {
    SmallLattice s({rectangle(3, 2)});
    IVec3 lo, hi;
    clk_bounding_box(&lo, &hi, s.e);
    ClkWallRecord walls;
    for (int& p : walls.plane) p = 1123123;
    int moved = 0;
    struct Case { const char* word; int result; };
    for (Case c : {Case{"x", 0}, Case{"*x", 0}, Case{"+Q", 0}, Case{"+w", 0}, Case{"", 0}})
        EXPECT_EQ(clk_move_wall(s.e, c.word, 0, &walls, &moved), c.result) << c.word;
    EXPECT_EQ(moved, 0);
    int before = clk_count_occupied_sites(s.e);
    ASSERT_EQ(clk_move_wall(s.e, "+x", 0, &walls, &moved), 1);
    EXPECT_EQ(moved, 4);
    EXPECT_EQ(walls.plane[3], hi.x + 1);
    EXPECT_EQ(s.at(hi.x + 1, 0, 0), 1);
    EXPECT_EQ(s.at(hi.x + 1, 14, -14), 1);   // the plane spans 2 - n/2 .. n/2 - 2
    EXPECT_EQ(s.at(hi.x + 1, 15, 0), 0);
    EXPECT_EQ(clk_count_occupied_sites(s.e), before + 29 * 29);
    moved = 0;
    EXPECT_EQ(clk_move_wall(s.e, "+x", 0, &walls, &moved), 1);
    EXPECT_EQ(moved, 0);  // the knot has not moved
    EXPECT_EQ(clk_move_wall(s.e, "-z", 0, &walls, &moved), 1);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(walls.plane[2], lo.z - 1);
    // A limit beyond the plane keeps the wall away; upper-case puts the plane on the extreme itself.
    moved = 0;
    int n = clk_count_occupied_sites(s.e);
    EXPECT_EQ(clk_move_wall(s.e, "-y", 100, &walls, &moved), 1);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(clk_count_occupied_sites(s.e), n);
    EXPECT_EQ(clk_move_wall(s.e, "+Y", 0, &walls, &moved), 1);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(s.at(-10, hi.y, 3), 1);
}

TEST(LatticeSites, KnotSitesFlipSitesAndTheConsistencyCheck) {
    SmallLattice s({unit_square()});
    EXPECT_EQ(clk_count_knot_sites(s.e, 1), 4);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(clk_check_lattice(s.e), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("found 4 OCCUPIED, 0 EMPTY"), std::string::npos);
    EXPECT_NE(out.find("lattice checks out!\n"), std::string::npos);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 0);  // left cleared for the caller
    clk_mark_knot_sites(s.e);
    // An obstacle makes the check fail at it, and the knot's sites are marked again.
    clk_fill_box(s.e, IVec3{5, 5, 5}, IVec3{5, 5, 5});
    testing::internal::CaptureStdout();
    EXPECT_EQ(clk_check_lattice(s.e), 0);
    out = testing::internal::GetCapturedStdout();
    char expect[120];
    std::snprintf(expect, sizeof expect, "lattice location %d %d %d is not EMPTY as it should be!",
                  5 + s.e->offset.x, 5 + s.e->offset.y, 5 + s.e->offset.z);
    EXPECT_NE(out.find(expect), std::string::npos) << out;
    EXPECT_EQ(clk_count_knot_sites(s.e, 1), 4);
    // A knot site left empty fails the check, though the lattice is empty afterwards, and the
    // knot's sites are marked again.
    clk_clear_box(s.e, IVec3{5, 5, 5}, IVec3{5, 5, 5});
    s.e->occupancy[clk_site_index(s.e->first_component->first->start)] = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(clk_check_lattice(s.e), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("is not OCCUPIED!"), std::string::npos);
    EXPECT_NE(out.find("found 3 OCCUPIED, 1 EMPTY"), std::string::npos);
    EXPECT_EQ(out.find("checks out"), std::string::npos) << out;
    EXPECT_EQ(clk_count_knot_sites(s.e, 1), 4);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 4);
    // Every edge of a square turns a corner: the four flip sites are the knot's own sites.
    s.clear_all();
    clk_set_flip_sites(s.e, 1);
    EXPECT_EQ(clk_count_occupied_sites(s.e), 4);
    EXPECT_EQ(clk_count_knot_sites(s.e, 1), 4);
    clk_set_knot_sites(s.e, 3);
    EXPECT_EQ(clk_count_knot_sites(s.e, 3), 4);
}

TEST(LatticeSites, SiteVisitorWalksTheDisplayBox) {
    SmallLattice s({unit_square()});
    ClkSiteDisplay saved = clk_site_display;
    clk_site_display.box_lo = IVec3{-1, -1, 0};
    clk_site_display.box_hi = IVec3{2, 2, 0};
    std::vector<IVec3> seen;
    auto emit = [](const IVec3& p, void* ctx) { static_cast<std::vector<IVec3>*>(ctx)->push_back(p); };
    EXPECT_EQ(clk_visit_sites_in_state(s.e, 1, emit, &seen), 1);
    EXPECT_EQ(seen.size(), 4u);
    seen.clear();
    EXPECT_EQ(clk_visit_sites_in_state(s.e, 0, emit, &seen), 1);
    EXPECT_EQ(seen.size(), 12u);
    clk_site_display.box_hi = IVec3{100, 2, 0};  // a corner outside the lattice: nothing is drawn
    seen.clear();
    EXPECT_EQ(clk_visit_sites_in_state(s.e, 0, emit, &seen), 0);
    EXPECT_TRUE(seen.empty());
    clk_site_display = saved;
}

TEST(FugacityTable, LookupKnownLengthsAndTheTrailingS) {
    struct Case { int length; const char* name; int found; double z; };
    const Case cases[] = {
        {100, "3_1s", 1, 0.20799753418}, {100, "3_1", 1, 0.20799753418}, {101, "3_1", 0, 0},
        {100, "10_1", 0, 0},             {56, "9_1", 0, 108.0},          {300, "5_1", 1, 0.211782493672},
        {150, "9_1", 1, 0.200063769531}, {56, "8c_5", 1, 0.0691484375},  {200, "6c_1", 1, 0.208560671997},
        {300, "8_21", 0, 108.0},         {100, "0_1", 0, 108.0},         {100, "3_1sss", 0, 0},
    };
    for (const Case& c : cases) {
        double z = 0;
        EXPECT_EQ(clk_lookup_z(c.length, c.name, &z), c.found) << c.length << " " << c.name;
        if (c.z != 0) {
            EXPECT_DOUBLE_EQ(z, c.z) << c.length << " " << c.name;
        }
    }
    EXPECT_EQ(clk_known_z_lengths("0_1"), "");
    EXPECT_EQ(clk_known_z_lengths("9_1"), "100 150 ");
    EXPECT_EQ(clk_known_z_lengths("3_1s"), "56 100 150 200 300 ");
    EXPECT_EQ(clk_known_z_lengths("nonsense"), "");
}

// The unit square's two diagonals at taxicab distance 2 give A e^(-2 kappa); the 1 x 3 rectangle's
// ring adds the contacts across its short side at distance 1.
TEST(FugacityTable, PairEnergyOfTheFirstComponent) {
    ClkPairEnergyParameters saved = clk_pair_energy;
    {
        SmallLattice s({unit_square()});
        EXPECT_NEAR(clk_pair_energy_of_first_component(s.e), 0.01 * std::exp(-0.64), 1e-12);
        EXPECT_EQ(clk_pair_energy_report(s.e), "A = 0.010000, kappa = 0.320000, nu = -0.260000, E = 0.005273\n");
        EXPECT_EQ(clk_pair_energy_report(nullptr), "");
    }
    {
        SmallLattice s({rectangle(3, 1)});
        // Brute force over the vertex ring: every non-neighbour pair by its taxicab distance.
        std::vector<IVec3> p = lattice_test::component_points(s.e->first_component);
        ASSERT_EQ(p.size(), 8u);
        double expect = 0;
        int contacts = 0;
        for (size_t i = 0; i < p.size(); i++)
            for (size_t j = i + 2; j < p.size(); j++) {
                if (i == 0 && j == p.size() - 1) continue;
                int d = std::abs(p[i].x - p[j].x) + std::abs(p[i].y - p[j].y) + std::abs(p[i].z - p[j].z);
                expect += 0.01 * std::exp(-0.32 * d) / d + (d == 1 ? -0.26 : 0);
                contacts += d == 1;
            }
        EXPECT_EQ(contacts, 2);
        EXPECT_NEAR(clk_pair_energy_of_first_component(s.e), expect, 1e-12);
        clk_set_pair_energy_a(0);
        clk_set_pair_energy_nu(-1);
        EXPECT_NEAR(clk_pair_energy_of_first_component(s.e), -2.0, 1e-12);
        clk_set_pair_energy_kappa(0.5);
        EXPECT_EQ(print_scaling_parameters(), "A = 0.000000, kappa = 0.500000, nu = -1.000000");
    }
    clk_pair_energy = saved;
}
