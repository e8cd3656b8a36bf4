// Time specifications, clock times, dates and duration texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/clock.h"
#include "core/output.h"
#include "output_capture.h"
#include "core/timespec.h"

// Units are read in either case, and a text without a number, such as "m" or "-info", counts as a
// delay of 0 and not as an error. A number with an unknown unit, or one too large for a double,
// fails with a message.
TEST(TimeSpec, DelaysUnitsAndOptionWords) {
    struct Row {
        const char* text;
        int ok;
        double seconds;
        const char* message;
    } rows[] = {
        {"90", 1, 90, ""},
        {"2.5m", 1, 150, ""},
        {"1D", 1, 86400, ""},
        {"2h", 1, 7200, ""},
        {"3S", 1, 3, ""},
        {".5", 1, 0.5, ""},
        {"", 1, 0, ""},
        {"abc", 1, 0, ""},
        {"m", 1, 0, ""},
        {"-info", 1, 0, ""},
        {"3x", 0, 0, " *** unknown time specification `3x'\n"},
        {"-x5", 0, 0, " *** bad time specification `-x5\n"},
        {"1e999", 0, 0, " *** bad time specification `1e999\n"},
    };
    for (const Row& r : rows) {
        CaptureOutput capture;
        // Starts at -1 so that the rows expecting 0, the failures among them, show that the
        // function really wrote the value.
        double s = -1;
        EXPECT_EQ(parse_time_spec(r.text, &s), r.ok) << r.text;
        EXPECT_DOUBLE_EQ(s, r.seconds) << r.text;
        EXPECT_EQ(captured_output, r.message) << r.text;
    }
}

// Parts are read as hours, minutes and seconds, and a trailing +30 or -30 shifts the result by
// seconds: 10:00 is 36000, so 10:00+30 gives 36030.
TEST(TimeSpec, ClockTimesWithAmPmAndOffsets) {
    struct Row {
        const char* text;
        int ok;
        double seconds;
    } rows[] = {
        {"14", 1, 14 * 3600},
        {"14:30", 1, 14 * 3600 + 30 * 60},
        {"1:02:03", 1, 3723},
        {"2:30pm", 1, 14 * 3600 + 30 * 60},
        {"12:30pm", 1, 24 * 3600 + 30 * 60},  // 12 hours are added to 12 as well
        {"9:15am", 1, 9 * 3600 + 15 * 60},
        {"10:00+30", 1, 36030},
        {"10:00-30", 1, 35970},
        {"1:2:3:4", 1, 0},  // four parts: the offset alone
        {"10:xx", 0, 0},
        {"14:", 0, 0},
        {"99999999999", 0, 0},
    };
    for (const Row& r : rows) {
        CaptureOutput capture;
        double s = -1;
        EXPECT_EQ(parse_clock_time(r.text, &s), r.ok) << r.text;
        // On failure only the message is checked; the value left in s is not part of what is
        // tested.
        if (r.ok) {
            EXPECT_DOUBLE_EQ(s, r.seconds) << r.text;
        } else {
            EXPECT_EQ(captured_output, " *** bad time specification\n") << r.text;
        }
    }
}

// An end earlier than the start is taken as the next day: 52200 - 54000 = -1800, plus 86400 gives
// 84600. Equal times give 0, not a full day.
TEST(TimeSpec, ClockIntervalGoesToTheNextDayWhenNeeded) {
    struct Row {
        const char* from;
        const char* to;
        double seconds;
    } rows[] = {
        {"14:00", "14:30", 1800},
        {"15:00", "14:30", 23 * 3600 + 1800},
        {"14:30", "14:30", 0},
    };
    for (const Row& r : rows) {
        double s = -1;
        EXPECT_EQ(clock_interval(r.from, r.to, &s), 1);
        EXPECT_DOUBLE_EQ(s, r.seconds) << r.from << " " << r.to;
    }
    CaptureOutput capture;
    double s = 0;
    EXPECT_EQ(clock_interval("bad:x", "1:00", &s), 0);
}

