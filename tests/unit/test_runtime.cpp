// Runtime services: dates, the stray-keystroke warning, percentages, assertion reports, the
// speech stand-in and the shell runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "core/dates.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/speech.h"
#include "core/runtime.h"
#include "tests/scratch_folder.h"

namespace {

// Holds output capture for one scope. Leaving the scope switches capture off but keeps the text,
// so the constructor clears it for the next test. Two of these must not overlap: the inner one
// would erase the outer one's text and end its capture.
struct Captured {
    Captured() {
        capture_output = 1;
        captured_output.clear();
    }
    ~Captured() { capture_output = 0; }
    std::string text() const { return captured_output; }
};

TEST(Dates, FormatDateInUtcAndLocalTime) {
    char buf[kDateTextSize];
    std::size_t n = format_date(buf, 1);
    EXPECT_EQ(n, std::string(buf).size());
    // weekday, day padded with a blank, month, year, time, zone: "Sat  5 Dec 2026 09:04:05 UTC"
    char weekday[8], month[8], zone[8];
    int day = 0, year = 0, h = -1, m = -1, sec = -1;
    // %d skips leading blanks, so a day padded to " 5" still parses. The widths 3 and 7 leave room
    // for the terminator in the 8-byte buffers.
    ASSERT_EQ(std::sscanf(buf, "%3s %d %3s %d %d:%d:%d %7s", weekday, &day, month, &year, &h, &m, &sec, zone), 8)
        << buf;
    // 3 + 1 + 2 + 1 + 3 + 1 + 4 + 1 + 8 + 1 + 3 = 28, counting the blanks between the fields.
    EXPECT_EQ(std::string(buf).size(), 28u) << buf;  // the day of month is padded to two places
    EXPECT_TRUE(std::string(zone) == "UTC" || std::string(zone) == "GMT") << buf;
    EXPECT_TRUE(day >= 1 && day <= 31 && year >= 2000 && h >= 0 && h < 24 && m >= 0 && m < 60) << buf;
    // Pins the local zone so that the check for its name does not depend on the machine; tzset
    // makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_GT(format_date(buf, 0), 0u);
    EXPECT_NE(std::string(buf).find("UTC"), std::string::npos) << buf;
    ASSERT_GT(format_date_locale(buf), 0u);
}

TEST(Dates, UtcTimeStamp) {
    char buf[32];
    format_utc_time(buf);
    int y = 0, mo = 0, d = 0, h = -1, m = -1, s = -1;
    char zone[8];
    ASSERT_EQ(std::sscanf(buf, "%4d-%2d-%2d %2d:%2d:%2d %7s", &y, &mo, &d, &h, &m, &s, zone), 7) << buf;
    // Ten characters of date, eight of time, three of zone and two blanks.
    EXPECT_EQ(std::string(buf).size(), 23u) << buf;
    EXPECT_STREQ(zone, "UTC");
    EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31) << buf;
}

// The first call here is taken as number 1. In 28 calls the hint falls on 4, 9, 14, 19 and 24 and
// the anger on 13 and 27, so no call prints both.
TEST(StrayKeystrokes, HintEveryFifthAndAngerEveryFourteenth) {
    const std::string hint = "\nMaybe you want to be typing into the command window?\n\n";
    const std::string anger = " *** Approaching maximum anger level!\n";
    std::string expected;
    Captured c;
    for (int i = 1; i <= 28; i++) {
        warn_typing_in_view();
        if (i % 5 == 4) expected += hint;
        if (i % 14 == 13) expected += anger;
    }
    EXPECT_EQ(c.text(), expected);
}

// 2/3 is 66.7 and must print 67, so the value is rounded, not cut off. A total of zero or less
// prints nothing.
TEST(Percentage, Table) {
    struct Row {
        int part, total;
        const char* text;
    } rows[] = {{1, 2, "- 50% \t"}, {1, 3, "- 33% \t"}, {2, 3, "- 67% \t"}, {5, 0, ""}, {0, -1, ""}, {3, 3, "- 100% \t"}};
    for (const Row& r : rows) {
        Captured c;
        print_percentage(r.part, r.total);
        EXPECT_EQ(c.text(), r.text) << r.part << "/" << r.total;
    }
}

// Without the quiet start: a percentage at each step (the interval 0), the line ended once, and
// the steps taken on the pool's threads counted but printed only by the meter's own thread.
TEST(Percentage, ProgressMeterPrintsOnItsOwnThreadOnly) {
    {
        Captured c;
        {
            // The meter lives in an inner scope so that whatever its destructor prints is still
            // captured.
            ProgressMeter meter(4, 0, 0);
            for (int k = 0; k < 4; k++) meter.advance();
            meter.finish();
            // A step after finish must add neither a percentage nor a second line end.
            meter.advance();
        }
        EXPECT_EQ(c.text(), "- 25% \t- 50% \t- 75% \t- 100% \t\n");
    }
    {
        Captured c;
        {
            ProgressMeter meter(3, 0, 0);
            std::thread other([&] { meter.advance(2); });
            // Joining first fixes the count at 2, so the next step gives 3 of 3. Without it the
            // main thread might count first and print 33%.
            other.join();
            meter.advance();
        }
        EXPECT_EQ(c.text(), "- 100% \t\n");
    }
    {
        Captured c;
        {
            ProgressMeter meter(3);  // quick: nothing at all
            for (int k = 0; k < 3; k++) meter.advance();
        }
        EXPECT_EQ(c.text(), "");
    }
}

