// The shared interrupt check of the long loops.
#include "core/interrupt_check.h"

#include <chrono>

#include "core/closed_world.h"
#include "core/output.h"

namespace {
int (*installed_check)() = nullptr;
unsigned calls = 0;
unsigned served = 0;
// When long_loop_may_go_on next asks the check and the budget.
std::chrono::steady_clock::time_point next_ask;
}  // namespace

// A check just installed is asked at the next poll of every kind.
void install_interrupt_check(int (*check)()) {
    installed_check = check;
    calls = 255;
    next_ask = {};
}

// The same, asked now.
static bool interrupt_requested_now() { return installed_check && installed_check() != 0; }

bool long_loop_interrupted() {
    if ((++calls & 255u) != 0) return false;
    return interrupt_requested_now();
}

void note_interrupt_served() { served++; }
unsigned interrupt_count() { return served; }

bool interrupted_since(unsigned mark) {
    interrupt_requested_now();
    return served != mark;
}

bool long_loop_may_go_on(const char* what) {
    // Asked by the clock, not by a count: one pass of these loops may take from nanoseconds (a
    // pair of segments) to seconds (a relaxation step of a large knot).
    using clock = std::chrono::steady_clock;
    const clock::time_point now = clock::now();
    if (now < next_ask) return true;
    next_ask = now + std::chrono::milliseconds(20);
    if (interrupt_requested_now()) {
        report_format("!%s interrupted", what ? what : "command");
        return false;
    }
    return closed_world_in_time(what);
}
