// The DNA looping model against its geometry: Bezier arcs of a given polygon length, the edge-count
// rule, loops that stay outside the sphere, the bounded draw of the second site, the linking ACN of
// far-apart loops, and the DNAL section's bytes read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/interrupt_check.h"
#include "core/parameters.h"
#include "core/random.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/world.h"
#include "ui/windows/ui_services.h"
#include "tests/scratch_folder.h"

// The ldna command's workers (the display and panel pages call them).
void dna_figure_vectors(int nc, int nf, double hc, double hf);
void dna_browse_step(int delta);
void dna_browse_load();

namespace {
class DnaLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_params = dna_params;
        saved_radius = utility_sphere_radius;
        saved_centre = utility_sphere_centre;
        utility_sphere_radius = 6.0;
        utility_sphere_centre = Vec3{0, 0, 0};
        knot.bead_count = 0;
        knot.component_count = 0;
        if (knot.bead_capacity < 1000) { ASSERT_TRUE(allocate_beads(1000, 1)); }
        if (knot.component_capacity < 20) { ASSERT_TRUE(allocate_components(20, 1)); }
        ASSERT_TRUE(dna_reserve_loop_room());
    }
    void TearDown() override {
        dna_params = saved_params;
        utility_sphere_radius = saved_radius;
        utility_sphere_centre = saved_centre;
        clear_dna_loop_state();
        knot.bead_count = 0;
        knot.component_count = 0;
    }
    DnaLoopParameters saved_params;
    double saved_radius = 6;
    Vec3 saved_centre{0, 0, 0};
};

double polygon_length(int c) {
    const ComponentRecord& r = knot.component_table[c];
    double total = 0;
    for (int i = r.first_bead; i < r.last_bead; i++)
        total += vector_distance(&knot.bead_positions[i], &knot.bead_positions[i + 1]);
    return total;
}

TEST_F(DnaLoopTest, BezierArcsMatchTheirTargetLength) {
    struct Case { Vec3 a, da, b, db; int n; double length; };
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, 10, 3.0},
        {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, 20, 7.2},
        {{1, 0, 0}, {0.6, 0.8, 0}, {-1, 0, 0}, {0, 0.6, 0.8}, 5, 2.5},
        {{0, 1, 0}, {0, 1, 0}, {0, 0.8, 0.6}, {0, 0.8, 0.6}, 40, 14.4},
    };
    for (const Case& c : cases) {
        knot.bead_count = knot.component_count = 0;
        ASSERT_EQ(bezier_arc_of_length(&c.a, &c.da, &c.b, &c.db, c.n, c.length), 1) << c.length;
        ASSERT_EQ(knot.component_count, 1);
        EXPECT_EQ(knot.component_table[0].last_bead - knot.component_table[0].first_bead, c.n);
        EXPECT_EQ(knot.component_table[0].closed, 0);
        const double target = c.length * utility_sphere_radius;
        EXPECT_NEAR(polygon_length(0), target, 0.002 * target) << c.length;
        // the ends are the sphere points
        EXPECT_NEAR(vector_distance(&knot.bead_positions[0], &c.a) , 5.0 * vector_length(&c.a), 1e-9);
    }
    // a chord longer than the target is impossible, and adds nothing
    const Vec3 a{1, 0, 0}, b{-1, 0, 0}, d{0, 0, 1};
    knot.bead_count = knot.component_count = 0;
    EXPECT_EQ(bezier_arc_of_length(&a, &d, &b, &d, 10, 1.9), 0);
    EXPECT_EQ(knot.component_count, 0);
}

TEST_F(DnaLoopTest, EdgeCountsFollowTheLengthRatio) {
    struct Case { int nedges; double l0, l1; int e0, e1; };
    const Case cases[] = {{10, 7.2, 14.4, 10, 20}, {10, 14.4, 7.2, 20, 10}, {10, 5, 5, 10, 10},
                          {7, 3, 4, 7, 9}, {4, 1, 2.3, 4, 9}};
    for (const Case& c : cases) {
        int e0 = 0, e1 = 0;
        dna_loop_edge_counts(c.nedges, c.l0, c.l1, &e0, &e1);
        EXPECT_EQ(e0, c.e0);
        EXPECT_EQ(e1, c.e1);
    }
}

