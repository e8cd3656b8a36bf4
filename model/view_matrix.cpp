// The view rotation matrix, the identity until a view command or a file changes it.
#include "model/view_matrix.h"

#include "core/parameters.h"
#include "core/view_requests.h"

Matrix4 view_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void view_matrix_changed() {
    mark_camera_matrices_stale();
    params.dirty = 1;
}

void set_view_matrix(const Matrix4* m) {
    view_matrix = *m;
    view_matrix_changed();
}
