// The information overlay after the scene: one line of readouts, the gradient backdrop and the
// view captions; and the backdrop command.
#pragma once
#include <string>

#include "core/vec.h"

extern int energy_stale;          // the frame copies locdirty into it; the energy is recomputed then
extern double cached_energy;
extern int frames_since_input;    // overlay calls with the frame-rate item since the last user input
extern int ips_calls;
extern unsigned char backdrop_follows_viewport;

void draw_info_overlay();
// Line 0 clears both captions; 1 or 2 stores a copy of text (null clears it).
void set_view_caption(int line, const char* text);
void compute_backdrop_v();
void set_default_backdrop_colours();
// The readout text of the items shown now, as the overlay would draw it (tests and the benchmark).
std::string overlay_acn_text();
void register_backdrop_command();