TEST_F(DnaLoopTest, AcceptedLoopsStayOutsideTheSphereAndMatchTheirLengths) {
    sRand(17);
    dna_params.acni_min = 0;
    dna_params.acni_max = 100;
    dna_params.acnd_min = 0;
    dna_params.acnd_max = 100;
    int successes = 0;
    for (int t = 0; t < 200 && successes < 5; t++) {
        if (!dna_random_trial()) continue;
        successes++;
        ASSERT_EQ(knot.component_count, 2);
        EXPECT_EQ(dna_loop_configuration & 3, kLoopDirect);
        const double R2 = utility_sphere_radius * utility_sphere_radius;
        for (int c = 0; c < 2; c++) {
            const ComponentRecord& r = knot.component_table[c];
            for (int i = r.first_bead + 1; i < r.last_bead; i++)
                EXPECT_GE(distance_squared(&knot.bead_positions[i], &utility_sphere_centre), R2);
            const double target = (c == 0 ? dna_params.length0 : dna_params.length1) * utility_sphere_radius;
            EXPECT_NEAR(polygon_length(c), target, 0.002 * target);
        }
        EXPECT_EQ(knot.component_table[0].last_bead - knot.component_table[0].first_bead, 10);
        EXPECT_EQ(knot.component_table[1].last_bead - knot.component_table[1].first_bead, 20);
        // direct: loop 0 runs u0 to v0, loop 1 w0 to t0
        Vec3 u = dna_loop.u0, tp = dna_loop.t0;
        EXPECT_NEAR(vector_distance(&knot.bead_positions[0], mult_vector(&u, &u, 6.0)), 0, 1e-9);
        EXPECT_NEAR(vector_distance(&knot.bead_positions[knot.component_table[1].last_bead], mult_vector(&tp, &tp, 6.0)), 0, 1e-9);
    }
    EXPECT_EQ(successes, 5);
}

TEST_F(DnaLoopTest, AcnWindowIsInclusive) {
    sRand(5);
    dna_params.acni_min = 0;
    dna_params.acni_max = 100;
    dna_params.acnd_min = 0;
    dna_params.acnd_max = 100;
    int found = 0;
    for (int t = 0; t < 200 && !found; t++) found = dna_random_trial();
    ASSERT_TRUE(found);
    const double acnd = dna_loop.acnd;
    dna_params.acnd_min = acnd;
    dna_params.acnd_max = acnd;
    EXPECT_EQ(make_loop(kLoopDirect, 1, 36.0), 1);
    dna_params.acnd_max = acnd - 1e-9;
    EXPECT_EQ(make_loop(kLoopDirect, 1, 36.0), 0);
}

// A stopped measure gives NaN, which no window holds: the trial fails, whatever the window.
TEST_F(DnaLoopTest, StoppedAcnFailsTheTrial) {
    sRand(5);
    dna_params.acnd_min = dna_params.acni_min = -1e9;
    dna_params.acnd_max = dna_params.acni_max = 1e9;
    int found = 0;
    for (int t = 0; t < 200 && !found; t++) found = dna_random_trial();
    ASSERT_TRUE(found);
    install_interrupt_check([] { return 1; });
    const int made = make_loop(kLoopDirect, 1, 36.0);
    install_interrupt_check(check_user_interrupt);
    EXPECT_EQ(made, 0);
}

// With an interior-angle range nothing can meet, the default method gives up on the 22nd draw: one
// arc draw, then 22 pairs of (unit vector, azimuth); the seeded generator must stand exactly there.
TEST_F(DnaLoopTest, ImpossibleInteriorAngleEndsAfterTwentyTwoDraws) {
    dna_params.cos_intangle_min = -2;
    dna_params.cos_intangle_max = 2;
    sRand(99);
    EXPECT_EQ(dna_random_trial(), 0);
    const int after_trial = current_seed();
    sRand(99);
    random_between(0, 1);
    Vec3 v;
    for (int i = 0; i < 22; i++) {
        random_unit_vector(&v);
        random_between(0, 1);
    }
    EXPECT_EQ(current_seed(), after_trial);
}

// Remaking builds the loops of the stored sites again without the ACN window: the direct loops of
// a found solution come back bead for bead even when the window now refuses them.
TEST_F(DnaLoopTest, RemakeRebuildsTheFoundLoopsOutsideTheWindow) {
    sRand(11);
    dna_params.acni_min = dna_params.acnd_min = 0;
    dna_params.acni_max = dna_params.acnd_max = 100;
    int found = 0;
    for (int t = 0; t < 200 && !found; t++) found = dna_random_trial();
    ASSERT_TRUE(found);
    dna_loop_solution_found = 1;  // as the search does when a trial succeeds
    ASSERT_EQ(dna_loop_configuration & 3, kLoopDirect);
    std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
    knot.bead_count = knot.component_count = 0;
    dna_params.acnd_min = 50;
    dna_params.acnd_max = 60;
    dna_remake_loops();
    ASSERT_EQ(knot.bead_count, int(before.size()));
    for (int i = 0; i < knot.bead_count; i++) EXPECT_EQ(vector_distance(&knot.bead_positions[i], &before[i]), 0) << i;
}

