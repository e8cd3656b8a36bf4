// The complex-plane maps (principal root, the square-to-disc map's symmetry and pole), the
// stellation of polygons, and the walks of hedgehogs and spools against their geometry: opposite
// step pairs, unit spool steps and a never decreasing winding angle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "construct/bezier_points.h"
#include "construct/complex_maps.h"
#include "construct/hedgehog_arc.h"
#include "construct/helix_spool.h"
#include "core/output.h"
#include "core/random.h"
#include "model/knot.h"
#include "model/stellation.h"

namespace {

TEST(ComplexMaps, PrincipalSquareRoot) {
    struct Row {
        Complex z, root;
    } rows[] = {{{-4, 0}, {0, 2}}, {{0, 4}, {std::sqrt(2.0), std::sqrt(2.0)}}, {{9, 0}, {3, 0}},
                {{0, -2}, {1, -1}}, {{0, 0}, {0, 0}}, {{-1, -1e-300}, {0, -1}}};
    for (const Row& r : rows) {
        Complex s = complex_sqrt(r.z);
        EXPECT_NEAR(s.re, r.root.re, 1e-12) << r.z.re << " " << r.z.im;
        EXPECT_NEAR(s.im, r.root.im, 1e-12) << r.z.re << " " << r.z.im;
        EXPECT_GE(s.re, 0.0);
    }
}

TEST(ComplexMaps, EllipticSeriesIsEvenAndHasItsLeadingPole) {
    Complex a = elliptic_series({0.3, 0.2}), b = elliptic_series({-0.3, -0.2});
    EXPECT_DOUBLE_EQ(a.re, b.re);
    EXPECT_DOUBLE_EQ(a.im, b.im);
    // Near 0 the series is 1/z^2: at z = 1e-3, 1e6 with corrections far below 1.
    Complex c = elliptic_series({1e-3, 0});
    EXPECT_NEAR(c.re, 1e6, 1e-6);
    EXPECT_NEAR(c.im, 0, 1e-9);
}

TEST(ComplexMaps, SquareToDiscIsSymmetricPrincipalAndContinuousAtThePole) {
    double x, y;
    conformal_square_to_disc(&x, &y, 0, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    conformal_square_to_disc(&x, &y, 1e-9, -2e-9);
    EXPECT_LT(std::hypot(x, y), 1e-8);
    for (double u = -1; u <= 1.0001; u += 0.25) {
        for (double v = -1; v <= 1.0001; v += 0.25) {
            if (std::fabs(u) + std::fabs(v) < 1e-9) continue;
            double x1, y1, x2, y2;
            conformal_square_to_disc(&x1, &y1, u, v);
            conformal_square_to_disc(&x2, &y2, -u, -v);
            EXPECT_NEAR(x1, x2, 1e-12) << u << " " << v;
            EXPECT_NEAR(y1, y2, 1e-12) << u << " " << v;
            EXPECT_GE(x1, 0.0) << u << " " << v;
            EXPECT_TRUE(std::isfinite(x1) && std::isfinite(y1));
        }
    }
}

// A square's edges: the lines of the two neighbours of each edge are parallel, so nothing meets.
// A regular pentagon's neighbours meet: each edge gains the pentagram point, a distance
// R cos(pi/5) / cos(2 pi/5) from the centre.
TEST(Stellation, PentagonBecomesPentagramAndSquareStays) {
    Knot square;
    square.filaments.push_back(Filament({{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}, 1));
    EXPECT_FALSE(stellate_knot(square));
    EXPECT_EQ(square.filaments[0].numEdges(), 4);

    std::vector<Vec3> pentagon;
    for (int k = 0; k < 5; k++) pentagon.push_back(Vec3{std::cos(2 * M_PI * k / 5), std::sin(2 * M_PI * k / 5), 0.5});
    Knot star;
    star.filaments.push_back(Filament(pentagon, 1));
    ASSERT_TRUE(stellate_knot(star));
    const Filament& f = star.filaments[0];
    ASSERT_EQ(f.numEdges(), 10);
    EXPECT_TRUE(f.closed);
    const double tip = std::cos(M_PI / 5) / std::cos(2 * M_PI / 5);
    for (int k = 0; k < 10; k++) {
        const Vec3& p = f.edges[k].a.point;
        EXPECT_NEAR(std::hypot(p.x, p.y), k % 2 ? tip : 1.0, 1e-9) << k;
        EXPECT_NEAR(p.z, k % 2 ? 0.0 : 0.5, 1e-12) << k;
    }
}

// The open end edges have only one neighbour and stay; the middle edge of a three-edge
// zigzag gains the meeting point of its two neighbours' lines.
TEST(Stellation, OpenFilamentKeepsItsEndEdges) {
    Knot k;
    k.filaments.push_back(Filament({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, 0));
    ASSERT_TRUE(stellate_knot(k));
    const Filament& f = k.filaments[0];
    ASSERT_EQ(f.numEdges(), 4);
    EXPECT_FALSE(f.closed);
    EXPECT_NEAR(f.edges[2].a.point.x, 1.5, 1e-12);
    EXPECT_NEAR(f.edges[2].a.point.y, 1.5, 1e-12);
    EXPECT_NEAR(f.edges.back().b.point.x, 3, 1e-12);
}

TEST(HedgehogWalk, StepsComeInOppositePairsOfTheGivenLength) {
    set_seed_raw(12345);
    for (int k : {1, 3, 10}) {
        std::vector<Vec3> p(2 * k + 1);
        hedgehog_walk(p.data(), k, 2.5);
        EXPECT_NEAR(std::hypot(p[2 * k].x, std::hypot(p[2 * k].y, p[2 * k].z)), 0, 1e-9) << k;
        std::vector<Vec3> steps;
        for (int j = 0; j < 2 * k; j++) {
            Vec3 s{p[j + 1].x - p[j].x, p[j + 1].y - p[j].y, p[j + 1].z - p[j].z};
            EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 2.5, 1e-9);
            steps.push_back(s);
        }
        // Every step has its exact opposite among the others.
        std::vector<bool> used(steps.size(), false);
        for (size_t a = 0; a < steps.size(); a++) {
            if (used[a]) continue;
            bool found = false;
            for (size_t b = a + 1; b < steps.size() && !found; b++) {
                if (used[b]) continue;
                if (std::fabs(steps[a].x + steps[b].x) + std::fabs(steps[a].y + steps[b].y) + std::fabs(steps[a].z + steps[b].z) < 1e-9)
                    used[a] = used[b] = found = true;
            }
            EXPECT_TRUE(found) << "step " << a << " of " << k;
        }
    }
}

TEST(SpoolWalk, UnitStepsInsideTheBallAndAnAngleThatNeverDecreases) {
    set_seed_raw(777);
    const int N = 2000;
    const double R = 6, r = 1, h = 0.1;
    std::vector<Vec3> p(N);
    ASSERT_EQ(spool_walk(N, p.data(), R, r, h), 1);
    double unwound = 0;
    for (int i = 0; i + 1 < N; i++) {
        const Vec3 &a = p[i], &b = p[i + 1];
        EXPECT_NEAR(std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)), 1.0,
                    1e-9)
            << i;
        double turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
        EXPECT_GE(turn, -1e-12) << i;
        unwound += turn;
        EXPECT_LE(std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z), R + 1e-9) << i;
        EXPECT_GE(std::hypot(b.x, b.y), r - 1e-9) << i;
    }
    EXPECT_GT(unwound, 2 * M_PI);
}

