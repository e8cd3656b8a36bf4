// The fitto command: fits the knot to a size, and finds its natural size under the relaxation.
#pragma once
#include "core/command.h"

void register_fitting_commands();
