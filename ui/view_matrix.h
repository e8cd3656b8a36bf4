// The view rotation: a column-major 4 x 4 matrix applied after the camera and the pan. Saved with
// the knot in native files (VIEW sections) and in the raw dump.
#pragma once
#include "core/vec.h"

extern Matrix4 view_matrix;  // the identity at start
