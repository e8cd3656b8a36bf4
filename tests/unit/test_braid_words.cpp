// Braid words: the expansion of the grammar (products, brackets, powers, '@'), the parse errors and
// the bounds on powers, random words against a direct interpreter, the strands built from the bead
// paths (bead counts, the permutation, the spacings, crossing signs through the writhe), the bead
// and strand limits, and the TeX macros, also typeset by plain TeX where it is installed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "invariants/braid_words.h"
#include "invariants/crossings.h"
#include "invariants/parse_pool.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"
#include "output_capture.h"
#include "tests/scratch_folder.h"

namespace {

// A letter limit that the words in the expansion tests stay far below, so a failure there points
// at the grammar and not at the limit. Random words nest at most five levels and each level at
// most triples the letters, which gives 243 at the most.
constexpr int kPlenty = 1000000;

TEST(BraidExpansion, Words) {
    const std::pair<const char*, const char*> rows[] = {
        {"abab", "abab"},
        {"aB", "aB"},
        {"(ab)^3", "ababab"},
        {"a^3b^2", "aaabb"},
        {"A^2b", "AAb"},
        {"(aB)^2c", "aBaBc"},
        {"a^12", "aaaaaaaaaaaa"},
        {"[ab]@2", "abab"},
        {"0a", "0a"},
        {"a*0", "a0"},
        // '^' binds tighter than the product and applies left to right.
        {"ab^2", "abb"},
        {"a^2^3", "aaaaaa"},
        {"(ab^2)^2c", "abbabbc"},
        {"((a)(B))^2", "aBaB"},
        {"a^0b", "b"},
        {"(ab)^0", ""},
        {"a^01", "a"},
        {"Abba*rocks", "Abbarocks"},
    };
    for (const auto& row : rows) {
        CaptureOutput out;
        BraidExpansion e = expand_braid_word(row.first, kPlenty);
        // Both flags are needed: reached alone is also true for a word followed by a stray token,
        // as ParseErrors shows.
        EXPECT_TRUE(e.parsed && e.reached) << row.first << ": " << out.take();
        EXPECT_EQ(e.letters, row.second) << row.first;
    }
}

TEST(BraidExpansion, ImpliedProductsAreWrittenOut) {
    const std::pair<const char*, const char*> rows[] = {
        {"ab", "a*b"}, {"a(bc)^2", "a*(b*c)^2"}, {"a^3b", "a^3*b"}, {"(a)(b)", "(a)*(b)"},
        {"a", "a"},    {"a*b", "a*b"},           {"[a]@2", "(a)^2"}, {"a0b", "a0*b"},
    };
    for (const auto& row : rows) {
        // The function takes a writable char pointer, so the literal is copied first. Only the
        // returned text is compared, not what is left in the copy.
        std::string word = row.first;
        EXPECT_EQ(preprocess_braid_word(&word[0]), row.second) << row.first;
    }
}

// A stray token after a complete word: the word is expanded (and would be built) first, then the
// error follows; an incomplete word reaches nothing.
TEST(BraidExpansion, ParseErrors) {
    struct Row {
        const char* word;
        // Whether a complete word was found before the error; letters then holds its expansion,
        // although parsed is false.
        bool reached;
        const char* letters;
    };
    // The stray token follows from where the '*' is written. "a0b" becomes "a0*b" with no product
    // before the 0, so the word ends after "a" and the 0 is the stray token. "abc2" becomes
    // "a*b*c2" and stops at the 2 in the same way.
    const Row rows[] = {{"a0b", true, "a"}, {"abc2", true, "abc"}, {"ab)", true, "ab"}, {"a#", true, "a"},
                        {"(ab", false, ""}, {"a^", false, ""},     {"^2", false, ""},   {"a**b", false, ""},
                        {"", false, ""},    {"()", false, ""},     {"a^b", false, ""}};
    for (const Row& r : rows) {
        CaptureOutput out;
        BraidExpansion e = expand_braid_word(r.word, kPlenty);
        EXPECT_FALSE(e.parsed) << r.word;
        EXPECT_EQ(e.reached, r.reached) << r.word;
        EXPECT_EQ(e.letters, r.letters) << r.word;
        EXPECT_EQ(out.take(), " *** Braid error: parse error\n") << r.word;
    }
}

TEST(BraidExpansion, PowersAreBoundedBeforeTheyAreExpanded) {
    struct Row {
        const char* word;
        const char* message;
    };
    // The innermost a^999 fits within 20000. The next power would give 999 * 999 = 998001 letters
    // and is refused there, so the outermost power never counts. The twenty-digit power exceeds
    // even a 64-bit integer, so the cap has to hold while the digits are being read.
    const Row rows[] = {
        {"((a^999)^999)^999", " *** Braid error: expansion of 998001 letters is beyond the bead limit (20000)\n"},
        {"(ab)^10001", " *** Braid error: expansion of 20002 letters is beyond the bead limit (20000)\n"},
        {"a^99999999999999999999", " *** Braid error: power above 1000000\n"},
        {"a^1000001", " *** Braid error: power above 1000000\n"},
    };
    for (const Row& r : rows) {
        CaptureOutput out;
        BraidExpansion e = expand_braid_word(r.word, 20000);
        EXPECT_FALSE(e.parsed || e.reached) << r.word;
        EXPECT_EQ(out.take(), r.message) << r.word;
    }
    // The cap itself and empty strings raised to it are fine.
    EXPECT_EQ(expand_braid_word("(a^0)^1000000", 20000).letters, "");
    // The limit is inclusive: exactly 20000 letters pass, while 20002 are refused above.
    EXPECT_EQ(expand_braid_word("a^20000", 20000).letters.size(), 20000u);
    // No block may stay in the parse pool, neither after the words expanded here nor after those
    // refused halfway through a parse.
    EXPECT_EQ(parse_pool_block_count(), 0);
}

TEST(BraidExpansion, StackLimit) {
    CaptureOutput out;
    BraidExpansion deep = expand_braid_word((std::string(4000, '(') + "a" + std::string(4000, ')')).c_str(), kPlenty);
    EXPECT_EQ(deep.letters, "a");
    EXPECT_TRUE(deep.parsed);
    // The depth limit must lie between 4000 and 10000 nested brackets. Going past it has to end in
    // a message, with nothing reached.
    BraidExpansion too_deep =
        expand_braid_word((std::string(10000, '(') + "a" + std::string(10000, ')')).c_str(), kPlenty);
    EXPECT_FALSE(too_deep.reached);
    // The capture spans both calls, so this also checks that the word of 4000 brackets printed
    // nothing.
    EXPECT_EQ(out.take(), " *** Braid error: parser stack overflow\n");
}

// Random words of the grammar, written with every spelling it allows (implied or written
// products, [ ] or ( ), @ or ^), expand to the letters a direct interpreter gives.
struct RandomWord {
    std::string text;
    std::string letters;
    // True when the outermost operation is a product. Such a text needs brackets before a power is
    // attached, because a*b^2 means abb and not abab.
    bool is_product;
};

// Builds the text and its expected letters side by side, so the expectation never passes through
// the parser under test. Each recursive call lowers depth by one, and at depth 0 a single
// generator ends the recursion. Every branch returns a text of at least one character, which the
// look at b.text[0] relies on.
RandomWord random_word(std::mt19937& rng, int depth) {
    // Gives 0 to n - 1. The standard fixes the sequence of mt19937 but not the results of its
    // distributions, so taking the remainder yields the same words with every standard library.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // 0 is a single generator, 1 a product, 2 a bracket and 3 a power.
    int kind = depth <= 0 ? 0 : pick(4);
    if (kind == 0) {
        const char* alphabet = "abcdeABCDE0";
        // The 11 must stay equal to the length of the alphabet.
        char c = alphabet[pick(11)];
        return RandomWord{std::string(1, c), std::string(1, c), false};
    }
    if (kind == 1) {
        RandomWord a = random_word(rng, depth - 1), b = random_word(rng, depth - 1);
        // A product may be implied where the preprocessing writes the '*': before a letter or a
        // bracket (a '0' generator or a bracket after '^' digits would read differently).
        bool implied = (std::isalpha(static_cast<unsigned char>(b.text[0])) || b.text[0] == '(' || b.text[0] == '[') &&
                       pick(2);
        return RandomWord{a.text + (implied ? "" : "*") + b.text, a.letters + b.letters, true};
    }
    if (kind == 2) {
        RandomWord a = random_word(rng, depth - 1);
        bool square = pick(2);
        return RandomWord{(square ? "[" : "(") + a.text + (square ? "]" : ")"), a.letters, false};
    }
    RandomWord a = random_word(rng, depth - 1);
    // Powers run from 0 to 3. A power of 0 leaves the letters empty, so words that expand to
    // nothing are covered as well.
    int n = pick(4);
    // A power of a power stays without brackets, as in a^2^3, which tests that powers apply from
    // left to right.
    std::string base = a.is_product ? "(" + a.text + ")" : a.text;
    std::string repeated;
    for (int k = 0; k < n; k++) repeated += a.letters;
    return RandomWord{base + (pick(2) ? "^" : "@") + std::to_string(n), repeated, false};
}

TEST(BraidExpansion, RandomWordsMatchADirectInterpreter) {
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 2000; trial++) {
        // Depths cycle through 1 to 5, which mixes short words with nested ones.
        RandomWord w = random_word(rng, 1 + trial % 5);
        CaptureOutput out;
        BraidExpansion e = expand_braid_word(w.text.c_str(), kPlenty);
        ASSERT_TRUE(e.parsed) << w.text << ": " << out.take();
        ASSERT_EQ(e.letters, w.letters) << w.text;
    }
}

