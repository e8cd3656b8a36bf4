// NEWS strings of lattice knots: the canonical form is one representative per knot up to the cube's
// rotations (and reflections with mirror), the starting edge and the direction of travel; the walk
// built from a string is the lattice knot it names. Chirality is the mathematical check: a trefoil
// and its mirror image part without mirror and meet with it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/random.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_news.h"
#include "model/knot_arrays.h"
#include "output_capture.h"

namespace {

const char* kTrefoil = "DDDSSUEUNNNWWDSSEEEUNUWW";
const char* kFigureEight = "NEEDSSWWWUUEEDSDDNNUUESSSWWNNN";

std::string canonical(std::string s, int mirror = 0) {
    canonical_news_string(s, mirror);
    return s;
}

std::string shifted(const std::string& s, size_t k) { return s.substr(k) + s.substr(0, k); }

// A quarter turn about z (E -> N -> W -> S) applied to every letter.
std::string turned_about_z(std::string s) {
    for (char& c : s) c = c == 'E' ? 'N' : c == 'N' ? 'W' : c == 'W' ? 'S' : c == 'S' ? 'E' : c;
    return s;
}

void ensure_commands() {
    if (!command_exists("bfacf")) register_all_commands();
}

}  // namespace

TEST(NewsCanonicalForm, KnownForms) {
    const struct {
        const char* walk;
        int mirror;
        const char* expected;
    } cases[] = {
        {"NESW", 0, "DEUW"},   {"ESWN", 0, "DEUW"},   {"SENW", 0, "DEUW"}, {"UWDE", 0, "DEUW"},
        {"NNESSW", 0, "DDEUUW"}, {"N E-S w W", 0, "DEUW"}, {"NESW", 1, "DEUW"},
    };
    for (const auto& c : cases) EXPECT_EQ(canonical(c.walk, c.mirror), c.expected) << c.walk;
    EXPECT_EQ(std::string(kNewsTurnSequence).size(), 32u);
}

TEST(NewsCanonicalForm, InvariantUnderShiftsReversalAndRotations) {
    for (const char* walk : {kTrefoil, kFigureEight}) {
        std::string s = walk;
        std::string c = canonical(s);
        EXPECT_EQ(c.size(), s.size());
        EXPECT_EQ(canonical(c), c) << "the canonical form is its own canonical form";
        for (size_t k = 0; k < s.size(); k += 5) EXPECT_EQ(canonical(shifted(s, k)), c) << walk << " shift " << k;
        EXPECT_EQ(canonical(reversed_news_walk(s)), c) << walk;
        EXPECT_EQ(canonical(turned_about_z(s)), c) << walk;
        EXPECT_EQ(canonical(turned_about_z(reversed_news_walk(shifted(s, 3)))), c) << walk;
        EXPECT_EQ(canonical(inverted_news_string(s), 1), canonical(s, 1)) << walk;
    }
}

TEST(NewsCanonicalForm, ChiralityPartsTheMirrorTrefoilOnlyWithoutMirror) {
    std::string mirror_trefoil = inverted_news_string(kTrefoil);
    EXPECT_NE(canonical(mirror_trefoil), canonical(kTrefoil));
    EXPECT_EQ(canonical(mirror_trefoil, 1), canonical(kTrefoil, 1));
    // The figure-eight is amphichiral, but a lattice conformation need not be its own mirror image
    // up to rotation; with mirror the two always meet.
    EXPECT_EQ(canonical(inverted_news_string(kFigureEight), 1), canonical(kFigureEight, 1));
}

