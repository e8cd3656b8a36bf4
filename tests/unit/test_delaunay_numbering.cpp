// The planar triangulation sweeps a sorted copy of the points and maps its result back: the
// triangles, the hull and the half-edge twins must come back in the caller's numbering, whatever
// order the points were given in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "scenery/delaunay.h"

namespace {

using Corner = std::pair<double, double>;
using Face = std::array<Corner, 3>;

// Each triangle as its three corner coordinates, rotated to start at the smallest corner, so two
// numberings of the same points compare equal.
std::set<Face> faces(const PlanarTriangulation& t, const std::vector<double>& xy) {
    std::set<Face> out;
    for (std::size_t k = 0; k + 2 < t.triangles.size(); k += 3) {
        Face f;
        for (int j = 0; j < 3; j++) f[j] = {xy[2 * t.triangles[k + j]], xy[2 * t.triangles[k + j] + 1]};
        std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
        out.insert(f);
    }
    return out;
}

std::set<Corner> hull(const PlanarTriangulation& t, const std::vector<double>& xy) {
    std::set<Corner> out;
    std::size_t e = t.hull_start, steps = 0;
    do {
        out.insert({xy[2 * e], xy[2 * e + 1]});
        e = t.hull_next[e];
    } while (e != t.hull_start && ++steps <= xy.size());
    return out;
}

TEST(PlanarTriangulationNumbering, PermutedInputGivesTheSameTrianglesHullAndTwins) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-50, 50);
    const std::size_t n = 2000;
    std::vector<double> xy(2 * n);
    for (double& v : xy) v = u(gen);
    PlanarTriangulation a(xy);
    ASSERT_TRUE(triangulation_ok);

    // Reversed and shuffled numberings of the same points.
    std::vector<std::size_t> reversed(n), shuffled(n);
    std::iota(reversed.rbegin(), reversed.rend(), std::size_t(0));
    std::iota(shuffled.begin(), shuffled.end(), std::size_t(0));
    std::shuffle(shuffled.begin(), shuffled.end(), gen);
    for (const auto* order : {&reversed, &shuffled}) {
        std::vector<double> p(2 * n);
        for (std::size_t k = 0; k < n; k++) p[2 * k] = xy[2 * (*order)[k]], p[2 * k + 1] = xy[2 * (*order)[k] + 1];
        PlanarTriangulation b(p);
        ASSERT_TRUE(triangulation_ok);
        EXPECT_EQ(faces(a, xy), faces(b, p));
        EXPECT_EQ(hull(a, xy), hull(b, p));
        // A twin joins the same two corners in the opposite direction.
        for (std::size_t h = 0; h < b.twins.size(); h++) {
            const std::size_t g = b.twins[h];
            if (g == PlanarTriangulation::kNone) continue;
            const std::size_t hn = h - h % 3 + (h + 1) % 3, gn = g - g % 3 + (g + 1) % 3;
            ASSERT_EQ(b.triangles[h], b.triangles[gn]);
            ASSERT_EQ(b.triangles[hn], b.triangles[g]);
        }
        // Every hull corner's triangle edge starts at that corner and has no twin.
        std::size_t e = b.hull_start, steps = 0;
        do {
            ASSERT_EQ(b.triangles[b.hull_tri[e]], e);
            EXPECT_EQ(b.twins[b.hull_tri[e]], PlanarTriangulation::kNone);
            e = b.hull_next[e];
        } while (e != b.hull_start && ++steps <= n);
    }
}

}  // namespace
