// The one interrupt check that every loop which can run for long polls (Lua code, lattice batches
// and searches, relaxation, until, repetitions): the program's interrupt signals stop the loop
// within a fraction of a second and the program goes on. The window layer installs the check
// that serves the signals; until then nothing interrupts.
#pragma once

void install_interrupt_check(int (*check)());
// True once the installed check served a stop. Cheap enough for a loop's every pass: the check
// itself is asked every 256th call.
bool long_loop_interrupted();
// The same, asked now.
bool interrupt_requested_now();
