// Knot-model operations the bead moves call after each step: recentring and splitting stuck
// cylinders.
#pragma once

// centre_knot_by_option ("mass": the mean bead position to the origin) lives with the other
// transformations.
#include "model/transform.h"
// split_cylinders, with the stuck form (keyword, index, flag, value) each step runs.
#include "model/bead_operations.h"
