// Time specifications, clock times, dates and durations. Pure text-to-number work apart from the
// current local time that a clock-time delay is measured from.
#include "core/timespec.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/strings.h"

// Converts typed times and dates to numbers and turns durations back into text. A delay containing
// a colon goes through clock_interval, which has parse_clock_time read both the current local time
// and the typed one, then takes the difference. Dates follow another path: date_difference parses
// two of them, converts them with mktime and may hand the result to format_duration. The parsers
// that return a status zero their output first, so a failure leaves 0 there. Waiting is separate
// and relies on the program clock or the test clock.
int parse_time_spec(const char* text, double* seconds) {
    *seconds = 0.0;
    if (!text || !text[0] || std::isalpha(static_cast<unsigned char>(text[0])) || std::strncmp(text, "-i", 2) == 0)
        return 1;
    // The local time is written as HH:MM:SS so that both ends of the interval pass through the
    // same parser.
    if (std::strchr(text, ':')) {
        char now[32];
        std::time_t t = std::time(nullptr);
        struct tm local;
        localtime_r(&t, &local);
        std::strftime(now, sizeof now, "%T", &local);
        return clock_interval(now, text, seconds);
    }
    std::string number = text;
    double unit = 1.0;
    // A single character cannot be a number plus a unit, so it goes to strtod whole.
    if (number.size() >= 2) {
        char last = static_cast<char>(std::tolower(static_cast<unsigned char>(number.back())));
        switch (last) {
            case 'd': unit = 86400.0; break;
            case 'h': unit = 3600.0; break;
            case 'm': unit = 60.0; break;
            case 's': unit = 1.0; break;
            default:
                if (std::isalpha(static_cast<unsigned char>(last))) {
                    report_formatted_string("!unknown time specification `%s'", text);
                    return 0;
                }
                // The last character belongs to the number, as in "90" or "5.", so it must not be
                // removed below.
                last = 0;
        }
        // "1.5h" becomes "1.5" with unit 3600, giving 5400 seconds.
        if (last) number.pop_back();
    }
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    // ERANGE is also set on underflow, so only a result of infinite size is refused; a tiny value
    // passes.
    if (end == number.c_str() || (errno == ERANGE && std::fabs(value) == HUGE_VAL)) {
        report_formatted_string("!bad time specification `%s", text);
        return 0;
    }
    *seconds = value * unit;
    return 1;
}