TEST(SpoolWalk, RefusalsAreReportedAndLeaveNoNumbersBehind) {
    struct Row {
        double R, r, h;
        const char* message;
    } rows[] = {{1, 1, 1, "invalid parameters"}, {NAN, 1, 0.1, "invalid parameters"}, {2.5, 1, 0.1, nullptr}};
    for (const Row& row : rows) {
        set_seed_raw(99);
        std::vector<Vec3> p(500, Vec3{0, 0, 0});
        captured_output.clear();
        capture_output = 1;
        int ok = spool_walk(500, p.data(), row.R, row.r, row.h);
        capture_output = 0;
        if (row.message) {
            EXPECT_EQ(ok, 0);
            EXPECT_NE(captured_output.find(row.message), std::string::npos) << captured_output;
        }
        // A tight ball may fail the walk, but never with a bead that is not a number.
        for (int i = 0; i < 500 && ok; i++) EXPECT_TRUE(std::isfinite(p[i].x + p[i].y + p[i].z));
    }
}

TEST(BezierPoints, EndsAndTheSinglePointForm) {
    const Vec3 a{0, 0, 0}, b{1, 2, 0}, c{3, 2, 0}, d{4, 0, 1};
    Vec3 one[1];
    bezier_points(one, 0, &a, &b, &c, &d);
    EXPECT_EQ(one[0].x, 0);
    std::vector<Vec3> p(11);
    bezier_points(p.data(), 10, &a, &b, &c, &d);
    EXPECT_NEAR(p[10].x, 4, 1e-12);
    EXPECT_NEAR(p[10].z, 1, 1e-12);
    // B(1/2) = (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_NEAR(p[5].x, (0 + 3 + 9 + 4) / 8.0, 1e-12);
    EXPECT_NEAR(p[5].y, (0 + 6 + 6 + 0) / 8.0, 1e-12);
}

}  // namespace
