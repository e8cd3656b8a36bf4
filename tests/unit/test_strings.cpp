// String utilities: splitting, replacing, affix tests, trimming, plurals, chunking and the
// caller-buffer functions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/strings.h"
#include "tests/scratch_folder.h"

using Fields = std::vector<std::string>;

// Keeping empty fields gives one field more than there are delimiters: "a,,b," has three commas
// and so four fields, the last one empty. By the same rule an empty text gives one empty field,
// and dropping empties turns that into no fields at all.
TEST(Strings, SplitString) {
    struct {
        const char* delimiter;
        const char* text;
        bool drop_empty;
        Fields expect;
    } rows[] = {
        {",", "a,,b,", false, {"a", "", "b", ""}},
        {",", "a,,b,", true, {"a", "b"}},
        {",", "", false, {""}},
        {",", "", true, {}},
        {",", ",a", false, {"", "a"}},
        {"aa", "aaa", false, {"", "a"}},  // occurrences do not overlap
        {"", "abc", false, {}},           // empty delimiter: no fields
        {"---\n", "x---\ny", false, {"x", "y"}},
        {" ", "  1 255   44   green   turf", true, {"1", "255", "44", "green", "turf"}},
        {"ab", "a", false, {"a"}},  // delimiter longer than the rest of the text
    };
    for (const auto& r : rows) EXPECT_EQ(split_string(r.delimiter, r.text, r.drop_empty), r.expect) << r.text;
}

// Matches are taken left to right and the scan resumes after the inserted text. "aaaa" has matches
// at 0 and 2 and becomes "aa"; rescanning would shrink it further, and for "ab" to "abab", where
// the replacement holds the search text, it would not end.
TEST(Strings, ReplaceAll) {
    struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expect;
    } rows[] = {
        {"aaaa", "aa", "a", "aa"},  // no rescanning of the replacement
        {"a.b.c", ".", "::", "a::b::c"},
        {"abc", "", "x", "abc"},  // an empty from text must end: the text is left unchanged
        {"abab", "ab", "abab", "abababab"},
        {"xyz", "q", "r", "xyz"},
    };
    for (const auto& r : rows) {
        std::string t = r.text;
        replace_all(t, r.from, r.to);
        EXPECT_EQ(t, r.expect) << r.text;
    }
    std::string t = "cat dog";
    // The first list holds the search texts and the second their replacements: "cat dog" becomes
    // "dog dog", then "bird bird". The third search text has no partner and must leave the result
    // alone.
    replace_all_pairs(t, {"cat", "dog", "bird"}, {"dog", "bird"});  // later pairs see earlier results
    EXPECT_EQ(t, "bird bird");
}

TEST(Strings, AffixTests) {
    // The empty affix is treated unevenly: it is no prefix, yet it counts as a suffix and as
    // contained text. Callers that pass a possibly empty prefix depend on this.
    EXPECT_FALSE(starts_with("abc", ""));
    EXPECT_TRUE(ends_with("abc", ""));
    EXPECT_TRUE(string_contains("abc", ""));
    EXPECT_TRUE(starts_with("abc", "ab"));
    EXPECT_FALSE(starts_with("ab", "abc"));
    EXPECT_TRUE(ends_with("plot.eps", ".eps"));
    EXPECT_FALSE(ends_with("plot.EPS", ".eps"));
    // The suffix is longer than the text, so the lengths have to be compared before the
    // characters.
    EXPECT_FALSE(ends_with("s", "eps"));
    std::string name = "knot";
    append_if_missing(".qxs", name);
    // The second call must change nothing, since the suffix is already there.
    append_if_missing(".qxs", name);
    EXPECT_EQ(name, "knot.qxs");
}

