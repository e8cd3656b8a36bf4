// Runs command lines from other processes under a knot file's limits, and cuts their byte
// streams into whole lines; it never runs a partial line.
#include "interop/remote_lines.h"

#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/closed_world.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_memory.h"

int run_remote_line(const char* line) {
    ClosedWorldScope closed;
    // The user's typed line armed one undo snapshot for its own change: a line from outside that
    // came after it must not store one (a knot copy each) nor take the user's.
    const unsigned char armed = undo_armed;
    undo_armed = 0;
    int result = execute_command_line(line);
    undo_armed = armed;
    return result;
}

bool line_rate_allows(LineRate* rate) {
    double now = elapsed_seconds();
    if (now - rate->second_start >= 1.0) {
        report_dropped_lines(rate);
        rate->second_start = now;
        rate->this_second = 0;
    }
    if (++rate->this_second > rate->per_second) {
        rate->dropped++;
        return false;
    }
    return true;
}

void report_dropped_lines(LineRate* rate) {
    if (rate->dropped) report_format("!%d %s lines dropped (too many in one second)", rate->dropped, rate->source);
    rate->dropped = 0;
}

void reset_line_assembler(LineAssembler* a) {
    a->pending_length = 0;
    a->discarding = false;
}

void feed_line_assembler(LineAssembler* a, const char* data, size_t n, size_t max_chars,
                         void (*line_ready)(const char* line), int* dropped) {
    // One byte of pending is kept for the terminating zero.
    size_t limit = max_chars < sizeof a->pending - 1 ? max_chars : sizeof a->pending - 1;
    for (size_t i = 0; i < n; i++) {
        char c = data[i];
        if (c == '\n') {
            if (!a->discarding) {
                size_t len = a->pending_length;
                // Only a single \r just before the line feed is cut; an empty line is still
                // delivered.
                if (len > 0 && a->pending[len - 1] == '\r') len--;
                a->pending[len] = 0;
                line_ready(a->pending);
            }
            reset_line_assembler(a);
            continue;
        }
        if (a->discarding) continue;
        if (a->pending_length >= limit) {
            // Counted once here; the rest is skipped until the next line feed.
            a->discarding = true;
            a->pending_length = 0;
            if (dropped) (*dropped)++;
            continue;
        }
        a->pending[a->pending_length++] = c;
    }
}
