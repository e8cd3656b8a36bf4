// Owns the reset-hook set, the table of the reset's steps and the settings the reset restores
// that other layers read; the fixed order itself walks every layer, so it lives on top (app/reset.cpp).
#include "core/reset.h"

#include <string>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "core/subscribers.h"

unsigned char keep_view = 0;
double permanent_nonprop_scaling[3] = {1, 1, 1};

namespace {

// Each hook at most once; the order is not promised. Made on first use: hooks may be registered
// from other files' static initialisers (the test programs wire the hooks that way).
std::vector<ResetHook>& reset_hooks() {
    static std::vector<ResetHook> hooks;
    return hooks;
}

}  // namespace

void register_reset_hook(ResetHook hook, const char* name) {
    if (!hook) return;
    for (ResetHook h : reset_hooks())
        if (h == hook) return;
    reset_hooks().push_back(hook);
    if (name && params.verbose >= 3) print_formatted_string("adding %s\n", name);
}

uint64_t run_reset_hooks(uint64_t value) {
    // A hook may register another: walk by index over a list that can grow.
    std::vector<ResetHook>& hooks = reset_hooks();
    for (size_t i = 0; i < hooks.size(); i++) value = hooks[i](value);
    return value;
}

int reset_hook_count() { return static_cast<int>(reset_hooks().size()); }

static Subscribers<> reset_places[RESET_PLACE_COUNT];

void join_reset_place(ResetPlace place, void (*action)()) {
    if (place >= 0 && place < RESET_PLACE_COUNT) reset_places[place].join(action);
}

void leave_reset_place(ResetPlace place, void (*action)()) {
    if (place >= 0 && place < RESET_PLACE_COUNT) reset_places[place].leave(action);
}

void announce_reset_place(ResetPlace place) {
    if (place >= 0 && place < RESET_PLACE_COUNT) reset_places[place].announce();
}

int ackermann(int m, int n) {
    if (m < 0 || (n < 0 && m > 0)) return 0;
    while (m > 0) {
        n = n == 0 ? 1 : ackermann(m, n - 1);
        m--;
    }
    return n + 1;
}

void intersect_lines(double* x, double* y, double m1, double c1, double m2, double c2) {
    *x = (c2 - c1) / (m1 - m2);
    *y = m1 * *x + c1;
}

void no_op() {}
