// The crossing finder's entry points that the knot model calls (reflect by writhe, align to a
// crossing): they are those of invariants/crossings.h.
#pragma once
#include "invariants/crossings.h"