// ---- Strands ----

class BraidStrands : public ::testing::Test {
  protected:
    void SetUp() override {
        // The arrays are shared by all tests in the process and may have been left at any size, so
        // they are grown only when they are too small.
        if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
        if (knot.component_capacity < 1022) allocate_components(1022, 1);
        set_default_parameters();
        set_xing_projection_index(kXingZ);
    }
    void TearDown() override {
        set_default_parameters();
        // BeadLimit and TooManyStrands leave very small arrays behind; later tests in the same
        // process must not inherit them.
        if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
        if (knot.component_capacity < 1022) allocate_components(1022, 1);
    }
    // Builds a braid without TeX output (the 0 and the two empty names). With -1 strands the word
    // alone sets the count. The word is copied because build_braid_knot takes a writable pointer.
    bool build(char quality, int strands, const char* word, std::string* printed = nullptr) {
        std::string w = word;
        CaptureOutput out;
        bool built = build_braid_knot(quality, strands, 0, "", "", &w[0]);
        // Filled on failure too, so callers can check the message of a refused word.
        if (printed) *printed = out.take();
        return built;
    }
    // Each strand is one component, numbered by its starting position from the left.
    std::vector<int> strand_lengths() {
        std::vector<int> n;
        for (int c = 0; c < knot.component_count; c++) n.push_back(component_bead_count(c));
        return n;
    }
    static int writhe() { return linking_numbers_and_writhe(0, 1, 0, 0, "", "", 0); }
    Vec3 bead(int b) { return knot.bead_positions[b]; }
};