// A whole text that is a decimal integer within the range of a 32-bit int.
static bool read_strict_int(const std::string& s, long* out) {
    // Needed because strtol on an empty string stops at the terminator, which the end test below
    // would accept.
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The errno test matters where long has 32 bits: an overflow is then clamped to a value that
    // the range tests accept.
    if (*end != '\0' || errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
    *out = v;
    return true;
}

// Peels the text from the outside in: first the offset, then am or pm, then the colon fields,
// since the ending can be recognised only once the offset is gone. "1:30pm+15" gives 15 + 43200 +
// 3600 + 1800 = 48615. The sum is not wrapped to one day.
int parse_clock_time(const char* text, double* seconds) {
    *seconds = 0.0;
    std::string clock = text ? text : "";
    long offset = 0;
    std::vector<std::string> parts = split_string("+", clock, false);
    if (parts.size() == 2) {
        clock = parts[0];
        offset = std::strtol(parts[1].c_str(), nullptr, 10);
    } else {
        // A minus is tried only when the text did not split into two at a plus.
        parts = split_string("-", clock, false);
        if (parts.size() == 2) {
            clock = parts[0];
            offset = -std::strtol(parts[1].c_str(), nullptr, 10);
        }
    }
    if (ends_with(clock, "am")) {
        replace_all(clock, "am", "");
    } else if (ends_with(clock, "pm")) {
        replace_all(clock, "pm", "");
        offset += 43200;  // also for 12 pm
    }
    std::vector<std::string> hms = split_string(":", clock, false);
    double total = static_cast<double>(offset);
    if (hms.size() >= 1 && hms.size() <= 3) {
        static const double scale[3] = {3600.0, 60.0, 1.0};
        // The first field is hours, so "7" means 7:00 and "7:05" has no seconds.
        for (size_t i = 0; i < hms.size(); i++) {
            long v = 0;
            if (!read_strict_int(hms[i], &v)) {
                report_message("!bad time specification");
                return 0;
            }
            total += scale[i] * static_cast<double>(v);
        }
    }
    *seconds = total;
    return 1;
}

int clock_interval(const char* from, const char* to, double* seconds) {
    double a = 0, b = 0;
    *seconds = 0.0;
    if (!parse_clock_time(from, &a) || !parse_clock_time(to, &b)) return 0;
    *seconds = b - a;
    // From 23:00 to 1:00 the difference is 3600 - 82800 = -79200, and one day added makes 7200.
    // Equal times give 0, not a full day.
    if (b < a) *seconds += 86400.0;
    return 1;
}

struct tm parse_date(const char* text) {
    struct tm date;
    // Clears the fields not set below, so no member of the returned struct is indeterminate.
    std::memset(&date, 0, sizeof date);
    date.tm_year = 59;
    date.tm_mon = 9;
    date.tm_mday = 22;
    date.tm_hour = 12;
    date.tm_min = 22;
    date.tm_sec = 0;
    date.tm_isdst = 0;
    std::string s = text ? text : "";
    // The test on c is needed because strchr also matches the terminator, so a zero byte would
    // count as a separator.
    for (char& c : s)
        if (std::strchr(":-_hms", c) && c) c = ' ';
    // Dropping empty fields makes a run of separators count as one and ignores the blank left by a
    // final "s" in "4h5m6s".
    std::vector<std::string> parts = split_string(" ", s, true);
    // Up to seven fields are accepted, though only the first six are stored. With eight or more
    // the start date is returned after a message.
    if (parts.size() >= 8) {
        print_std_string("badly formed date `" + std::string(text ? text : "") + "'\n");
        return date;
    }
    int* fields[6] = {&date.tm_year, &date.tm_mon, &date.tm_mday, &date.tm_hour, &date.tm_min, &date.tm_sec};
    for (size_t i = 0; i < parts.size() && i < 6; i++) {
        int v = 0;
        read_leading_int(parts[i].c_str(), &v);
        // struct tm counts years from 1900 and months from 0, so "2001-02" is stored as 101 and 1.
        // Later fields need no shift.
        if (i == 0) v -= 1900;
        if (i == 1) v -= 1;
        *fields[i] = v;
    }
    return date;
}

void print_parsed_date(const char* text) {
    struct tm d = parse_date(text);
    print_format("y %d m %d d %d h %d m %d s %d\n", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday, d.tm_hour, d.tm_min,
                 d.tm_sec);
}

std::string date_difference(const char* first, const char* second, bool as_duration) {
    struct tm a = parse_date(first);
    struct tm b = parse_date(second);
    // mktime reads the fields as local time. With the daylight-saving flag at 0 both dates count
    // as standard time, so a seasonal clock change between them adds no hour.
    std::time_t ta = std::mktime(&a);
    std::time_t tb = std::mktime(&b);
    if (ta == static_cast<std::time_t>(-1) || tb == static_cast<std::time_t>(-1)) {
        report_message("!can't convert the dates to calendar times");
        return "";
    }
    // Rounded to the nearest second in both directions (a plain +0.5 and truncation would make
    // every negative difference one second short).
    long long diff = static_cast<long long>(std::floor(std::difftime(tb, ta) + 0.5));
    if (as_duration) return format_duration(static_cast<double>(diff));
    return std::to_string(diff);
}

std::string format_duration(double seconds) {
    char buf[64];
    // The first matching limit picks the unit, so the tests must stay in rising order. Negative
    // values land here too: -90000 prints in seconds, not days. 5400 gives "1.50 hours" and 400
    // days "1.0952 years".
    if (seconds < 0.3)
        std::snprintf(buf, sizeof buf, "%f seconds", seconds);
    else if (seconds < 60.0)
        std::snprintf(buf, sizeof buf, "%.2f seconds", seconds);
    else if (seconds < 3600.0)
        std::snprintf(buf, sizeof buf, "%.2f minutes", seconds / 60.0);
    else if (seconds < 86400.0)
        std::snprintf(buf, sizeof buf, "%.2f hours", seconds / 3600.0);
    else if (seconds < 365.24 * 86400.0)
        std::snprintf(buf, sizeof buf, "%.2f days", seconds / 86400.0);
    else
        std::snprintf(buf, sizeof buf, "%.4f years", seconds / 86400.0 / 365.24);
    return buf;
}

void wait_seconds(double seconds) {
    // Written as a negated comparison so that NaN returns at once as well.
    if (!graphics_enabled || !(seconds > 0.0)) return;
    // Under the test clock the time is moved forward instead of slept, so the wait costs no real
    // time.
    if (test_clock_on()) {
        advance_test_clock(seconds);
        return;
    }
    double until = elapsed_seconds() + seconds;
    while (elapsed_seconds() < until && keep_running) {
        double left = until - elapsed_seconds();
        // Sleeps at most 10 ms at a time so that a change of keep_running is noticed soon; the
        // last slice is only what remains. A wait of 0.025 s takes slices of about 10, 10 and 5
        // ms.
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(left > 0.01 ? 10000 : left * 1e6)));
    }
}
