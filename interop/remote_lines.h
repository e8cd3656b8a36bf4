// Command lines that arrive from other processes (notifications, the OSC listener).
#pragma once
#include <cstddef>

// Runs one received line as a knot file's command line runs: secure and file-command mode set
// (no shell, Lua, plug-ins, outside programs, file writes, scripts or exit, nothing stored to run
// later) and complaints never fatal; the caller's modes are restored after. Returns the executor's
// result, always going on (1) unless the line asked for an exit that was allowed.
int run_remote_line(const char* line);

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