// Figure vectors: cone segments stand on the sites t0 and v0 (alternately) with the cone's slant
// length and within half its angle of the site's radius; fan segments on u0 and w0 with the fan
// height.
TEST_F(DnaLoopTest, FigureVectorsStandOnTheSites) {
    sRand(12);
    dna_params.acni_min = dna_params.acnd_min = 0;
    dna_params.acni_max = dna_params.acnd_max = 100;
    int found = 0;
    for (int t = 0; t < 200 && !found; t++) found = dna_random_trial();
    ASSERT_TRUE(found);
    knot.bead_count = knot.component_count = 0;
    dna_figure_vectors(4, 2, 0, 0);
    ASSERT_EQ(knot.component_count, 6);
    const double R = utility_sphere_radius;
    const double cone_len = dna_params.cone_height * R / std::cos(dna_params.cone * M_PI / 360);
    for (int c = 0; c < 6; c++) {
        const ComponentRecord& r = knot.component_table[c];
        ASSERT_EQ(r.last_bead - r.first_bead, 1);
        const Vec3 tip = knot.bead_positions[r.first_bead], base = knot.bead_positions[r.last_bead];
        const bool cone = c < 4;
        const Vec3& site = cone ? ((c & 1) ? dna_loop.t0 : dna_loop.v0) : ((c & 1) ? dna_loop.w0 : dna_loop.u0);
        Vec3 on_sphere;
        mult_vector(&on_sphere, &site, R);
        EXPECT_NEAR(vector_distance(&base, &on_sphere), 0, 1e-9) << c;
        EXPECT_NEAR(vector_distance(&tip, &base), cone ? cone_len : dna_params.fan_height * R, 1e-9) << c;
        if (cone) {
            Vec3 d;
            subtract_vectors(&d, &tip, &base);
            const double cosine = dot_product(&d, &site) / vector_length(&d) / vector_length(&site);
            EXPECT_GE(cosine, std::cos(dna_params.cone * M_PI / 360) - 1e-9) << c;
        }
    }
}

// The Holliday-junction look: the fetched loops and four three-bead chords t0-u0, v0-w0, u0-v0,
// t0-w0 between the sites on the sphere; undoing it restores the tube radius.
TEST_F(DnaLoopTest, HollidayJunctionAddsFourChordsAndIsUndone) {
    if (!command_exists("ldna")) register_all_commands();
    sRand(13);
    dna_params.acni_min = dna_params.acnd_min = 0;
    dna_params.acni_max = dna_params.acnd_max = 100;
    int found = 0;
    for (int t = 0; t < 200 && !found; t++) {
        found = dna_random_trial();
        if (found) dna_loop_solution_found = 1;
    }
    ASSERT_TRUE(found);
    const double radius = params.cyl_rad;
    dna_make_holliday_junction();
    ASSERT_EQ(knot.component_count, 6);
    EXPECT_EQ(dna_loop.hj_look, 1);
    const Vec3* ends[4][2] = {{&dna_loop.t0, &dna_loop.u0}, {&dna_loop.v0, &dna_loop.w0},
                              {&dna_loop.u0, &dna_loop.v0}, {&dna_loop.t0, &dna_loop.w0}};
    const double R = utility_sphere_radius;
    for (int k = 0; k < 4; k++) {
        const ComponentRecord& r = knot.component_table[2 + k];
        ASSERT_EQ(r.last_bead - r.first_bead, 2);
        Vec3 a, b;
        mult_vector(&a, ends[k][0], R);
        mult_vector(&b, ends[k][1], R);
        EXPECT_NEAR(vector_distance(&knot.bead_positions[r.first_bead], &a), 0, 1e-9) << k;
        EXPECT_NEAR(vector_distance(&knot.bead_positions[r.last_bead], &b), 0, 1e-9) << k;
    }
    params.cyl_rad = radius * 3;
    dna_undo_holliday_look();
    EXPECT_EQ(dna_loop.hj_look, 0);
    EXPECT_EQ(params.cyl_rad, radius);
}