TEST(Strings, TrimAndCase) {
    EXPECT_EQ(trim_string("  ab  ", " "), "ab");
    EXPECT_EQ(trim_string("     ", " "), "");
    // The second argument is a set of characters to strip, so an empty set strips nothing.
    EXPECT_EQ(trim_string("  ab  ", ""), "  ab  ");
    EXPECT_EQ(trim_string("\t\nab c\r\n", " \t\r\n"), "ab c");
    EXPECT_EQ(trim_leading("xxaxx", "x"), "axx");
    EXPECT_EQ(trim_trailing("xxaxx", "x"), "xxa");
    EXPECT_EQ(to_lower("MiXeD 42"), "mixed 42");
    EXPECT_EQ(capitalize("gumby"), "Gumby");
    // The letters after the first are lowered too, not just the first one raised.
    EXPECT_EQ(capitalize("ZOIK"), "Zoik");
    EXPECT_EQ(capitalize(""), "");
}

// Only a count of exactly 1 takes the singular, so 0 and -1 are plural. "alias" has its own plural
// form, while "Alias" misses the lookup and just gets an "s".
TEST(Strings, Pluralize) {
    struct {
        int count;
        const char* word;
        const char* expect;
    } rows[] = {
        {1, "file", "1 file"}, {0, "file", "0 files"}, {-1, "file", "-1 files"},
        {2, "alias", "2 aliases"}, {1, "alias", "1 alias"}, {3, "Alias", "3 Aliass"},  // exact lookup
    };
    for (const auto& r : rows) EXPECT_EQ(pluralize(r.count, r.word), r.expect);
}

TEST(Strings, ExplodeString) {
    const std::string poly =
        "z^-2.( a^-4 -2.a^-2 + 1 ) + ( a^-4 -3.a^-2 + 2 ) + z^2.( -2.a^-2 + 1 +a^2-a^4 ) + z^4.( 1 +a^2 )";
    // A limit of zero or below means no splitting, so the whole text comes back as one chunk.
    for (int limit : {0, 5, 10, 15, 20, 45, -3}) {
        Fields chunks = explode_string(" + ", poly, limit);
        std::string joined;
        for (size_t i = 0; i < chunks.size(); i++) {
            joined += chunks[i];
            // A chunk is closed at the first delimiter that makes it longer than the limit, and it
            // keeps that delimiter, which is why plain joining restores the text. The last chunk
            // is whatever remains, so neither rule binds it.
            if (limit > 0 && i + 1 < chunks.size()) {
                EXPECT_GT(chunks[i].size(), static_cast<size_t>(limit));
                EXPECT_TRUE(ends_with(chunks[i], " + "));
            }
        }
        EXPECT_EQ(joined, poly) << limit;
        if (limit <= 0) {
            EXPECT_EQ(chunks.size(), 1u);
        }
    }
    EXPECT_EQ(explode_string(",", "ab,cd,ef", 2), (Fields{"ab,", "cd,", "ef"}));
    EXPECT_EQ(explode_string(",", "ab,cd,ef", 3), (Fields{"ab,cd,", "ef"}));  // "ab," is not longer than 3
    // Unlike split_string, which gives one empty field here, an empty text gives no chunk.
    EXPECT_EQ(explode_string(",", "", 2), Fields{});
}

TEST(Strings, CharacterBufferFunctions) {
    char buf[32] = "a\nb\n";
    // The result 4 matches the length of the input, not the three characters left: the inner
    // newline becomes a space and the final one is dropped.
    EXPECT_EQ(newlines_to_spaces(buf), 4);
    EXPECT_STREQ(buf, "a b");
    // An empty string passes, so a caller that needs a number must test for emptiness itself.
    EXPECT_TRUE(is_all_digits(""));
    EXPECT_TRUE(is_all_digits("0123"));
    EXPECT_FALSE(is_all_digits("12a"));
    // The byte 0xB2 is negative where char is signed and is a superscript two in Latin-1; neither
    // may make it a digit.
    EXPECT_FALSE(is_all_digits("1\xb2"));
    EXPECT_TRUE(has_suffix_nocase(".EPS", "plot.eps"));
    EXPECT_TRUE(has_suffix_nocase("", "plot"));
    EXPECT_FALSE(has_suffix_nocase("long.eps", "s.eps"));
    // The suffix is matched without regard to case, so ".EPS" is not followed by a second ".eps".
    // The buffer has room to spare because the suffix is appended in place.
    char name[32] = "plot.EPS";
    add_suffix_if_missing(".eps", name);
    EXPECT_STREQ(name, "plot.EPS");
    char bare[32] = "plot";
    add_suffix_if_missing(".eps", bare);
    EXPECT_STREQ(bare, "plot.eps");
    // This set differs from isspace: backspace (8) counts as blank, while vertical tab (11) and
    // form feed (12) do not.
    for (int c : {8, 9, 10, 13, 32}) EXPECT_TRUE(is_blank_char(c)) << c;
    for (int c : {11, 12, 0, int('a'), 160}) EXPECT_FALSE(is_blank_char(c)) << c;
}

