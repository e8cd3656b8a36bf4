// Interaction modes: each mode installs its callback set on the view window.
#pragma once

extern int interaction_mode;
void set_interaction_mode(int mode);
