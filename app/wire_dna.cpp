// Fills the DNA looping model's hooks: the timed retry of a search and the view redisplay.
#include "app/wiring.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dna/dna_loop.h"
#include "render/hue_colours.h"
#include "ui/timed_commands.h"

namespace {
// Without graphics no timer runs, so a retry would never come: say so instead.
int schedule_retry(double delay, const char* line) {
    if (!graphics_enabled) return 0;
    return schedule_timed_command(delay, line, 0, 0, 0, false) >= 0;
}
void redisplay() {
    if (graphics_enabled) request_view_redisplay();
}
}  // namespace

void wire_dna_hooks() {
    dna_loop_hooks.schedule_command = schedule_retry;
    dna_loop_hooks.redisplay = redisplay;
    dna_loop_hooks.hue_colours = set_component_hue_colours;
}