// Beads per step: crossing strands gain 2 (c), 3 moving right and 2 moving left (r), 8 (l, s);
// strands that do not cross gain 1 (c, r) or 4 (l, s).
TEST_F(BraidStrands, BeadsPerStrandForEachQuality) {
    struct Row {
        char quality;
        int strands;
        const char* word;
        std::vector<int> lengths;
    };
    // Every strand starts with one bead. For "ab" in quality c, strand 0 crosses twice: 1 + 2 + 2
    // = 5. Strand 1 crosses in a and runs straight in b: 1 + 2 + 1 = 4. Strand 2 runs straight and
    // then crosses: 1 + 1 + 2 = 4.
    const std::vector<Row> rows = {
        {'c', 3, "ab", {5, 4, 4}}, {'c', 3, "a", {3, 3, 2}}, {'r', 3, "a", {4, 3, 2}},
        {'l', 3, "a", {9, 9, 5}},  {'s', 3, "a", {9, 9, 5}}, {'c', -1, "0a", {4, 4}},
        {'c', -1, "b", {2, 3, 3}}, {'c', 4, "B", {2, 3, 3, 2}}, {'c', -1, "aaa", {7, 7}},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(build(r.quality, r.strands, r.word)) << r.quality << " " << r.word;
        EXPECT_EQ(strand_lengths(), r.lengths) << r.quality << " " << r.word;
        for (int c = 0; c < knot.component_count; c++) EXPECT_EQ(knot.component_table[c].closed, 0);
        EXPECT_EQ(braid_quality, r.quality);
    }
}

