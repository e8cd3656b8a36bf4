// The program clock: the stopwatch started first thing at start-up, on the steady clock. Owns the
// Stopwatch operations; nothing here reads the wall clock.
#include "core/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/module_state.h"
#include "core/timespec.h"
#include "core/vec.h"

// Only the thread that runs the commands moves it; readers on other threads may see it late.
static std::atomic<int64_t> test_clock_offset_ns{0};

bool test_clock_on() {
    static const bool on = [] {
        const char* v = std::getenv("QX_TEST_CLOCK");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

void advance_test_clock(double seconds) {
    if (seconds > 0.0 && seconds < 1e9) test_clock_offset_ns += static_cast<int64_t>(seconds * 1e9);
}

static int64_t steady_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           test_clock_offset_ns.load(std::memory_order_relaxed);
}

double steady_seconds() { return static_cast<double>(steady_nanoseconds()) / 1e9; }

Stopwatch::Stopwatch() {
    start_ns = 0;
    start_ns = steady_nanoseconds();
}

int64_t Stopwatch::restart() {
    start_ns = steady_nanoseconds();
    return start_ns;
}

double Stopwatch::elapsed() {
    last_elapsed_ns = steady_nanoseconds() - start_ns;
    return static_cast<double>(last_elapsed_ns) * 1e-9;
}

double Stopwatch::elapsed_ms() {
    last_elapsed_ns = steady_nanoseconds() - start_ns;
    return static_cast<double>(last_elapsed_ns) * 1e-6;
}

// Constructed during static initialisation, so even code that runs before start-up reads a
// clock that is already going; start-up restarts it as its first act.
static Stopwatch program_clock;
double timer_mark = 0.0;
namespace {
// A test that starts the simple stopwatch leaves the next one the mark the process had.
double kept_timer_mark = 0.0;
const bool timer_mark_registered = register_module_state(
    "simple stopwatch", [] { kept_timer_mark = timer_mark; }, [] { timer_mark = kept_timer_mark; });
}  // namespace

void start_program_clock() { program_clock.restart(); }

double elapsed_seconds() { return program_clock.elapsed(); }

int elapsed_milliseconds() { return round_to_int(program_clock.elapsed_ms()); }

void store_session_time(double* out) { *out = elapsed_seconds(); }

void stopwatch_write_word(char* slot) {
    std::string text = format_duration(elapsed_seconds() - timer_mark);
    std::snprintf(slot, kWordSize, "%s", text.c_str());
}
