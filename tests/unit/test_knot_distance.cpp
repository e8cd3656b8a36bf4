// The shipped one-move data (symmetry, empty slots, known crossing changes) and the distance
// tool's entry: loading, argument checks, the shortest-path script and its side scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"

namespace {

const std::string kData = QX_SOURCE_HOME "/resource/knot-distances.lzwe";

struct ScriptCapture {
    char* text = nullptr;
    size_t size = 0;
    ScriptCapture() { distance_script_stream = open_memstream(&text, &size); }
    std::string finish() {
        std::fclose(distance_script_stream);
        distance_script_stream = stdout;
        std::string s(text ? text : "", size);
        std::free(text);
        text = nullptr;
        return s;
    }
    ~ScriptCapture() {
        if (text || distance_script_stream != stdout) finish();
    }
};

bool load() { return knot_distance_main({3, 1, 0}, kData); }

TEST(KnotDistanceData, SymmetricWithoutEmptySlotsAndWithKnownMoves) {
    ASSERT_TRUE(load()) << distance_error;
    const RationalKnotSlots& t = rational_knot_slots;
    int edges = 0;
    for (int i = 0; i < kRationalSlots; ++i) {
        bool knot = (t.slot_p[i] || t.slot_q[i]) && t.slot_q[i] != kPlaceholderQ;
        EXPECT_FALSE(distance_one_move(i, i));
        for (int j = 0; j < kRationalSlots; ++j) {
            bool e = distance_one_move(i, j);
            if (e) ++edges;
            if (e != distance_one_move(j, i)) ADD_FAILURE() << i << " " << j;
            if (e && !knot) ADD_FAILURE() << "edge at empty slot " << i;
        }
    }
    EXPECT_GT(edges, 0);
    // Crossing changes by hand: 3/1 = [3] -> [1]; 5/3 = [1,1,2] -> [1,1,0] = 1/1; 5/1 = [5] -> [3];
    // 7/5 = [1,2,2] -> [1,0,2] = 3/1... hence 5.2 is one move from 3.1 (its unknotting number is 1).
    struct Pair {
        int a, b;
        bool move;
    } pairs[] = {{1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 1, true}, {6, 1, true}, {4, 0, false}, {1, 2, false}};
    for (const Pair& p : pairs) EXPECT_EQ(distance_one_move(p.a, p.b), p.move) << p.a << " " << p.b;
}

TEST(KnotDistanceTool, LoadOnlyPrintsNothing) {
    ScriptCapture cap;
    EXPECT_TRUE(knot_distance_main({3, 1, 0}, kData));
    EXPECT_EQ(cap.finish(), "");
    EXPECT_FALSE(knot_distance_main({3}, kData));
    EXPECT_EQ(distance_error, "needs at least two arguments");
}

TEST(KnotDistanceTool, ArgumentErrors) {
    struct Case {
        std::vector<int> args;
        const char* error;
    } cases[] = {
        {{3, 1, 0x28, 3, 1}, "Knot 3/1 is the same as knot 3/1\n"},
        {{3, 0, 0x28, 5, 2}, "Illegal value of 0 for one or more parameters"},
        {{15, 1, 0x28, 3, 1}, "rational knot 15/1 not found in database"},
        {{1, 39, 0x68}, "Knot 21/-3 with index 39 is non-rational!"},
        {{-1, 3, 0x68}, "bad value of -1 for knot index"},
        {{1, 1504, 0x68}, "bad value of 1504 for knot index"},
        {{-5, 2, 0x18}, "bad value of -5 for knot index"},
        {{1504, 2, 0x18}, "bad value of 1504 for knot index"},
        {{1, 0, 0x18}, "bad value of 0 for distance"},
    };
    for (const Case& c : cases) {
        ScriptCapture cap;
        EXPECT_FALSE(knot_distance_main(c.args, kData));
        cap.finish();
        EXPECT_EQ(distance_error, c.error);
        EXPECT_FALSE(distance_data_loaded()) << "an error discards the data";
    }
}

TEST(KnotDistanceTool, ShortestPathScriptAndSideScripts) {
    std::string dir = testing::TempDir() + "kd_scratch/";
    std::system(("mkdir -p " + dir).c_str());
    distance_scratch_dir = dir;
    ScriptCapture cap;
    ASSERT_TRUE(knot_distance_main({3, 1, 0xa8, 5, 2, 7}, kData)) << distance_error;
    std::string s = cap.finish();
    EXPECT_EQ(s.rfind("% Quixoran\n% no temp files\n", 0), 0u);
    EXPECT_NE(s.find("Finding paths between 3/1 (3.1) and 5/3 (4.1) (knots #1 and #3 in table)"), std::string::npos);
    EXPECT_NE(s.find("txt c -50 \"Distance is 2\""), std::string::npos);
    EXPECT_NE(s.find("mode ck\n"), std::string::npos);
    EXPECT_NE(s.find("nop "), std::string::npos);
    EXPECT_NE(s.find("velmora action memo 3 1 5 3\n"), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 15), "history update\n");
    std::ifstream images(dir + "__3drpImages07.qxs"), annote(dir + "__3drpAnnote07.qxs");
    std::string il((std::istreambuf_iterator<char>(images)), {}), al((std::istreambuf_iterator<char>(annote)), {});
    EXPECT_NE(il.find("% spath\n% 3 1 5 3\n% 2 "), std::string::npos);
    EXPECT_NE(il.find("tangle (3/1)\nfitto 10\nscenery snapshot bcomp "), std::string::npos);
    EXPECT_NE(al.find("Shortest paths between knots 3/1 and 5/3"), std::string::npos);
    distance_scratch_dir.clear();
}

TEST(KnotDistanceTool, WrongSizedDataFailsUntilAGoodFileIsGiven) {
    std::string bad = testing::TempDir() + "small.lzwe";
    FILE* f = std::fopen(bad.c_str(), "wb");
    const unsigned char file[] = {'L', 'Z', 'W', 'E', 1, 0, 0, 0, 9, 0, 0, 0, 0x61, 0x00};
    std::fwrite(file, 1, sizeof file, f);
    std::fclose(f);
    set_distance_error("");  // discard data an earlier test loaded
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(knot_distance_main({3, 1, 0}, bad));
        EXPECT_EQ(distance_error, "!oh no! 1 != 282752!!\n");
        EXPECT_FALSE(distance_data_loaded());
    }
    EXPECT_TRUE(load());
}

TEST(KnotDistanceTool, UnescapeHexArgument) {
    const char* cases[][2] = {{"a#41b", "aAb"}, {"#2d3", "-3"}, {"end#", "end#"}, {"end#4", "end#4"}, {"#zz", "#zz"}};
    for (auto& c : cases) EXPECT_EQ(unescape_hex_argument(c[0]), c[1]) << c[0];
}

}  // namespace
