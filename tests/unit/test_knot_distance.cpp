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
#include "velmora/tangle_solver.h"
#include "tests/scratch_folder.h"

namespace {

// Adjacent string literals join at compile time, so QX_SOURCE_HOME has to expand to a literal. The
// path goes into each call that needs good data, because a call that fails discards what was
// loaded.
const std::string kData = QX_SOURCE_HOME "/resource/knot-distances.lzwe";

// Points the global distance_script_stream at a memory buffer from construction until finish().
// Use one at a time: finish() resets the stream to stdout, not to whatever was set before.
struct ScriptCapture {
    char* text = nullptr;
    size_t size = 0;
    ScriptCapture() { distance_script_stream = open_memstream(&text, &size); }
    std::string finish() {
        // open_memstream guarantees text and size only after a flush or close, so the close has to
        // come before they are read.
        std::fclose(distance_script_stream);
        distance_script_stream = stdout;
        std::string s(text ? text : "", size);
        std::free(text);
        // A null text, with the stream back at stdout, tells the destructor that the work is done.
        // If an ASSERT leaves a test early, the destructor does the close and restore instead.
        text = nullptr;
        return s;
    }
    ~ScriptCapture() {
        if (text || distance_script_stream != stdout) finish();
    }
};

bool load() { return knot_distance_main({3, 1, 0}, kData); }

// Empty means p and q are both 0, so a fraction with a single zero part still counts as a knot.
// Placeholder entries are recognised by q alone.
bool holds_knot(int slot) {
    const RationalKnotSlots& t = rational_knot_slots;
    return (t.slot_p[slot] || t.slot_q[slot]) && t.slot_q[slot] != kPlaceholderQ;
}

// Asks in both orders and accepts a hit in either, since the matrix it is compared with is
// symmetric.
bool solver_finds_crossing_change(int i, int j) {
    const RationalKnotSlots& t = rational_knot_slots;
    return crossing_change_solutions(t.slot_p[i], t.slot_q[i], t.slot_p[j], t.slot_q[j]) > 0 ||
           crossing_change_solutions(t.slot_p[j], t.slot_q[j], t.slot_p[i], t.slot_q[i]) > 0;
}

// The data is what the program's own Velmora-X solver says: two knots are one move apart exactly
// when it finds a crossing change between them. Every pair with a knot of at most 10 crossings.
TEST(KnotDistanceData, OneMoveApartExactlyWhenTheSolverFindsACrossingChange) {
    ASSERT_TRUE(load()) << distance_error;
    int checked = 0;
    for (int i = 0; i < 277; ++i) {
        if (!holds_knot(i)) continue;
        for (int j = 0; j < kRationalSlots; ++j) {
            // Visits each unordered pair once. With i = 5, j = 3 is skipped because (3, 5) was
            // already checked, but j = 300 is kept because i never reaches 277.
            if (j == i || !holds_knot(j) || (j < 277 && j < i)) continue;
            checked++;
            bool solver = solver_finds_crossing_change(i, j);
            if (solver != distance_one_move(i, j))
                ADD_FAILURE() << rational_knot_slots.slot_p[i] << "/" << rational_knot_slots.slot_q[i] << " and "
                              << rational_knot_slots.slot_p[j] << "/" << rational_knot_slots.slot_q[j] << ": solver "
                              << solver;
        }
    }
    // Without this floor, a table whose slots all looked empty would pass with nothing compared.
    EXPECT_GT(checked, 200000);
    // Knots of unknotting number 1 that no twist region of their 4-plat unknots: one move from the
    // unknot (slot 0), both chiralities.
    const int unknotting_one[][2] = {{11, 4}, {13, 8}, {19, 11}, {21, 8}, {11, 3}, {13, 5}, {19, 7},
                                     {23, 5}, {25, 7}, {27, 8}, {29, 8}, {31, 12}, {35, 8},
                                     {37, 8}, {41, 16}, {43, 12}, {47, 13}, {49, 18}};
    for (const auto& f : unknotting_one)
        for (int q : {f[1], f[0] - f[1]}) {
            // The lookup takes pointers, so it gets copies, and f and q stay intact for the
            // messages. 11/4 is tried as 11/4 and as its mirror image 11/7.
            int p = f[0], qq = q;
            bool ok = true;
            int slot = find_rational_knot(rational_knot_slots.slot_p, rational_knot_slots.slot_q, &p, &qq, &ok);
            ASSERT_TRUE(ok) << f[0] << "/" << q;
            EXPECT_TRUE(distance_one_move(0, slot)) << f[0] << "/" << q;
        }
}

// The Velmora tool's copies (tDistvalues3.lzwe, the uncompressed tDistvalues3.dat) hold the same bits.
TEST(KnotDistanceData, VelmoraCopiesHoldTheSameMatrix) {
    ASSERT_TRUE(load()) << distance_error;
    std::ifstream raw(QX_SOURCE_HOME "/tables/tDistvalues3.dat", std::ios::binary);
    std::vector<char> bits((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    // Must hold before bits is indexed below: one bit per ordered pair of slots, so 1504 * 1504 /
    // 8 = 282752 bytes.
    ASSERT_EQ(bits.size(), size_t(kDistanceDataBytes));
    // Bits run row by row, lowest bit of each byte first. With 1504 slots, k = 1505 is bit 1 of
    // byte 188 and stands for row 1, column 1.
    for (size_t k = 0; k < size_t(kRationalSlots) * kRationalSlots; ++k)
        if (bool((bits[k / 8] >> (k % 8)) & 1) != distance_one_move(int(k / kRationalSlots), int(k % kRationalSlots))) {
            ADD_FAILURE() << "bit " << k;
            // One mismatch is enough; a shifted file could otherwise report a huge number of bits.
            break;
        }
    // The packed files are compared byte for byte without unpacking, so the same matrix packed
    // differently would fail here.
    std::ifstream a(kData, std::ios::binary), b(QX_SOURCE_HOME "/tables/tDistvalues3.lzwe", std::ios::binary);
    std::string ta((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    std::string tb((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ta, tb);
}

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
            // Testing the row alone is enough: an edge in an empty slot's column would need a
            // matching edge in its row, or the symmetry check reports it.
            if (e && !knot) ADD_FAILURE() << "edge at empty slot " << i;
        }
    }
    // An all-zero matrix would pass every check in the loop above.
    EXPECT_GT(edges, 0);
    // Crossing changes by hand: 3/1 = [3] -> [1]; 5/3 = [1,1,2] -> [1,1,0] = 1/1; 5/1 = [5] -> [3];
    // 7/5 = [1,2,2] -> [1,0,2] = 3/1... hence 5.2 is one move from 3.1 (its unknotting number is 1).
    struct Pair {
        // Slot indices, not fractions: 0 is the unknot, 1 is 3/1 and 3 is 5/3. The two false rows
        // catch a matrix with too many bits set.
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
        // The third number holds the flags. With 0x28 a fraction stands on either side of it; with
        // 0x68 the first two numbers are both table indices; with 0x18 they are an index and a
        // distance. Indices -1 and 1504 lie just outside the accepted range.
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
        // Each case therefore starts without data and has to load it again from kData.
        EXPECT_FALSE(distance_data_loaded()) << "an error discards the data";
    }
}

TEST(KnotDistanceTool, ShortestPathScriptAndSideScripts) {
    ScratchFolder folder("kd-scratch");
    // An empty path would make dir "/" and send the side scripts to the root folder.
    ASSERT_FALSE(folder.path().empty());
    const std::string dir = folder.path() + "/";
    distance_scratch_dir = dir;
    ScriptCapture cap;
    // 5/2 comes back as 5/3 in the output: 2 * 3 = 6 leaves 1 modulo 5, so both fractions name the
    // same knot. The final 7 becomes the 07 in the side scripts' file names.
    ASSERT_TRUE(knot_distance_main({3, 1, 0xa8, 5, 2, 7}, kData)) << distance_error;
    std::string s = cap.finish();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(s.rfind("% Quixoran\n% no temp files\n", 0), 0u);
    EXPECT_NE(s.find("Finding paths between 3/1 (3.1) and 5/3 (4.1) (knots #1 and #3 in table)"), std::string::npos);
    // Both knots are one move from the unknot, which gives a path of length 2; the answer also
    // says that no direct move joins them.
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

// The same session asks for one script without settling and then one with it: the second settles.
TEST(KnotDistanceTool, NoSettlingHoldsForItsOwnCallOnly) {
    ScratchFolder folder("kd-settle");
    ASSERT_FALSE(folder.path().empty());
    distance_scratch_dir = folder.path() + "/";
    // The order matters: 0xa8 has bit 0x80 set and 0x28 does not, so a setting left over from the
    // first call would show as missing settling in the second.
    for (int flags : {0xa8, 0x28}) {
        ScriptCapture cap;
        ASSERT_TRUE(knot_distance_main({3, 1, flags, 5, 2, 7}, kData)) << distance_error;
        const std::string s = cap.finish();
        const bool settles = !(flags & 0x80);
        // The surrounding newlines demand a line that is exactly "go", not a word containing it.
        EXPECT_EQ(s.find("\ngo\n") != std::string::npos, settles) << std::hex << flags;
        EXPECT_EQ(s.find("glue ") != std::string::npos, settles) << std::hex << flags;
    }
    distance_scratch_dir.clear();
}

TEST(KnotDistanceTool, WrongSizedDataFailsUntilAGoodFileIsGiven) {
    ScratchFolder folder("kd-small");
    ASSERT_FALSE(folder.path().empty());
    std::string bad = folder / "small.lzwe";
    FILE* f = std::fopen(bad.c_str(), "wb");
    const unsigned char file[] = {'L', 'Z', 'W', 'E', 1, 0, 0, 0, 9, 0, 0, 0, 0x61, 0x00};
    std::fwrite(file, 1, sizeof file, f);
    std::fclose(f);
    set_distance_error("");  // discard data an earlier test loaded
    // The second round shows that a failed load is not mistaken for loaded data on the next call.
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(knot_distance_main({3, 1, 0}, bad));
        EXPECT_EQ(distance_error, "!oh no! 1 != 282752!!\n");
        EXPECT_FALSE(distance_data_loaded());
    }
    EXPECT_TRUE(load());
}

TEST(KnotDistanceTool, UnescapeHexArgument) {
    // A # and two hex digits become one character: #41 is A, and #2d3 gives - followed by a plain
    // 3. With fewer than two digits, or with non-hex ones, the text stays unchanged.
    const char* cases[][2] = {{"a#41b", "aAb"}, {"#2d3", "-3"}, {"end#", "end#"}, {"end#4", "end#4"}, {"#zz", "#zz"}};
    for (auto& c : cases) EXPECT_EQ(unescape_hex_argument(c[0]), c[1]) << c[0];
}

}  // namespace
