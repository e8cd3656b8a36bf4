// Interaction modes. Mode 0 is the view mode; the mouse and idle sets arrive with interaction.
#include "ui/modes.h"

int interaction_mode = 0;

void set_interaction_mode(int mode) { interaction_mode = mode; }