// The 22 polygons of 6 edges (up to translation) fall into three rotation classes: the flat 2 x 1
// rectangle (6 = 24 rotations / a stabiliser of 4), the folded domino (12) and the skew hexagon
// round a body diagonal of the cube (4).
// Walks of 6 steps from the origin that close, counted by their canonical string (each polygon
// is met 12 times: 6 starting edges, 2 directions).
static std::map<std::string, int> six_edge_walks_per_class() {
    std::map<std::string, int> walks_per_class;
    std::vector<IVec3> path = {{0, 0, 0}};
    std::string letters;
    const char* names = "NEWSUD";
    const IVec3 steps[6] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::function<void()> grow = [&]() {
        for (int d = 0; d < 6; d++) {
            IVec3 q{path.back().x + steps[d].x, path.back().y + steps[d].y, path.back().z + steps[d].z};
            int left = 6 - static_cast<int>(letters.size()) - 1;
            if (std::abs(q.x) + std::abs(q.y) + std::abs(q.z) > left) continue;
            if (q.x == 0 && q.y == 0 && q.z == 0) {
                if (left == 0) walks_per_class[canonical(letters + names[d])]++;
                continue;
            }
            bool seen = false;
            for (const IVec3& r : path) seen = seen || (r.x == q.x && r.y == q.y && r.z == q.z);
            if (seen || left == 0) continue;
            path.push_back(q);
            letters += names[d];
            grow();
            path.pop_back();
            letters.pop_back();
        }
    };
    grow();
    return walks_per_class;
}

TEST(NewsCanonicalForm, SixEdgePolygonClasses) {
    std::map<std::string, int> walks_per_class = six_edge_walks_per_class();
    std::multiset<int> polygons;
    int total = 0;
    for (const auto& kv : walks_per_class) {
        polygons.insert(kv.second / 12);  // 6 starting edges x 2 directions
        total += kv.second / 12;
    }
    EXPECT_EQ(total, 22);
    EXPECT_EQ(polygons, (std::multiset<int>{4, 6, 12}));
}

TEST(NewsStrings, LoadBuildsTheWalkAndRefusesBadStrings) {
    ensure_commands();
    CaptureOutput out;
    execute_command_line("bfacf news NNEESSWW");
    out.take();
    ASSERT_NE(clk_engine, nullptr);
    EXPECT_EQ(knot.bead_count, 8);
    EXPECT_EQ(knot.component_count, 1);
    // Consecutive beads one lattice step apart, round the whole ring.
    for (int b = 0; b < 8; b++) {
        const Vec3& p = knot.bead_positions[b];
        const Vec3& q = knot.bead_positions[(b + 1) % 8];
        EXPECT_NEAR(std::fabs(q.x - p.x) + std::fabs(q.y - p.y) + std::fabs(q.z - p.z), 1.0, 0.01) << b;
    }
    EXPECT_EQ(clk_news_string(clk_engine).size(), 8u);
    execute_command_line("bfacf news canonical");
    EXPECT_EQ(out.take(), "DDEEUUWW\n");
    const struct {
        const char* line;
        const char* message;
    } bad[] = {{"bfacf news NNE", " *** knot doesn't close up\n"},
               {"bfacf news NS", " *** too short of a NEWS string\n"},
               {"bfacf news NxSW", " *** not a NEWS string\n"}};
    for (const auto& b : bad) {
        ClkEngine* before = clk_engine;
        execute_command_line(b.line);
        EXPECT_EQ(out.take(), b.message) << b.line;
        EXPECT_EQ(clk_engine, before) << "a failed load keeps the engine";
        EXPECT_EQ(knot.bead_count, 8) << "a failed load keeps the knot";
    }
    // A lower-case word is not a string: the engine's own string is printed.
    execute_command_line("bfacf news nesw");
    EXPECT_EQ(out.take(), clk_news_string(clk_engine) + "\n");
    execute_command_line("bfacf news standard load");
    out.take();
    EXPECT_EQ(clk_news_string(clk_engine), "DDEEUUWW");
}