TEST_F(BraidStrands, SpacingsAreTheSameForEveryQuality) {
    for (char q : {'c', 'r', 'l', 's'}) {
        // Changing the quality changes the number of beads but not the outline of the braid:
        // neighbouring strands stay 5.000056 apart and each letter goes down by 9.2.
        ASSERT_TRUE(build(q, -1, "a"));
        EXPECT_NEAR(braid_hspace.x, 5.000056, 1e-9) << q;
        EXPECT_NEAR(braid_hspace.y, 0, 1e-9) << q;
        EXPECT_NEAR(braid_hspace.z, 0, 1e-9) << q;
        EXPECT_NEAR(braid_vspace.x, 0, 1e-9) << q;
        EXPECT_NEAR(braid_vspace.y, -9.2, 1e-9) << q;
        EXPECT_NEAR(braid_vspace.z, 0, 1e-9) << q;
    }
}

// The strands end where the braid's permutation sends them, one step down per letter, and the
// braid is centred on the origin.
TEST_F(BraidStrands, StrandsFollowThePermutation) {
    ASSERT_TRUE(build('c', 3, "ab"));
    const double h = 5.000056, v = -9.2;
    // Three strands span two gaps and two letters make two steps down, so the top left corner lies
    // at (-5.000056, 9.2).
    Vec3 origin = {-(h * 2) / 2, -(v * 2) / 2, 0};
    EXPECT_NEAR(braid_origin.x, origin.x, 1e-9);
    EXPECT_NEAR(braid_origin.y, origin.y, 1e-9);
    const int end_position[3] = {2, 0, 1};  // a then b: 0 -> 1 -> 2, 1 -> 0 -> 0, 2 -> 2 -> 1
    for (int c = 0; c < 3; c++) {
        const ComponentRecord& r = knot.component_table[c];
        EXPECT_NEAR(bead(r.first_bead).x, origin.x + c * h, 1e-9) << c;
        EXPECT_NEAR(bead(r.first_bead).y, origin.y, 1e-9) << c;
        EXPECT_NEAR(bead(r.last_bead).x, origin.x + end_position[c] * h, 1e-4) << c;
        EXPECT_NEAR(bead(r.last_bead).y, origin.y + 2 * v, 1e-9) << c;
        // Each crossing must bring its strands back to height 0, or the next letter would start
        // from a shifted height.
        EXPECT_NEAR(bead(r.last_bead).z, 0, 1e-9) << c;
    }
}

// In a lower-case crossing the strand moving left is on top; a capital turns the crossing over.
TEST_F(BraidStrands, CapitalsNegateHeights) {
    ASSERT_TRUE(build('c', -1, "a"));
    // Each strand has three beads here, so bead 1 is the middle of strand 0 and bead 4 the middle
    // of strand 1.
    EXPECT_NEAR(bead(1).z, -0.6 - 1.3e-05, 1e-9);   // strand 0 moves right, under
    EXPECT_NEAR(bead(4).z, 0.600013, 1e-9);         // strand 1 moves left, over
    ASSERT_TRUE(build('c', -1, "A"));
    EXPECT_NEAR(bead(1).z, 0.6 + 1.3e-05, 1e-9);
    EXPECT_NEAR(bead(4).z, -0.600013, 1e-9);
}

// A lower-case letter is a crossing of sign +1 in the z projection, a capital one of -1, '0' none.
TEST_F(BraidStrands, WritheCountsTheLetters) {
    const std::pair<const char*, int> rows[] = {
        {"aaa", 3}, {"aBaB", 0}, {"AAA", -3}, {"(ab)^3", 6}, {"0a0", 1}, {"aBcD", 0}, {"abcBA", 1}, {"A^4b", -3},
    };
    for (char q : {'c', 'r', 'l'}) {
        for (const auto& row : rows) {
            ASSERT_TRUE(build(q, -1, row.first)) << row.first;
            EXPECT_EQ(writhe(), row.second) << q << " " << row.first;
        }
    }
}

