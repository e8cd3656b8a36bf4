// The wiring of the tangle holders: the frame builder behind the model's update_tangle_holders and
// the view window's matrices and modifier keys behind the holder selection mode.
#include <cstring>

#include "app/wiring.h"
#include "core/view_requests.h"
#include "model/tangle_holders.h"
#include "tangles/holder_frames.h"
#include "tangles/holder_selection.h"
#include "ui/camera/camera.h"
#include "ui/events/modifiers.h"

// The view transform as the display sets it (camera, pan, rotation, scale), only with a live view.
static bool holder_view_matrices(double modelview[16], double projection[16], int viewport[4]) {
    if (!view_window_is_live()) return false;
    update_projection_matrices();
    std::memcpy(modelview, cached_modelview.m, sizeof cached_modelview.m);
    std::memcpy(projection, cached_projection.m, sizeof cached_projection.m);
    std::memcpy(viewport, cached_viewport, 4 * sizeof(int));
    return true;
}

void wire_holder_hooks() {
    set_tangle_holder_frame_builder(update_holder_frames);
    HolderViewHooks hooks;
    hooks.view_matrices = holder_view_matrices;
    hooks.modifiers = current_modifiers;
    install_holder_view_hooks(hooks);
}
