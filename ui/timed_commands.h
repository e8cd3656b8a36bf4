// The timed-command table: command lines run later, once or repeatedly, from window timers.
#pragma once

// Schedules a command line after delay seconds (with graphics; the window timers run it).
// Returns the slot, or -1 when none is free or graphics are off.
int schedule_timed_command(double delay, const char* command, int priority, double repeat_min, double repeat_max,
                           bool repeating);
// Cancels every request with priority below the limit.
void reset_tfuncs(int limit, bool check_sticky);
