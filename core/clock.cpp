// The program clock: the stopwatch started first thing at start-up, on the steady clock.
#include "core/clock.h"

static Stopwatch program_clock;
static bool program_clock_started = false;

void Stopwatch::start() {
    start_time = std::chrono::steady_clock::now();
    running = true;
}

void Stopwatch::stop() {
    if (running) accumulated += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    running = false;
}

void Stopwatch::reset() {
    accumulated = 0.0;
    running = false;
}

double Stopwatch::seconds() const {
    double s = accumulated;
    if (running) s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    return s;
}

void start_program_clock() {
    program_clock.reset();
    program_clock.start();
    program_clock_started = true;
}

double elapsed_seconds() {
    if (!program_clock_started) start_program_clock();
    return program_clock.seconds();
}

long elapsed_milliseconds() { return static_cast<long>(elapsed_seconds() * 1000.0); }

void store_session_time(double* out) { *out = elapsed_seconds(); }

void stopwatch_write_word(const char*) {}