// Pre joins t-u and v-w, post t-w and u-v, each arc from X - 1.02 close dir_X: in the beads made,
// every loop end X sits beside its own arc's end, and the rings are those of the recombination
// (one, except post of the direct loops: two). The planar draws put two sites close together
// often, where joining ends by nearness pairs two loop ends instead.
TEST_F(DnaLoopTest, PreAndPostJoinEachLoopEndToItsOwnArc) {
    if (!command_exists("ldna")) register_all_commands();
    struct Case { const char* name; int method, join_type, seeds; };
    const Case cases[] = {{"default, line", 1, 2, 12}, {"planar, line", 2, 2, 30}, {"planar, bezier", 2, 1, 30}};
    const double R = utility_sphere_radius;
    for (const Case& c : cases) {
        dna_params.method = c.method;
        dna_params.join_type = c.join_type;
        dna_params.acni_min = dna_params.acnd_min = 0;
        dna_params.acni_max = dna_params.acnd_max = 100;
        for (int seed = 1; seed <= c.seeds; seed++) {
            sRand(seed);
            int found = 0;
            for (int t = 0; t < 200 && !found; t++) found = dna_random_trial();
            ASSERT_TRUE(found) << c.name << " seed " << seed;
            dna_loop_solution_found = 1;
            const Vec3* pts[4] = {&dna_loop.t0, &dna_loop.u0, &dna_loop.v0, &dna_loop.w0};
            const Vec3* dirs[4] = {&dna_loop.dir_t, &dna_loop.dir_u, &dna_loop.dir_v, &dna_loop.dir_w};
            for (int type : {kLoopInverse, kLoopDirect})
                for (int code : {103, 104}) {
                    ASSERT_TRUE(make_loop(type, 0, R * R));
                    const int loop_beads = knot.bead_count;
                    dna_make_pre_post(code);
                    const bool two_rings = type == kLoopDirect && code == 104;
                    const std::string where = std::string(c.name) + " seed " + std::to_string(seed) +
                                              (type == kLoopDirect ? " direct " : " inverse ") +
                                              (code == 103 ? "pre" : "post");
                    ASSERT_EQ(knot.component_count, two_rings ? 2 : 1) << where;
                    for (int k = 0; k < knot.component_count; k++) EXPECT_TRUE(knot.component_table[k].closed) << where;
                    EXPECT_EQ(knot.bead_count, loop_beads + (c.join_type == 1 ? 12 : 4)) << where;
                    for (int x = 0; x < 4; x++) {
                        Vec3 site, arc_end, back;
                        mult_vector(&site, pts[x], R);
                        mult_vector(&back, dirs[x], 1.02 * params.close);
                        subtract_vectors(&arc_end, pts[x], &back);
                        mult_vector(&arc_end, &arc_end, R);
                        int b = 0;
                        for (int i = 1; i < knot.bead_count; i++)
                            if (vector_distance(&knot.bead_positions[i], &site) <
                                vector_distance(&knot.bead_positions[b], &site))
                                b = i;
                        const double beside = std::fmin(vector_distance(&knot.bead_positions[knot.prev_bead[b]], &arc_end),
                                                         vector_distance(&knot.bead_positions[knot.next_bead[b]], &arc_end));
                        EXPECT_LT(beside, 1e-9) << where << " point " << x;
                    }
                }
        }
    }
}

// Browsing steps round the numbered solutions in both directions; the loader only wraps a number
// that has left the range.
TEST_F(DnaLoopTest, BrowsingWrapsRoundTheSolutionNumbers) {
    if (!command_exists("ldna")) register_all_commands();
    DnaSearchSettings saved = dna_search_settings;
    dna_search_settings.browse_count = 3;
    dna_search_settings.browse_number = 2;
    dna_browse_step(1);
    EXPECT_EQ(dna_search_settings.browse_number, 0);
    dna_browse_step(-1);
    EXPECT_EQ(dna_search_settings.browse_number, 2);
    dna_browse_step(-7);
    EXPECT_EQ(dna_search_settings.browse_number, 1);
    dna_search_settings.browse_number = -1;
    dna_browse_load();
    EXPECT_EQ(dna_search_settings.browse_number, 2);
    dna_search_settings.browse_number = 3;
    dna_browse_load();
    EXPECT_EQ(dna_search_settings.browse_number, 0);
    dna_search_settings = saved;
}

TEST_F(DnaLoopTest, LinkingAcnOfFarApartLoopsIsNearZero) {
    dna_params.exclude = 1;
    const Vec3 a{1, 0, 0}, da{1, 0, 0}, b{0.8, 0.6, 0}, db{0.8, 0.6, 0};
    const Vec3 c{-1, 0, 0}, dc{-1, 0, 0}, d{-0.8, -0.6, 0}, dd{-0.8, -0.6, 0};
    ASSERT_EQ(bezier_arc_of_length(&a, &da, &b, &db, 10, 1.0), 1);
    ASSERT_EQ(bezier_arc_of_length(&c, &dc, &d, &dd, 10, 1.0), 1);
    rebuild_bead_links();
    double writhe = 1;
    EXPECT_NEAR(dna_loop_acn(3, &writhe), 0, 0.01);
    EXPECT_NEAR(writhe, 0, 0.01);
}

