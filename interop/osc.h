// The OSC link: the dumpOSC listener as our child process, and its printed lines run as commands.
#pragma once

void register_osc_command();
// Runs one printed line of the listener (lines of two characters or fewer only count).
void run_osc_line(const char* text);
// The exit routine's step: stops the listener when osc start started one.
extern int osc_short_line_count;  // printed lines of two characters or fewer
