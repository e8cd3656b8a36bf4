// The wiring of the render and ui hooks: each hook gets the function of the layer that serves it.
// Hooks whose serving layer has nothing yet (scenery, the level-map previews, the device and
// scripting links) stay empty: the scene draws nothing there and no script sees the input.
#include "app/wiring.h"

#include "core/view_requests.h"
#include "export/dxf_output.h"
#include "export/ps_fragments.h"
#include "export/wavefront_export.h"
#include "render/draw_hooks.h"
#include "render/frame.h"
#include "render/render_services.h"
#include "render/scene_hooks.h"
#include "ui/camera.h"
#include "ui/console.h"
#include "ui/modes.h"
#include "ui/overlays.h"
#include "ui/ui_services.h"
#include "ui/windows.h"

static void camera_matrices_stale() { matrices_stale = 1; }

static void wire_view_requests() {
    ViewRequests r = {};
    r.redisplay_window = redisplay_window;
    r.redisplay_view = redisplay_view_window;
    r.redisplay_current = postRedisplayForWindow;
    r.draw_view_now = draw_view_window;
    r.select_view_window = select_view_window;
    r.view_window_live = view_window_live;
    r.set_interaction_mode = set_interaction_mode;
    r.camera_matrices_stale = camera_matrices_stale;
    r.check_for_dirt = check_for_dirt;
    install_view_requests(r);
}

static bool camera_in_flight() { return camera_flying != 0; }

// The interaction layer's part of the frame: the camera flight and the overlays.
static void wire_scene_hooks() {
    scene_hooks.camera_flying = camera_in_flight;
    scene_hooks.draw_viewport_overlays = draw_viewport_overlays;
    scene_hooks.draw_selection_overlay = draw_selection_overlay;
    scene_hooks.draw_txt_overlay = draw_txt_overlay;
}

// The DXF writers as drawing methods, in the order the selector has always tried them.
static void wire_face_writers() {
    register_face_writer_method("3dface-dxf", write_dxf_3dface, 0);
    register_face_writer_method("broken-3dface-dxf", broken_polygon_3dface_dxf_end_polygon, 1);
    register_face_writer_method("postscript", ps_emit_patch_fragment, 0);
    register_face_writer_method("broken-postscript", broken_ps_emit_patch_fragment, 1);
    register_mesh_draw_methods();
}

void wire_view_hooks() {
    wire_view_requests();
    wire_scene_hooks();
    wire_face_writers();
}
