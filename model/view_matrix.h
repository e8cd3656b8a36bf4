// The view rotation: a column-major 4 x 4 matrix applied after the camera and the pan. Saved with
// the knot in native files (VIEW sections) and in the raw dump. Rows 0, 1 and 2 of its rotation
// block are the screen's right, up and towards-viewer directions in model coordinates.
#pragma once
#include "core/vec.h"

extern Matrix4 view_matrix;  // the identity at start

// Every change of the view rotation ends in one of these: the cached camera matrices go stale
// and the view is to be redrawn. A matrix holding NaN or inf is refused with its message (false).
bool set_view_matrix(const Matrix4* m);
void view_matrix_changed();
