// Index-list specifications: keywords, lists and ranges within bounds, the console messages of
// bad specifications, and the whole-file line reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/index_list.h"
#include "core/output.h"
#include "tests/scratch_folder.h"

using Indices = std::vector<int>;

namespace {

// Keeps the list even when ok is false, because the failure tests check which indices were
// gathered before the error.
struct ParseResult {
    Indices list;
    bool ok;
    std::string printed;
};

// Parses with the console text captured. The bounds are inclusive, and high comes before low, in
// the order parse_component_index_list takes them.
ParseResult parse(const char* text, int high, int low = 0) {
    ParseResult r;
    capture_output = 1;
    captured_output.clear();
    r.list = parse_component_index_list(text, r.ok, high, low);
    capture_output = 0;
    r.printed = captured_output;
    return r;
}

}  // namespace

// Only lists, ranges, odd and even count as specifications. A lone number and the words all and
// first do not, although the parser accepts them. The check looks at form only: 1,,2 passes here
// and fails when parsed.
TEST(IndexList, SpecificationGrammar) {
    struct {
        const char* text;
        bool spec;
    } rows[] = {
        {"7", false}, {"all", false}, {"", false}, {"-3", false}, {"3-", false}, {"1,a", false},
        {"first", false}, {"ODD", false}, {"1,2", true}, {"1-2", true}, {"odd", true}, {"even", true},
        {"1,,2", true}, {"2,0,3-4", true}, {"1 2", false},
    };
    for (const auto& r : rows) EXPECT_EQ(is_index_list_spec(r.text), r.spec) << r.text;
}

// Results come back sorted and without duplicates, whatever the order typed: 1-3,2-4 gives 1, 2,
// 3, 4.
TEST(IndexList, ParsesWithinBounds) {
    struct {
        const char* text;
        Indices expect;
    } rows[] = {
        {"2,0,3-4", {0, 2, 3, 4}}, {"1-3,2-4", {1, 2, 3, 4}}, {"odd", {1, 3}}, {"even", {0, 2, 4}},
        {"last", {4}},             {"first", {0}},            {"all", {0, 1, 2, 3, 4}}, {"4,4,4", {4}},
    };
    for (const auto& r : rows) {
        ParseResult p = parse(r.text, 4);
        EXPECT_TRUE(p.ok) << r.text;
        EXPECT_EQ(p.list, r.expect) << r.text;
        EXPECT_EQ(p.printed, "") << r.text;
    }
    // A negative low bound: negative indices are never odd (truncating remainder).
    ParseResult p = parse("odd", 2, -3);
    EXPECT_EQ(p.list, (Indices{1}));
    p = parse("even", 2, -3);
    // The remainder of -2 by 2 is 0, so negative even indices are found, unlike odd ones.
    EXPECT_EQ(p.list, (Indices{-2, 0, 2}));
}

TEST(IndexList, FailuresAndTheirMessages) {
    struct {
        const char* text;
        int high;
        const char* printed;
        // What the list holds after the failure: fields before the bad one stay, while a bad range
        // adds nothing. The row 9-5 prints two messages, since its order is wrong and its end 5 is
        // also above 4; 7-3 ends within bounds and prints one.
        Indices partial;
    } rows[] = {
        {"3-7", 4, "no component with index 7\n", {}},
        {"3-3", 4, "bad array spec!\n", {}},
        {"7-3", 4, "bad array spec!\n", {}},
        {"9-5", 4, "bad array spec!\nno component with index 5\n", {}},
        {"1,9", 4, "no component with index 9\n", {1}},
        {"1-2-3", 4, "bad array spec!\n", {}},
        {"1,,2", 4, "bad array spec!\n", {1}},            // an empty field fails the conversion
        {"1,99999999999", 4, "bad array spec!\n", {1}},   // beyond 32 bits
        {"abc", 4, "", {}},                               // not a specification: no message
        {"all", -1, "nothing loaded\n", {}},
        {"0", -1, "nothing loaded\n", {}},
    };
    for (const auto& r : rows) {
        ParseResult p = parse(r.text, r.high);
        EXPECT_FALSE(p.ok) << r.text;
        EXPECT_EQ(p.printed, r.printed) << r.text;
        EXPECT_EQ(p.list, r.partial) << r.text;
    }
}

TEST(IndexList, ReadTextFile) {
    std::string dir_pattern = scratch_base() + "/qx_read_text_XXXXXX";
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/long.txt";
    // The first line is more than twice the 200-byte buffer. The last has 199 characters, the most
    // that fit beside a terminator, and no newline after it.
    std::string text = std::string(450, 'x') + "\nshort\n" + std::string(199, 'y');
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    char line[200];
    EXPECT_EQ(read_text_file(dir, "long.txt", line), text);  // a line longer than the buffer comes back whole
    EXPECT_EQ(read_text_file(dir, "missing.txt", line), "");
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(dir);
}

TEST(IndexList, TryParseIndex) {
    bool ok = false;
    // This function's text is checked on standard output itself, so gtest's capture is used
    // instead of parse().
    testing::internal::CaptureStdout();
    // Leading blanks are skipped and the x after the digits is ignored, but the message quotes the
    // text unchanged.
    Indices v = try_parse_index("  42x", ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "`  42x' gives value is 42\nvalid\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, (Indices{42}));
    testing::internal::CaptureStdout();
    // v and ok still hold 42 and true from the first call, so the checks below show that a failure
    // resets both.
    v = try_parse_index("x", ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "not valid!\n");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(v.empty());
}
