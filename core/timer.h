// The timer command's stopwatches and the time marks other modules read.
#pragma once

extern double timer_reset_mark;  // base of elapsed_T_start and of the named value T
extern double tmax_deadline;     // the named value Tmax

double elapsed_T_start();
void resetTimers();
// While set, the reset command leaves the user's stopwatches and timed commands alone: a scene
// script the program writes for itself starts with "reset all" but must not take them away.
extern int timers_survive_reset;
