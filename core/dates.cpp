// Date texts, the stray-keystroke warning, assertion reports and progress percentages. The panic
// exit that belongs with them lives beside the orderly exit in exit.cpp.
#include "core/dates.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/output.h"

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
    size_t len = n < 0 ? 0 : static_cast<size_t>(n) < 31 ? static_cast<size_t>(n) : 31;
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
}

static long stray_keystrokes = 0;
static long anger_level = 0;

void warn_typing_in_view() {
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