// Parts that are not given come from 1959-10-22 12:22:00, so "2024" replaces the year alone.
// Dashes, blanks, colons, underscores and the letters h, m, s all separate parts.
TEST(Dates, PartsFillYearMonthDayHourMinuteSecond) {
    struct Row {
        const char* text;
        int y, mo, d, h, mi, s;
    } rows[] = {
        {"2024-03-15 10:30:00", 2024, 3, 15, 10, 30, 0},
        {"2024", 2024, 10, 22, 12, 22, 0},
        {"", 1959, 10, 22, 12, 22, 0},
        {"2024-03-15 10h30m15s", 2024, 3, 15, 10, 30, 15},
        {"2024_1_2_3_4_5_6", 2024, 1, 2, 3, 4, 5},  // a seventh part is ignored
    };
    for (const Row& r : rows) {
        struct tm t = parse_date(r.text);
        // struct tm counts years from 1900 and months from 0.
        EXPECT_EQ(t.tm_year + 1900, r.y) << r.text;
        EXPECT_EQ(t.tm_mon + 1, r.mo) << r.text;
        EXPECT_EQ(t.tm_mday, r.d) << r.text;
        EXPECT_EQ(t.tm_hour, r.h) << r.text;
        EXPECT_EQ(t.tm_min, r.mi) << r.text;
        EXPECT_EQ(t.tm_sec, r.s) << r.text;
        EXPECT_EQ(t.tm_isdst, 0);
    }
    CaptureOutput capture;
    // Seven parts are tolerated but eight are not: the whole date is given up and the default year
    // 1959, stored as 59, comes back.
    struct tm t = parse_date("1 2 3 4 5 6 7 8");
    EXPECT_EQ(t.tm_year, 59);
    EXPECT_EQ(captured_output, "badly formed date `1 2 3 4 5 6 7 8'\n");
    captured_output.clear();
    print_parsed_date("2024-03-15 10:30:00");
    EXPECT_EQ(captured_output, "y 2024 m 3 d 15 h 10 m 30 s 0\n");
}

TEST(Dates, DifferenceAsSecondsOrDuration) {
    // Pins the time zone so that the conversion does not depend on the machine; tzset makes the C
    // library take the new value. The setting stays in force for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(date_difference("2024-03-15", "2024-03-16", false), "86400");
    EXPECT_EQ(date_difference("2024-03-15", "2024-03-16", true), "1.00 days");
    // The result is the second date minus the first, so the sign is kept.
    EXPECT_EQ(date_difference("2024-03-16", "2024-03-15", false), "-86400");
    EXPECT_EQ(date_difference("2024-01-01 00:00:00", "2024-01-01 00:01:30", false), "90");
}

// The unit grows with the length, and the decimals change with it: six below a second, two for the
// middle ranges, four for years of 365.24 days.
TEST(Durations, TextByRange) {
    struct Row {
        double seconds;
        const char* text;
    } rows[] = {
        {0.1, "0.100000 seconds"}, {59, "59.00 seconds"},     {90, "1.50 minutes"},
        {3600, "1.00 hours"},      {86400, "1.00 days"},      {365.24 * 86400, "1.0000 years"},
    };
    for (const Row& r : rows) EXPECT_EQ(format_duration(r.seconds), r.text) << r.seconds;
}

TEST(Stopwatches, ElapsedNeverDecreasesAndRestartStartsAgain) {
    Stopwatch w;
    double a = w.elapsed();
    double b = w.elapsed();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
    EXPECT_EQ(w.last_elapsed_ns >= 0, true);
    double ms = w.elapsed_ms();
    EXPECT_GE(ms, b * 1000.0);
    w.restart();
    // The extra second leaves room for a slow machine between the restart and the reading.
    EXPECT_LE(w.elapsed(), ms / 1000.0 + 1.0);
    double t1 = elapsed_seconds();
    double t2 = elapsed_seconds();
    EXPECT_GE(t2, t1);
}
