// The shared interrupt check of the long loops.
#include "core/interrupt_check.h"

namespace {
int (*installed_check)() = nullptr;
unsigned calls = 0;
}  // namespace

void install_interrupt_check(int (*check)()) { installed_check = check; }

bool interrupt_requested_now() { return installed_check && installed_check() != 0; }

bool long_loop_interrupted() {
    if ((++calls & 255u) != 0) return false;
    return interrupt_requested_now();
}
