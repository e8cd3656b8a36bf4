// The transformations other modules call live in model/transformations.h; this name is kept for
// the modules that included it first.
#pragma once
#include "model/transformations.h"
