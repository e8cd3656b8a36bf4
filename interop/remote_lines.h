// Command lines that arrive from other processes (notifications, the OSC listener).
#pragma once
#include <cstddef>

// Runs one received line as a knot file's command line runs: secure and file-command mode set
// (no shell, Lua, plug-ins, outside programs, file writes, scripts or exit, nothing stored to run
// later) and complaints never fatal; the caller's modes are restored after. Returns the executor's
// result, always going on (1) unless the line asked for an exit that was allowed.
int run_remote_line(const char* line);

// Lines from one source beyond per_second in one second are dropped: a sender faster than the
// lines run cannot pile work up. What was dropped is reported once, by the next line after its
// second (or by report_dropped_lines).
struct LineRate {
    const char* source;  // "OSC", "notification": named in the message
    int per_second;
    double second_start = 0;
    int this_second = 0, dropped = 0;
};
// True when the line may run; counts it.
bool line_rate_allows(LineRate* rate);
// "!%d SOURCE lines dropped (too many in one second)" when any were dropped since the last report.
void report_dropped_lines(LineRate* rate);

// Splits text at line feeds into complete lines: a piece after the last line feed is kept in
// pending for the next chunk. A line longer than max_chars is dropped whole (counted in
// *dropped); ends of line (\r) are removed.
struct LineAssembler {
    char pending[4096];
    size_t pending_length;
    bool discarding;  // inside a line already found too long
};
void reset_line_assembler(LineAssembler* a);
// Feeds a chunk; calls line_ready for each complete line of at most max_chars characters.
void feed_line_assembler(LineAssembler* a, const char* data, size_t n, size_t max_chars,
                         void (*line_ready)(const char* line), int* dropped);
