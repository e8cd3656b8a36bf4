// The camera's records behind the stereo frustum: the frustum tiled output reads, the matrices
// picking uses in stereo, and the view record's half width in side-by-side stereo.
#include "app/wiring.h"

#include <cstring>

#include "render/stereo/stereo.h"
#include "ui/camera/camera.h"
#include "ui/windows/windows.h"

void wire_stereo_hooks() {
    stereo_eye_hooks.record_frustum = [](const double planes[6]) {
        frustum_kind = 2;
        std::memcpy(frustum_planes, planes, sizeof frustum_planes);
    };
    stereo_eye_hooks.capture_matrices = [](const double projection[16], const double modelview[16]) {
        std::memcpy(cached_projection.m, projection, sizeof cached_projection.m);
        std::memcpy(base_view_matrix.m, modelview, sizeof base_view_matrix.m);
    };
    stereo_eye_hooks.set_view_record_width = [](int width) { window_table[VIEW_WINDOW].width = width; };
    stereo_eye_hooks.restore_camera = [] {
        reset_ortho_persp();
        set_look_at(0, nullptr, nullptr);
    };
}