TEST_F(DnaLoopTest, DnalSectionHasItsLengthsAndReadsBack) {
    dna_loop.t0 = Vec3{0, 0, 1};
    dna_loop.u0 = Vec3{1, 0, 0};
    dna_loop.dir_w = Vec3{0, 0.6, 0.8};
    dna_loop.acni = 0.25;
    dna_loop_configuration = kLoopInverse;
    dna_params.length0 = 3.5;
    dna_params.length1 = 7.0;
    struct Case { int level; long bytes; };
    const Case cases[] = {{0, 116}, {1, 136}, {2, 136}, {3, 116}};
    for (const Case& c : cases) {
        dna_search_settings.save_level = c.level;
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        write_dnal_section(f);
        EXPECT_EQ(std::ftell(f), c.bytes) << c.level;
        dna_loop.t0 = Vec3{9, 9, 9};
        dna_loop.dir_w = Vec3{9, 9, 9};
        dna_loop.acni = 0;
        dna_loop_configuration = 0;
        dna_params.length0 = dna_params.length1 = 0;
        std::fseek(f, 4, SEEK_SET);
        EXPECT_EQ(read_dnal_section(f), 1);
        EXPECT_EQ(dna_loop_configuration, kLoopInverse);
        EXPECT_DOUBLE_EQ(dna_loop.t0.z, 1.0);
        EXPECT_NEAR(dna_loop.dir_w.y, 0.6, 1e-7);
        EXPECT_DOUBLE_EQ(dna_params.length0, 3.5);
        EXPECT_DOUBLE_EQ(dna_params.length1, 7.0);
        EXPECT_NEAR(dna_loop.acni, c.bytes == 136 ? 0.25 : 0.0, 1e-7);
        dna_loop.acni = 0.25;
        std::fclose(f);
    }
    dna_search_settings.save_level = 0;
}

// A length that runs past the end is refused before anything is read; an unknown one is skipped.
TEST_F(DnaLoopTest, DnalReaderRefusesBadLengths) {
    FILE* f = std::tmpfile();
    const unsigned char huge[] = {0x7f, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    std::fwrite(huge, 1, sizeof huge, f);
    std::rewind(f);
    EXPECT_EQ(read_dnal_section(f), 0);
    std::fclose(f);
    f = std::tmpfile();
    const unsigned char odd[] = {0, 0, 0, 116};
    std::fwrite(odd, 1, 4, f);
    for (int i = 0; i < 116; i++) std::fputc(1, f);
    std::fputc('Z', f);
    std::rewind(f);
    dna_loop_configuration = 7;
    EXPECT_EQ(read_dnal_section(f), 1);
    EXPECT_EQ(std::fgetc(f), 'Z');
    EXPECT_EQ(dna_loop_configuration, 0);
    std::fclose(f);
}
}  // namespace

namespace {
// A 3 x 2 grid sits at x = -0.15, -0.05, 0.05 and y = -0.1, 0.0 with the heights as z; absurd sizes
// are refused and leave the knot as it was.
TEST(DnaAfmFile, GridPositionsAndAbsurdSizes) {
    std::string name_pattern = scratch_base() + "/qx_afm_XXXXXX";
    char* name = &name_pattern[0];
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    std::fputs("1 2 3\n4 5 6\n", f);
    std::fclose(f);
    std::string afm = std::string(name) + ".afm";
    ASSERT_EQ(std::rename(name, afm.c_str()), 0);
    ASSERT_EQ(read_afm_data(afm.c_str(), 3, 2, 3), 1);
    ASSERT_EQ(knot.bead_count, 6);
    ASSERT_EQ(knot.component_count, 1);
    const double xs[3] = {-0.15, -0.05, 0.05}, ys[2] = {-0.1, 0.0};
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 3; i++) {
            const Vec3& p = knot.bead_positions[3 * j + i];
            EXPECT_NEAR(p.x, xs[i], 1e-12);
            EXPECT_NEAR(p.y, ys[j], 1e-12);
            EXPECT_EQ(p.z, 3 * j + i + 1);
        }
    EXPECT_EQ(read_afm_data(afm.c_str(), 2000000000, 2000000000, 3), 0);
    EXPECT_EQ(read_afm_data(afm.c_str(), -3, 2, 3), 0);
    EXPECT_EQ(knot.bead_count, 6);
    std::remove(afm.c_str());
}
}  // namespace
