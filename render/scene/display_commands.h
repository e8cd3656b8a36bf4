// The drawing group's commands and the services other modules call: cleared buffers, display
// functions, non-proportional scaling, frame pacing, filled-region rules and the parameter slot.
#pragma once

constexpr int kFrameIntervalRing = 30;  // paced redraw intervals kept for `disp query`
extern double min_display_interval;     // -1: no pacing

void set_clear_buffers(const char* letters);
// `disp limit`: frames per second above 0, else refused with a message (returns 0).
int set_display_rate_limit(double rate);
// 0 saves the drawing parameters into the one slot, 1 restores them (refused while it is empty).
int stash_drawing_parameters(int which);
// Winding rule 0..4 (odd, non zero, positive, negative, abs >= 2); 0 after a refusal.
int set_tessellation_rule(int rule);
// Adds the reset's display defaults (normal display function, filled-region defaults).
void install_display_reset();
void register_display_commands();