// The message's leading exclamation mark is not printed, while the one at its end stays.
TEST(AssertionReport, ComplaintWithSourcePosition) {
    Captured c;
    report_assertion_failure("!THIS CAN'T HAPPEN!", 42, "model.cpp");
    EXPECT_EQ(c.text(), " *** THIS CAN'T HAPPEN!\n         Line 42 in file model.cpp\n");
}

// A fake speech program on a private PATH that records how it was called.
class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern_pattern = scratch_base() + "/qxspeechXXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer.
        char* pattern = &pattern_pattern[0];
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        out_ = dir_ + "/said";
        const char* path = std::getenv("PATH");
        // getenv returns null for an unset variable, from which a std::string must not be built.
        // The copy also outlives later setenv calls.
        saved_path_ = path ? path : "";
        secure_mode = 0;
    }
    // rmdir removes only an empty folder, so both files go first; removing one that a test did not
    // create merely fails.
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        secure_mode = 0;
        std::remove(out_.c_str());
        std::remove((dir_ + "/espeak-ng").c_str());
        rmdir(dir_.c_str());
    }
    void install_fake() {
        std::ofstream f(dir_ + "/espeak-ng");
        // The script writes its argument count and first argument on separate lines, because
        // printf repeats its format for each argument.
        f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out_ << "'\n";
        f.close();
        chmod((dir_ + "/espeak-ng").c_str(), 0755);
    }
    // Gives an empty string when the file does not exist, which is how a test sees that the fake
    // did not run.
    std::string said() {
        std::ifstream f(out_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir_, out_, saved_path_;
};

TEST_F(SpeechTest, TextIsOneArgumentAndNeverReadByAShell) {
    install_fake();
    setenv("PATH", dir_.c_str(), 1);
    const char* text = "disk full; touch /tmp/qx-owned $(id) `id` 'q' \"dq\"";
    EXPECT_GT(speak_text(text), 0);
    // The recorded text is read only after the speech program has ended, as it might otherwise be
    // missing or incomplete.
    wait_for_speech();
    EXPECT_EQ(said(), std::string("1\n") + text + "\n");
}

TEST_F(SpeechTest, NothingWithoutAProgramOrInSecureMode) {
    setenv("PATH", dir_.c_str(), 1);  // empty folder: no speech program
    EXPECT_EQ(find_speech_program(), nullptr);
    EXPECT_EQ(speak_text("hello"), 0);
    // With the program now installed, secure mode is the only reason left for the next call to
    // return 0.
    install_fake();
    secure_mode = 1;
    EXPECT_EQ(speak_text("hello"), 0);
    wait_for_speech();
    EXPECT_EQ(said(), "");
    secure_mode = 0;
    // Shows that the fake does work, so the empty result above came from secure mode.
    announce_message("hello");
    wait_for_speech();
    EXPECT_EQ(said(), "1\nhello\n");
}

TEST(ShellRunner, SecureModeRefusesVisibly) {
    std::string pattern_pattern = scratch_base() + "/qxshellXXXXXX";
    char* pattern = &pattern_pattern[0];
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string marker = std::string(pattern) + "/ran";
    std::string command = "touch " + marker;
    secure_mode = 1;
    {
        Captured c;
        EXPECT_EQ(run_system_command(command.c_str()), -1);
        EXPECT_EQ(c.text(), " *** secure mode: system command `" + command + "' not run\n");
    }
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
    secure_mode = 0;
    // The same command now creates the marker, which ties its absence before to secure mode.
    EXPECT_EQ(run_system_command(command.c_str()), 0);
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
    // Only a nonzero result is required for a failing command, not the value 3 itself.
    EXPECT_NE(run_system_command("exit 3"), 0);
    std::remove(marker.c_str());
    rmdir(pattern);
}

// The second argument is the count of words given: with 0 the prompt stays as it was, with 1 it is
// replaced. The prompt is global, so the saved copy is put back at the end.
TEST(Prompt, NeedsAnArgument) {
    std::string saved = prompt;
    {
        Captured c;
        set_prompt("", 0);
        EXPECT_EQ(c.text(), " *** needs an argument\n");
    }
    EXPECT_EQ(prompt, saved);
    set_prompt("qx% ", 1);
    EXPECT_EQ(prompt, "qx% ");
    prompt = saved;
}

TEST(Platform, ArchitectureIsTheMachines) {
    char buf[64];
    EXPECT_STREQ(copy_arch_text(buf), architecture_text());
    // Checks that the text reached the caller's buffer, not just the returned pointer.
    EXPECT_GT(std::string(buf).size(), 0u);
    EXPECT_STREQ(platform_name(), "Linux");
}

}  // namespace