TEST(NewsStrings, LongWalksAreNotCut) {
    ensure_commands();
    // A serpentine of 12 columns of 100 edges, closed over the layer above: 1224 letters, longer
    // than any fixed text buffer of the command.
    std::string walk;
    for (int k = 0; k < 12; k++) walk += std::string(100, k % 2 ? 'S' : 'N') + (k < 11 ? "E" : "");
    walk += "U" + std::string(11, 'W') + "D";
    CaptureOutput out;
    execute_command_line("bfacf init");
    ASSERT_EQ(load_news_string(walk.c_str()), 1);
    out.take();
    ASSERT_NE(clk_engine, nullptr);
    EXPECT_EQ(clk_engine->edge_count, 1224);
    std::string c;
    ASSERT_EQ(clk_engine_news_canonical(c, 1), 1);
    EXPECT_EQ(c.size(), 1224u);
    EXPECT_EQ(canonical(shifted(reversed_news_walk(walk), 611), 1), c);
    execute_command_line("bfacf news");
    std::string printed = out.take();
    EXPECT_EQ(printed, clk_news_string(clk_engine) + "\n");
    execute_command_line("bfacf init");
    out.take();
}

// Detailed balance at the default z through the command's engine: visits to lengths 4, 6 and 8
// stand in the ratios of P(n) ∝ n p_n z^n (11 z^2 and 138 z^4 against length 4), and the 6-edge
// shapes, told apart by their canonical strings, in proportion to their polygon counts.
TEST(NewsStrings, DetailedBalanceAtTheDefaultFugacity) {
    ensure_commands();
    CaptureOutput out;
    execute_command_line("bfacf init");
    execute_command_line("bfacf news NESW");
    out.take();
    ASSERT_NE(clk_engine, nullptr);
    std::map<std::string, int> walks = six_edge_walks_per_class();
    sRand(27122026);
#if defined(__SANITIZE_ADDRESS__)
    const long long steps = 4000000;
#else
    const long long steps = 16000000;
#endif
    const int batches = 60;
    std::vector<double> r6(batches), r8(batches);
    std::map<std::string, std::vector<double>> share;
    for (const auto& kv : walks) share[kv.first] = std::vector<double>(batches, 0);
    long long total[3] = {0, 0, 0}, sixes_total = 0;
    std::map<std::string, long long> class_total;
    for (int b = 0; b < batches; b++) {
        long long v[3] = {0, 0, 0}, sixes = 0;
        std::map<std::string, long long> seen;
        for (long long i = 0; i < steps / batches; i++) {
            bfacf_step(clk_engine);
            int n = clk_engine->edge_count;
            if (n == 4) v[0]++;
            else if (n == 6) v[1]++;
            else if (n == 8) v[2]++;
            if (n == 6 && i % 16 == 0) {
                std::string c;
                clk_engine_news_canonical(c, 0);
                seen[c]++;
                sixes++;
            }
        }
        r6[b] = double(v[1]) / v[0];
        r8[b] = double(v[2]) / v[0];
        for (auto& kv : share) kv.second[b] = sixes ? double(seen[kv.first]) / sixes : 0;
        for (int k = 0; k < 3; k++) total[k] += v[k];
        for (const auto& kv : seen) class_total[kv.first] += kv.second;
        sixes_total += sixes;
    }
    auto error = [&](const std::vector<double>& x) {
        double m = 0, var = 0;
        for (double y : x) m += y / x.size();
        for (double y : x) var += (y - m) * (y - m);
        return std::sqrt(var / (x.size() - 1) / x.size());
    };
    const double z = 0.20815;
    EXPECT_NEAR(double(total[1]) / total[0], 11 * z * z, 5 * error(r6) + 1e-3);
    EXPECT_NEAR(double(total[2]) / total[0], 138 * std::pow(z, 4), 5 * error(r8) + 1e-3);
    EXPECT_EQ(class_total.size(), walks.size()) << "only the three 6-edge classes occur";
    for (const auto& kv : walks) {
        double exact = kv.second / 12 / 22.0;
        EXPECT_NEAR(double(class_total[kv.first]) / sixes_total, exact, 5 * error(share[kv.first]) + 5e-3) << kv.first;
    }
    execute_command_line("bfacf init");
    out.take();
}
