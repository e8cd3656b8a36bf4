// The view rotation matrix, the identity until a view command or a file changes it.
#include "model/view_matrix.h"

#include <cmath>

#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"

Matrix4 view_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void view_matrix_changed() {
    mark_camera_matrices_stale();
    params.dirty = 1;
}

bool set_view_matrix(const Matrix4* m) {
    // A rotation by an infinite angle, or rows whose cross product overflows, would leave NaN in
    // every later frame, export and saved file.
    for (double v : m->m)
        if (!std::isfinite(v)) {
            report_message("!numbers out of range: the view is left as it was");
            return false;
        }
    view_matrix = *m;
    view_matrix_changed();
    return true;
}