TEST_F(BraidStrands, StrandCountIsTheLargerOfWordAndRequest) {
    // Generator number k swaps positions k and k + 1 and so needs k + 1 strands: z is the 26th and
    // needs 27. For "aC" the request of 2 gives way to the 4 that C needs, while for "a" the
    // request of 7 wins.
    const std::pair<std::pair<const char*, int>, int> rows[] = {
        {{"a", -1}, 2}, {{"A", -1}, 2}, {{"0", -1}, 1}, {{"c", -1}, 4}, {{"aC", 2}, 4}, {{"a", 7}, 7}, {{"z", -1}, 27},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(build('c', row.first.second, row.first.first)) << row.first.first;
        EXPECT_EQ(knot.component_count, row.second) << row.first.first;
    }
}

TEST_F(BraidStrands, BadWordsLeaveTheKnotAlone) {
    ASSERT_TRUE(build('c', -1, "aa"));
    int beads = knot.bead_count;
    std::string printed;
    EXPECT_FALSE(build('c', -1, "(1)", &printed));  // a generator digit other than 0
    EXPECT_EQ(printed, " *** syntax error in braid word\n");
    EXPECT_FALSE(build('c', -1, "(ab", &printed));
    EXPECT_FALSE(build('c', -1, "(a^999)^999", &printed));
    EXPECT_FALSE(build('c', -1, "a^", &printed));
    // A word refused for its text must not touch the knot built before it. This differs from
    // running out of beads while strands are being laid, which empties the knot (see BeadLimit).
    EXPECT_EQ(knot.bead_count, beads);
    EXPECT_EQ(knot.component_count, 2);
}

// Only the part before the stray token is built: in "a0b" the b is dropped, so there are two
// strands and not three. The build returns true although an error was printed.
TEST_F(BraidStrands, BuildThenStrayTokenStillBuilds) {
    for (const char* word : {"a0b", "a1", "a)"}) {
        std::string printed;
        EXPECT_TRUE(build('c', -1, word, &printed)) << word;
        EXPECT_EQ(printed, " *** Braid error: parse error\n") << word;
        EXPECT_EQ(strand_lengths(), (std::vector<int>{3, 3})) << word;
    }
}

TEST_F(BraidStrands, VerboseReport) {
    params.verbose = 2;
    std::string printed;
    ASSERT_TRUE(build('c', 3, "ab", &printed));
    // The 13 beads are the 5 + 4 + 4 of the three strands.
    EXPECT_EQ(printed, "3 string braid with 2 generators (13 beads)\nab\n");
}

TEST_F(BraidStrands, BeadLimit) {
    // Freed first so that the capacity really is 100, not the 20000 or more that SetUp provides;
    // the limit of 95 follows from it.
    free_knot_arrays();
    ASSERT_TRUE(allocate_beads(100, 1));
    ASSERT_TRUE(allocate_components(30, 1));
    std::string printed;
    // limit = 100 - 3 - 2 for the cheap paths; strand 1 starts past it after a^40 on strand 0.
    EXPECT_FALSE(build('c', 3, "a^40", &printed));
    EXPECT_EQ(printed, " *** too many beads in braid, limit is 95\n");
    // The 40 letters pass the check on the expansion, but strands 0 and 1 need 1 + 2 * 40 = 81
    // beads each. The limit is met only while building, when the old knot is already gone, so an
    // empty knot is left.
    EXPECT_EQ(knot.bead_count, 0);
    EXPECT_EQ(knot.component_count, 0);
    // A word longer than the limit is refused before anything is built.
    ASSERT_TRUE(build('c', -1, "a^20"));
    EXPECT_FALSE(build('c', -1, "a^96", &printed));
    EXPECT_EQ(printed, " *** Braid error: expansion of 96 letters is beyond the bead limit (95)\n");
    // Still the braid of a^20: two strands of 1 + 2 * 20 = 41 beads.
    EXPECT_EQ(knot.bead_count, 82);
    // Many strands of an empty word stay inside the arrays too.
    ASSERT_TRUE(allocate_components(300, 1));
    CaptureOutput out;
    // Called directly because the parser rejects an empty word. Each strand still has its starting
    // bead, so 200 strands exceed the 95 beads although the component table has room for them.
    EXPECT_FALSE(braid_strands_to_knot(200, 0, ""));
    EXPECT_EQ(out.take(), " *** too many beads in braid, limit is 95\n");
    EXPECT_EQ(knot.bead_count, 0);
}

