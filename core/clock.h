// The program clock and stopwatches, all on the monotonic (steady) clock, so wall-clock changes
// never move a timer, a deadline or a nap.
#pragma once
#include <cstdint>

struct Stopwatch {
    int64_t reserved = 0;          // carries nothing; kept so the record stays three words
    int64_t start_ns = 0;          // steady-clock time point of the start, in nanoseconds
    int64_t last_elapsed_ns = 0;   // the last reading, stored by elapsed()

    Stopwatch();
    int64_t restart();             // start = now; returns the new start
    double elapsed();              // seconds since the start; stores the reading
    double elapsed_ms();           // the same in milliseconds
};

// The steady clock's own reading in nanoseconds and in seconds (since the clock's epoch), plus
// the time the test clock has been moved on.
double steady_seconds();

// The test clock, for tests only: with QX_TEST_CLOCK set in the environment (not "0") a wait
// moves the clock on by its length at once instead of sleeping, so a case that needs time to pass
// (a warning interval, a timed command's delay) costs none. Off, every reading is the real one.
bool test_clock_on();
void advance_test_clock(double seconds);

// The program clock: the stopwatch started first thing at start-up and never restarted.
void start_program_clock();
double elapsed_seconds();
int elapsed_milliseconds();        // rounded to the nearest millisecond
void store_session_time(double* out);

// The simple stopwatch's mark (program-clock seconds of the last "timer start"); the timer command
// of the window subsystem moves it, the \E argument form and "timer write" read it.
extern double timer_mark;
// The stopwatch command's "write" operation for a \E word of a command line: puts the time on the
// simple stopwatch, as a duration text, over the word in its argument slot (260 bytes), so the
// word itself reads as the time and no other word of the line changes.
void stopwatch_write_word(char* slot);
