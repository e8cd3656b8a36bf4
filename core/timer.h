// The timer command's stopwatches and the time marks other modules read.
#pragma once

extern double timer_reset_mark;  // base of elapsed_T_start and of the named value T
extern double timer_stop_mark;
extern double tmax_deadline;     // the named value Tmax
extern double last_save_time;    // program-clock seconds of the last native save; -1 never
extern double last_load_time;    // ... and of the last native load

double elapsed_T_start();
void set_Tmax(double seconds);
void startTimer(const char* name);
void checkTimer(const char* name, char unit);
void resetTimers();
// While set, the reset command leaves the user's stopwatches and timed commands alone: a scene
// script the program writes for itself starts with "reset all" but must not take them away.
extern int timers_survive_reset;