TEST_F(BraidStrands, TooManyStrands) {
    free_knot_arrays();
    ASSERT_TRUE(allocate_beads(1000, 1));
    ASSERT_TRUE(allocate_components(3, 1));
    ASSERT_TRUE(build('c', -1, "a"));
    std::string printed;
    EXPECT_FALSE(build('c', -1, "z", &printed));
    EXPECT_EQ(printed, " *** too many strings in braid to make knot\n");
    // The strand count is checked before the knot is changed, so the two strands of "a" remain.
    EXPECT_EQ(knot.component_count, 2);
}

TEST_F(BraidStrands, OtherPathsAndQualityLetters) {
    ASSERT_TRUE(build('c', -1, "a"));
    // A letter without paths keeps the last ones.
    ASSERT_TRUE(build('x', -1, "a"));
    EXPECT_EQ(strand_lengths(), (std::vector<int>{3, 3}));
    EXPECT_EQ(braid_quality, 'c');
    // Installed paths are used until another quality is chosen.
    const Vec3 straight[] = {{0, 0, 0}, {0, -3, 0}, {0, -6, 0}, {0, -9.2, 0}};
    // The first point coincides with the bead a strand already ends on, so four points add three
    // beads. The last point must lie one step of 9.2 down, to stay level with the crossing
    // strands.
    set_braid_path(BRAID_STRAIGHT_PATH, straight, 4);
    ASSERT_TRUE(build('c', 3, "a"));
    // Asking for the current quality again does not reload its paths: strand 2 has 1 + 3 = 4 beads
    // instead of 2.
    EXPECT_EQ(strand_lengths(), (std::vector<int>{3, 3, 4}));
    // A change of quality replaces all paths, the installed one included, so the straight strand
    // is back at 2 beads.
    ASSERT_TRUE(build('r', 3, "a"));
    EXPECT_EQ(strand_lengths(), (std::vector<int>{4, 3, 2}));
}

// ---- TeX ----

