// The output routine and the message reporter: limits, repeat suppression, counting, silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/output.h"
#include "core/parameters.h"
#include "core/vec.h"

namespace {

// Runs the print and report functions with capture on and compares the collected text exactly.
// What they work on is global (parameters, message counter, repeat memory, output streams), so the
// fixture sets known values before each test and puts defaults back after it. Captured text
// accumulates over calls, which is why the tests clear it between checks. A leading "!" marks a
// message as an error; other messages are statuses and can be dropped as repeats.
struct OutputTest : ::testing::Test {
    void SetUp() override {
        set_default_parameters();
        capture_output = 1;
        captured_output.clear();
        // Puts a known text in the repeat memory, so a status left by an earlier test cannot
        // suppress the first one here; the clear that follows drops the line this prints.
        report_message("!reset the repeat memory");
        captured_output.clear();
    }
    void TearDown() override {
        capture_output = 0;
        captured_output.clear();
        unattended_run = 0;
        set_default_parameters();
    }
};

TEST_F(OutputTest, RepeatedStatusMessagesPrintOnce) {
    struct {
        const char* text;
        bool printed;
    } sequence[] = {
        {"hello world", true},
        {"hello worms", false},  // same first nine characters
        {"hello", false},         // k = 4: "hell" is what the last message began with
        {"!error", true},
        {"!error", true},          // errors always print
        {"x", false},              // one character: never printed
        {"", false},
        {"status one", true},
        {"status two", true},      // the tenth character does not take part
        {"status tw", false},
    };
    int count = message_count;
    for (const auto& m : sequence) {
        captured_output.clear();
        report_message(m.text);
        std::string body = m.text[0] == '!' ? m.text + 1 : m.text;
        EXPECT_EQ(captured_output, m.printed ? " *** " + body + "\n" : "") << m.text;
    }
    // Suppressed messages count too: ten calls add ten, although only five lines were printed.
    EXPECT_EQ(message_count, count + 10);
    EXPECT_EQ(params.panic, 1);
}

TEST_F(OutputTest, ExhibitModeNeitherPrintsNorCounts) {
    unattended_run = 1;
    int count = message_count;
    report_message("!quiet please");
    report_message("a status");
    EXPECT_EQ(captured_output, "");
    EXPECT_EQ(message_count, count);
}

TEST_F(OutputTest, PrintLimitIs398Characters) {
    // 397 letters plus the newline make exactly 398, so the newline counts towards the limit.
    std::string ok(397, 'a');
    ok += "\n";
    print_text(ok.c_str());
    EXPECT_EQ(captured_output, ok);
    captured_output.clear();
    // One character over: none of the text comes out, only the report with its length.
    std::string too_long(399, 'b');
    print_text(too_long.c_str());
    EXPECT_EQ(captured_output, " *** output length (399) is too long!!\n");
}

TEST_F(OutputTest, LongTextsPrintWholeInOrder) {
    std::string text;
    // A cycling alphabet lets a lost or misplaced piece show up, which one repeated letter would
    // hide.
    for (int i = 0; i < 1000; i++) text.push_back(static_cast<char>('a' + i % 26));
    print_std_string(text);
    EXPECT_EQ(captured_output, text);
    captured_output.clear();
    print_format("%s|%s", text.c_str(), text.c_str());
    EXPECT_EQ(captured_output, text + "|" + text);
    captured_output.clear();
    Vec3 v{1e300, -1e300, 0.5};
    print_vector_values(v);
    // 1e300 takes 301 digits before the point, so the three values need 627 characters: beyond the
    // print limit, within this buffer.
    char expect[1200];
    std::snprintf(expect, sizeof expect, "%f %f %f", 1e300, -1e300, 0.5);
    EXPECT_EQ(captured_output, expect);
}

TEST_F(OutputTest, FormattedPrintsReportTheRealLengthOfAnOverlongText) {
    std::string word(500, 'w');
    print_formatted_string("<%s>\n", word.c_str());
    // 500 letters, two brackets and the newline give 503, the length before any cut.
    EXPECT_EQ(captured_output, " *** output length (503) is too long!!\n");
    captured_output.clear();
    print_formatted_int("%d\n", 42);
    print_formatted_long("%ld\n", 1234567890123L);
    print_formatted_double("%.3f\n", 2.5);
    print_optional_string(nullptr);
    print_optional_string("here");
    params.verbose = 0;
    print_if_verbose("not shown\n");
    params.verbose = 2;
    print_if_verbose("shown\n");
    EXPECT_EQ(captured_output, "42\n1234567890123\n2.500\n<< none >>\nhere\nshown\n");
}

TEST_F(OutputTest, FormattedReportsAreCutToTheirBuffer) {
    std::string word(600, 'z');
    // The opening "!bad `" uses 6 of the 399 characters, leaving room for 393 letters; the closing
    // quote is lost.
    report_formatted_string("!bad `%s'", word.c_str());
    // 399 characters reach the reporter; without the "!" 398 pass the output limit.
    EXPECT_EQ(captured_output, " *** bad `" + std::string(393, 'z') + "\n");
    captured_output.clear();
    report_formatted_int("!count %d", 3);
    report_formatted_double("!value %.1f", 1.5);
    report_formatted_pair("!pair %.0f %.0f", 1, 2);
    report_format("!fmt %s %d", "a", 7);
    EXPECT_EQ(captured_output, " *** count 3\n *** value 1.5\n *** pair 1 2\n *** fmt a 7\n");
}

TEST_F(OutputTest, SilenceKeepsTheRecordButNotTheScreenOrEcho) {
    FILE* record = std::tmpfile();
    FILE* echo = std::tmpfile();
    ASSERT_TRUE(record && echo);
    record_stream = record;
    echo_stream = echo;
    params.silent = 1;
    print_text("one\n");
    report_message("!two");
    params.silent = 0;
    print_text("three\n");
    // Both streams are detached before the lambda below closes their files, or later output would
    // write to a closed file.
    record_stream = nullptr;
    echo_stream = nullptr;
    auto contents = [](FILE* f) {
        std::string s;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    };
    EXPECT_EQ(contents(record), "one\n *** two\nthree\n");
    EXPECT_EQ(contents(echo), "three\n");
    EXPECT_EQ(captured_output, "three\n");
}

}  // namespace
