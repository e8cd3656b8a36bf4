// The fitto command: fits the knot to a size, and finds its natural size under the relaxation.
#pragma once
#include "core/command.h"

// The scale at which one relaxation step moves the beads least, searched between low and high in
// steps (logarithmically); the knot ends scaled by it. An option beginning with "s" also scales the
// drawing (cyl-rad and vscale).
void find_natural_size(const char* option, int steps, int nvalues, double low, double high);

void register_fitting_commands();