class BraidTex : public BraidStrands {
  protected:
    void SetUp() override {
        BraidStrands::SetUp();
        std::string templ_pattern = scratch_base() + "/qx_braid_texXXXXXX";
        char* templ = &templ_pattern[0];
        // mkdtemp replaces the six X in place, which is why it needs a writable buffer.
        ASSERT_TRUE(mkdtemp(templ));
        dir = templ;
    }
    void TearDown() override {
        std::system(("rm -rf '" + dir + "'").c_str());
        BraidStrands::TearDown();
    }
    // A file that can't be opened reads as an empty string, so the comparison fails with a
    // readable message.
    static std::string read_file(const std::string& path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir;
};

TEST_F(BraidTex, Macros) {
    // The macro follows the word as typed, not its expansion. Generators are numbered from 1, a
    // capital's inverse merges with its power (B^2 gives -2), a written '*' becomes \relax, and a
    // 0 prints nothing.
    const std::pair<const char*, const char*> rows[] = {
        {"aB^2", "\\def\\M{$ \\sigma_{1}\\sigma_{2}^{-2} $}\n"},
        {"(ab)^3", "\\def\\M{$ (\\sigma_{1}\\sigma_{2})^{3} $}\n"},
        {"a*b", "\\def\\M{$ \\sigma_{1} \\relax \\sigma_{2} $}\n"},
        {"[ab]@12", "\\def\\M{$ (\\sigma_{1}\\sigma_{2})^{12} $}\n"},
        {"aB*0c", "\\def\\M{$ \\sigma_{1}\\sigma_{2}^{-1}  \\relax \\sigma_{3} $}\n"},
        // A power of a bracket of inverses is the power itself.
        {"(AB)^2", "\\def\\M{$ (\\sigma_{1}^{-1} \\sigma_{2}^{-1} )^{2} $}\n"},
        {"Z", "\\def\\M{$ \\sigma_{26}^{-1}  $}\n"},
    };
    for (const auto& row : rows) {
        // One file per row, named by its index: macros are appended, so a shared file would hold
        // the earlier rows too.
        std::string file = dir + "/" + std::to_string(&row - rows);
        std::string w = row.first;
        CaptureOutput out;
        EXPECT_TRUE(build_braid_knot('c', -1, 1, file.c_str(), "M", &w[0])) << row.first;
        EXPECT_EQ(out.take(), "TeX written to file `" + file + ".tex'.\n");
        EXPECT_EQ(read_file(file + ".tex"), row.second) << row.first;
    }
}

TEST_F(BraidTex, AppendsAndKeepsAGivenSuffix) {
    std::string file = dir + "/Braids.TeX";
    CaptureOutput out;
    write_braid_tex("ab", file.c_str(), "first");
    write_braid_tex("A", file.c_str(), "second");
    EXPECT_EQ(out.take(), "TeX written to file `" + file + "'.\nTeX written to file `" + file + "'.\n");
    EXPECT_EQ(read_file(file), "\\def\\first{$ \\sigma_{1}\\sigma_{2} $}\n\\def\\second{$ \\sigma_{1}^{-1}  $}\n");
}

TEST_F(BraidTex, WrittenEvenWhenTheWordFailsAndTheBraidBuiltWhenTheFileFails) {
    std::string file = dir + "/bad";
    std::string w = "(ab";
    CaptureOutput out;
    EXPECT_FALSE(build_braid_knot('c', -1, 1, file.c_str(), "M", &w[0]));
    // The macro is written although the word doesn't parse, and the missing bracket stays missing.
    EXPECT_EQ(read_file(file + ".tex"), "\\def\\M{$ (\\sigma_{1}\\sigma_{2} $}\n");
    // Drops the messages of the failed word so that the next check sees only the file error.
    out.take();
    std::string nowhere = dir + "/no/such/folder/x";
    w = "aaa";
    EXPECT_TRUE(build_braid_knot('c', -1, 1, nowhere.c_str(), "M", &w[0]));
    EXPECT_EQ(out.take(), " *** can't open file `" + nowhere + ".tex'\n");
    EXPECT_EQ(knot.component_count, 2);
    EXPECT_EQ(writhe(), 3);
}

// Plain TeX reads a written macro file and typesets the macros without an error.
TEST_F(BraidTex, PlainTexTypesetsTheMacros) {
    if (std::system("command -v tex > /dev/null 2>&1") != 0) GTEST_SKIP() << "plain TeX (texlive-binaries) not installed";
    std::string macros = dir + "/macros";
    CaptureOutput out;
    // All five macros are appended to one file. Their names are letters only, since a TeX control
    // word can't contain digits.
    const std::pair<const char*, const char*> words[] = {
        {"aB^2", "one"}, {"(ab)^3", "two"}, {"a*b", "three"}, {"(AB)^2c*0D", "four"}, {"[aBc]@10", "five"}};
    for (const auto& w : words) {
        std::string word = w.first;
        ASSERT_TRUE(build_braid_knot('c', -1, 1, macros.c_str(), w.second, &word[0]));
    }
    {
        std::ofstream doc(dir + "/doc.tex");
        // The input name is relative, so TeX has to run inside the scratch folder.
        doc << "\\input macros.tex\n\\one\\par\\two\\par\\three\\par\\four\\par\\five\n\\bye\n";
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The folder is changed only in the child, which leaves the working directory of the test
        // process alone. _exit skips the exit handlers and buffered output inherited from the
        // parent; codes 2 and 3 tell a failed chdir from a failed exec.
        if (chdir(dir.c_str()) != 0) _exit(2);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        // With these options TeX never waits for input at an error but stops with a nonzero
        // status, so the waitpid below can't hang on a prompt.
        execlp("tex", "tex", "-interaction=nonstopmode", "-halt-on-error", "doc.tex", static_cast<char*>(nullptr));
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir + "/doc.log");
    std::string log = read_file(dir + "/doc.log");
    // TeX starts each error message in its log with an exclamation mark at the beginning of a
    // line.
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
    EXPECT_NE(log.find("Output written on doc.dvi (1 page"), std::string::npos) << log;
}

}  // namespace
