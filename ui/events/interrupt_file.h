// The interrupt file: a hang-up signal runs the script NAME followed by a two-digit number from
// the working directory, deletes it and advances the number; user signal 2 stops the run loops.
#pragma once
#include <string>

// count < 1: the defaults "qx-int.qxs" and 0; otherwise the first 17 characters of name and the
// number (0 when count is 1, else |number| mod 100). With report set, prints the setting.
void set_interrupt_file(int report, const char* name, int number, int count);
const std::string& interrupt_file_name();
int interrupt_file_number();
// Installs the signal handlers (nothing in secure mode); once at start-up, after the options.
void install_interrupt_signals();
// Does the work of the signals caught since the last call (the loops call it; tests too).
void service_interrupt_signals();
// Ctrl-C typed in a window while nothing holds the main loop: true (after the message) when a run
// the idle loop drives (relaxation, an animation) was going and is stopped; false when none was.
bool interrupt_idle_runs_by_key();
