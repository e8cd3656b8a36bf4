// The one interrupt check that every loop which can run for long polls (script code, lattice
// batches and searches, bead moves, measures, until, repetitions): the program's interrupt signals
// stop the loop within a fraction of a second and the program goes on. The check that serves the
// signals is installed from above at start-up; until then nothing interrupts.
#pragma once

// A check installed is asked at the next poll.
void install_interrupt_check(int (*check)());
// True once the installed check served a stop. Cheap enough for a loop's every pass: the check
// itself is asked every 256th call.
bool long_loop_interrupted();
// Every stop served, by any poll, counts here (the layer that serves them says so), so a loop
// around other loops learns of a stop that an inner loop took: it keeps the count it started
// with and asks interrupted_since.
void note_interrupt_served();
unsigned interrupt_count();
// Polls now, then true when a stop was served since the count was `mark'.
bool interrupted_since(unsigned mark);
// A loop that may pass the closed world's budget or be interrupted, polled once a pass: false
// (after one message saying which) once the loop must end. Cheap: a clock reading a pass, the
// check and the budget asked every 20 ms.
bool long_loop_may_go_on(const char* what);
