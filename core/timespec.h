// Time specifications, clock times, calendar dates and duration texts: the parsers that turn user
// text into seconds or dates, and the texts that show a duration to people.
#pragma once
#include <ctime>
#include <string>

// A delay in seconds: a number, a number with a unit letter (d h m s, any case) or a clock time
// (anything with ':'). Empty text, a leading letter and "-i..." give 0 seconds. Returns 1, or 0
// after a message.
int parse_time_spec(const char* text, double* seconds);
// A clock time as seconds after midnight: H, H:M or H:M:S, an optional am/pm ending and an
// optional "+N" or "-N" offset in seconds. Returns 1, or 0 after "!bad time specification".
int parse_clock_time(const char* text, double* seconds);
// Seconds from clock time `from` to clock time `to`, the next day when `to` is earlier.
int clock_interval(const char* from, const char* to, double* seconds);

// A broken-down local calendar time from "Y-M-D h:m:s"-like text (missing parts keep the start
// date 1959-10-22 12:22:00; daylight-saving flag 0).
struct tm parse_date(const char* text);
void print_parsed_date(const char* text);
// The seconds from the first date to the second (rounded), as a decimal text or as a duration.
std::string date_difference(const char* first, const char* second, bool as_duration);

// A duration for people: "%f seconds" below 0.3 s, then seconds, minutes, hours, days with two
// decimals, else "%.4f years".
std::string format_duration(double seconds);
// Waits on the program clock, only when graphics are on (nothing to wait for without windows).
void wait_seconds(double seconds);
