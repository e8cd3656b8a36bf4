// The recombination site index against a brute-force count of the site plaquettes: rings that cross
// the index's tile boundaries in every direction, and an engine kept while the lattice is resized.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "lattice/clk_engine.h"
#include "lattice/clk_recombination.h"
#include "lattice_support.h"

using lattice_test::build_engine;
using lattice_test::Chain;

namespace {

// A closed meander of columns along y (height h) stacked in two layers along z, so that
// neighbouring columns and layers give direct sites and every tile boundary is crossed.
Chain meander(int columns, int h) {
    Chain c;
    for (int x = 0; x < columns; x++)
        for (int k = 0; k < h; k++) c.push_back({x, x % 2 == 0 ? k : h - 1 - k, 0});
    c.push_back({columns - 1, -1, 0});
    for (int x = columns - 1; x >= 0; x--) c.push_back({x, -1, 1});
    c.push_back({0, -1, 0});
    // The walk must be closed by unit steps: columns is even, so the last column ends at y = 0.
    return c;
}

// Sites by their definition: edges p -> p+d and, for a direct site, p+s+d -> p+s (inverted:
// p+s -> p+s+d) with s perpendicular to d, neither side joining them being an edge.
int brute_force_sites(const std::vector<Chain>& rings, bool direct) {
    std::set<std::pair<std::vector<int>, std::vector<int>>> edges;
    auto key = [](const IVec3& p) { return std::vector<int>{p.x, p.y, p.z}; };
    for (const Chain& r : rings)
        for (size_t i = 0; i < r.size(); i++) edges.insert({key(r[i]), key(r[(i + 1) % r.size()])});
    auto has = [&](const IVec3& a, const IVec3& b) { return edges.count({key(a), key(b)}) != 0; };
    const IVec3 steps[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int count = 0;
    for (const auto& ed : edges) {
        IVec3 a{ed.first[0], ed.first[1], ed.first[2]}, b{ed.second[0], ed.second[1], ed.second[2]};
        IVec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
        for (const IVec3& s : steps) {
            if (s.x * d.x + s.y * d.y + s.z * d.z != 0) continue;
            IVec3 c{a.x + s.x, a.y + s.y, a.z + s.z}, e{b.x + s.x, b.y + s.y, b.z + s.z};
            bool other = direct ? has(e, c) : has(c, e);
            if (other && !has(b, e) && !has(e, b) && !has(a, c) && !has(c, a)) count++;
        }
    }
    return count / 2;
}

}  // namespace

TEST(LatticeSiteIndex, CountsMatchTheSiteDefinitionAcrossTiles) {
    for (int h : {5, 9, 17}) {
        std::vector<Chain> rings{meander(12, h)};
        ClkEngine* e = build_engine(rings, 0);
        ASSERT_EQ(clk_check_integrity(e), 0);
        for (int direct : {1, 0}) {
            recombo_direct = direct;
            EXPECT_EQ(recombo_enumerate_sites(e, nullptr), brute_force_sites(rings, direct != 0))
                << "height " << h << (direct ? " direct" : " inverted");
        }
        recombo_direct = 1;
        clk_destroy_engine(e);
    }
}

TEST(LatticeSiteIndex, AResizedLatticeGetsANewIndex) {
    ClkLattice saved = clk_lattice;
    std::vector<Chain> rings{meander(10, 7)};
    ClkEngine* e = build_engine(rings, 0);
    const int n = brute_force_sites(rings, true);
    ASSERT_GT(n, 0);
    EXPECT_EQ(recombo_enumerate_sites(e, nullptr), n);
    clk_set_lattice_dimensions(clk_lattice.nx + 37, clk_lattice.ny + 21, clk_lattice.nz + 9);
    EXPECT_EQ(recombo_enumerate_sites(e, nullptr), n);
    clk_lattice = saved;
    EXPECT_EQ(recombo_enumerate_sites(e, nullptr), n);
    clk_destroy_engine(e);
}