// The dot needs at least one character on each side, and an extension of three characters passes
// where one of five does not.
TEST(Strings, ShortExtension) {
    struct {
        const char* name;
        bool expect;
    } rows[] = {{"abc.", false}, {".abc", false}, {"a.bc", true}, {"abcdef.ghijk", false},
                {"a", false},    {"ab.cdef", true}, {"x.y", true}};
    for (const auto& r : rows) {
        // The function prints each character it looks at, so stdout is captured to keep the test
        // log readable.
        testing::internal::CaptureStdout();
        bool got = has_short_extension(r.name);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, r.expect) << r.name;
    }
    testing::internal::CaptureStdout();
    has_short_extension("ab.c");
    // The scan runs backwards from the end and stops at the dot: index 3, then index 2.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "checking `c' 3\nchecking `.' 2\n");
}

TEST(Strings, ListFilesSkipsFoldersAndHiddenEntries) {
    std::string dir_pattern = scratch_base() + "/qx_list_files_XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs this writable buffer, and dir
    // stays valid only while dir_pattern is unchanged.
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    std::fclose(std::fopen((d + "/one.k").c_str(), "w"));
    std::fclose(std::fopen((d + "/two.txt").c_str(), "w"));
    mkdir((d + "/sub").c_str(), 0700);
    Fields names = list_files(d);
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Fields{d + "/one.k", d + "/two.txt"}));

    // In the current folder names lose their "./" and hidden entries are skipped.
    char old[4096];
    // The working folder belongs to the whole process, so it is saved here and restored below
    // before the folder is removed.
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    std::fclose(std::fopen(".hidden", "w"));
    names = list_files(".");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Fields{"one.k", "two.txt"}));
    EXPECT_EQ(chdir(old), 0);
    EXPECT_TRUE(list_files(d + "/missing").empty());
    // rmdir refuses a folder that is not empty, so the hidden file has to go as well.
    std::remove((d + "/.hidden").c_str());
    std::remove((d + "/one.k").c_str());
    std::remove((d + "/two.txt").c_str());
    rmdir((d + "/sub").c_str());
    rmdir(dir);
}

TEST(Strings, PrintLinesAndSelfTest) {
    // Two channels are watched: capture_output sends the program's console text to
    // captured_output, while gtest captures what goes straight to stdout.
    capture_output = 1;
    captured_output.clear();
    print_lines("one\ntwo\n\nthree");
    EXPECT_EQ(captured_output, "one\ntwo\n\nthree");
    captured_output.clear();
    testing::internal::CaptureStdout();
    test_string_utilities();
    std::string stdout_text = testing::internal::GetCapturedStdout();
    capture_output = 0;
    EXPECT_EQ(stdout_text, "");  // the polynomial chunks rejoin: no "NOT SAME as" report
    EXPECT_NE(captured_output.find("exploding `a b c d e f g'\n|a||b||c||d||e||f||g|\n-------\n"),
              std::string::npos);
    EXPECT_NE(captured_output.find("|1||255||44||green||turf|\n"), std::string::npos);
    EXPECT_NE(captured_output.find("Gumby\nZoik\nAbcdeeeslkdfjsdl\n"), std::string::npos);
}
