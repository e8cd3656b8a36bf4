// Date texts, the stray-keystroke warning, assertion reports and progress percentages. The panic
// exit that belongs with them lives beside the orderly exit in exit.cpp.
#include "core/dates.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/clock.h"
#include "core/output.h"
#include "core/parameters.h"

// Each date routine reads the clock afresh and fills the caller's buffer, while the warnings and
// reports go straight to the output routines. The keystroke counters last for the whole run. A
// ProgressMeter notes its start time and thread when made, adds up steps in advance(), and
// finish(), which the destructor also calls, ends its line.
std::size_t format_date(char* buffer, int utc) {
    time_t now = std::time(nullptr);
    struct tm parts;
    if (utc) gmtime_r(&now, &parts);
    else localtime_r(&now, &parts);
    return std::strftime(buffer, kDateTextSize, "%a %e %b %Y %T %Z", &parts);
}

std::size_t format_date_locale(char* buffer) {
    time_t now = std::time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    return std::strftime(buffer, kDateTextSize, "%c %Z", &parts);
}

void format_utc_time(char* buffer) {
    time_t now = std::time(nullptr);
    struct tm u;
    gmtime_r(&now, &u);
    char text[96];
    int n = std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d UTC", u.tm_year + 1900, u.tm_mon + 1,
                          u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec);
    // Caps the copy at 31 characters, so that with the NUL it fits the 32 bytes promised by the
    // caller.
    size_t len = n < 0 ? 0 : static_cast<size_t>(n) < 31 ? static_cast<size_t>(n) : 31;
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
}

static long stray_keystrokes = 0;
static long anger_level = 0;

void warn_typing_in_view() {
    // Fires on the 4th, 9th, 14th keystroke and so on; the line below fires on the 13th, 27th and
    // so on.
    if (++stray_keystrokes % 5 == 4) print_text("\nMaybe you want to be typing into the command window?\n\n");
    if (++anger_level % 14 == 13) report_message("!Approaching maximum anger level!");
}

void report_assertion_failure(const char* message, int line, const char* file) {
    std::snprintf(text_buffer, sizeof text_buffer, "%.600s\n         Line %d in file %.150s", message, line, file);
    report_message(text_buffer);
}

void print_percentage(int part, int total) {
    if (total < 1) return;
    print_formatted_double("- %.0f%% \t", 100.0 * part / total);
}

ProgressMeter::ProgressMeter(long total, double quiet_seconds, double every_seconds)
    : total_(total), start_(elapsed_seconds()), quiet_(quiet_seconds), every_(every_seconds),
      owner_(std::this_thread::get_id()) {}

void ProgressMeter::finish() {
    if (printed_) print_text("\n");
    printed_ = false;
    // A zero total makes later advance() calls return early.
    total_ = 0;
}

void ProgressMeter::advance(long steps) {
    const long done = done_.fetch_add(steps, std::memory_order_relaxed) + steps;
    // Steps are already counted here, so other threads contribute, but the owner test comes first
    // and keeps them off the non-atomic fields.
    if (std::this_thread::get_id() != owner_ || total_ < 1 || params.silent) return;
    const double now = elapsed_seconds();
    // last_ is negative until something is printed, so the first percentage waits only for quiet_.
    if (now - start_ < quiet_ || (last_ >= 0 && now - last_ < every_)) return;
    // Clamped to the total: 120 steps of 100 show 100%.
    const long percent = static_cast<long>(std::lround(100.0 * static_cast<double>(done < total_ ? done : total_) / total_));
    if (percent == last_percent_) return;
    last_ = now;
    last_percent_ = percent;
    printed_ = true;
    print_formatted_double("- %.0f%% \t", static_cast<double>(percent));
    flush_standard_output();  // a reader through a pipe sees it now too
}
