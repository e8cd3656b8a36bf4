// The POSIX signals the program answers: the hang-up (run the numbered interrupt file) and the
// user signal 2 (interrupt). The handlers only record the signal; the loops do the work.
#pragma once

enum : unsigned { SIGNAL_HANGUP = 1, SIGNAL_USER2 = 2 };

// Installs the two handlers (with SA_RESTART, so a blocked read goes on) and a wake-up pipe that
// the input loops watch; `caught` is called from those loops, never from a handler, once a signal
// arrived. Refused (false) in secure mode, where nothing is installed.
bool install_interrupt_signal_handlers(void (*caught)());
bool interrupt_signal_handlers_installed();
// The signals caught and not yet taken (SIGNAL_* bits).
unsigned peek_caught_signals();
// Takes the signals of the mask that were caught (their bits) and clears them.
unsigned take_caught_signals(unsigned mask);
