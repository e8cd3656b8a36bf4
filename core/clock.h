// The program clock and stopwatches: monotonic time since start-up.
#pragma once
#include <chrono>

struct Stopwatch {
    std::chrono::steady_clock::time_point start_time;
    bool running = false;
    double accumulated = 0.0;
    void start();
    void stop();
    void reset();
    double seconds() const;
};

void start_program_clock();
double elapsed_seconds();
long elapsed_milliseconds();
void store_session_time(double* out);

// The stopwatch command's "write" operation for a \E word of a command line.
void stopwatch_write_word(const char* word);
