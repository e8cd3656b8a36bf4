// The reset: brings the whole program back to its start-up state in one fixed order, then runs the
// user's own ".user-reset" alias. The steps and hooks it walks are core/reset.h.
#pragma once

// The reset with its optional word: keepview, sliders, all, dclean, clean (prefixes; empty: none).
void reset_command(const char* word);

void register_reset_commands();
