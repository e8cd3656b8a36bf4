// The wiring of the render and ui hooks: each hook gets the function of the layer that serves it.
// Hooks whose serving layer has nothing yet (scenery, the level-map previews, the device and
// scripting links) stay empty: the scene draws nothing there and no script sees the input.
#include "app/wiring.h"

#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "export/dxf_output.h"
#include "export/export_services.h"
#include "export/ps_fragments.h"
#include "export/nurbs_export.h"
#include "export/stl_jvx_export.h"
#include "dynamics/relax_services.h"
#include "export/wavefront_export.h"
#include "export/tiled_image.h"
#include "io/movie.h"
#include "lattice/clk_value_plot.h"
#include "mesh/tube_mesh_rings.h"
#include "render/scene/draw_hooks.h"
#include "ui/views/value_plot_view.h"
#include "render/scene/frame.h"
#include "render/scene/render_services.h"
#include "render/scene/draw_knot.h"
#include "render/scene/scene_passes.h"
#include "render/scene/writer_methods.h"
#include "render/tubes/mesher_marks.h"
#include "scenery/delaunay.h"
#include "scenery/dla.h"
#include "scenery/eobj.h"
#include "scenery/field_lines.h"
#include "scenery/proximity_map.h"
#include "scenery/particles.h"
#include "scenery/wavefront.h"
#include "render/scene/view_animation.h"
#include "ui/camera/camera.h"
#include "ui/views/fun_scenes.h"
#include "ui/windows/console.h"
#include "ui/modes/edit_overlay.h"
#include "ui/pages/edit_page.h"
#include "ui/panel/panel_objects.h"
#include "ui/modes/modes.h"
#include "ui/text/txt.h"
#include "ui/text/txt_overlay.h"
#include "ui/text/view_strings.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/viewport_objects.h"
#include "ui/windows/windows.h"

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
    r.refresh_controls = refresh_panel_sliders;
    install_view_requests(r);
}

static bool camera_in_flight() { return camera_flying != 0; }

// The interaction layer's part of the frame: the camera flight and the overlays.
static void wire_scene_hooks() {
    scene_view_set_elsewhere = camera_in_flight;
    join_scene_pass("viewport overlays", draw_viewport_overlays);
    // The selection overlay also shows the proximity map's picked pair.
    join_scene_pass("selection overlay", draw_selection_overlay);
    edit_overlay_hooks.map_pair = [](int* i, int* j, int* mode) {
        if (!proximity_map.marker) return false;
        *i = proximity_map.pick_i, *j = proximity_map.pick_j, *mode = proximity_map.mode;
        return true;
    };
    edit_page_hooks.placed_object_scale = &eobj_vertex_scale;
    join_scene_pass("text objects", draw_txt_overlay);
    join_scene_pass("view strings", draw_view_strings_overlay);
    join_scene_pass("aggregation", draw_dla);
    knot_draw_events.after_decorations.join(step_and_draw_particles);
    knot_mode_pass(0x100000).join(draw_wavefront);
    knot_mode_pass(0x20000000).join(draw_delaunay);
    knot_mode_pass(0x80000).join(draw_field_lines);
    // Text objects tied to the knot go when it changes; the lattice's value plot rides on the text
    // overlay's pass; while imtile draws tiles the overlay draws nothing.
    knot_events.changed.join(txt_delete_knot_labels);
    // The proximity map follows every change of the knot and every relaxation step while it is open.
    knot_events.shape_shown.join(refresh_proximity_map);
    relax_services.step_ended = [] {
        if (proximity_map_open) compute_proximity_map();
    };
    txt_overlay_hooks.value_plot_on = [] { return value_plot().on != 0; };
    txt_overlay_hooks.draw_value_plot = draw_value_plot;
    txt_overlay_hooks.tile_rendering_active = [] { return tiling_active != 0; };
}

static FILE* open_export_file() { return ps_file; }

static bool ps_face_broken = false;
static void ps_begin_plain_face() { ps_face_broken = false; }
static void ps_begin_broken_face() { ps_face_broken = true; }
static void ps_patch_writer() {
    if (ps_face_broken)
        broken_ps_emit_patch_fragment();
    else
        ps_emit_patch_fragment();
}

// The exporters' face functions for the file-writer drawing methods. The PostScript entries stay
// empty until the PostScript writer fills them.
static void wire_face_writers() {
    WriterMethodHooks& w = writer_method_hooks;
    // The surface writers take each face from the face buffer at its end (optik too).
    w.optik_end = optik_patch_hook;
    w.nurbs_store = store_nurbs_control_vertex;
    w.obj_vertices = wavefront_point_hook;
    w.obj_vertices_broken = broken_point_hook;
    w.sdl_face = sdl_face_hook;
    w.obj_faces = wavefront_face_hook;
    w.obj_faces_broken = broken_face_hook;
    w.stl_facet = stl_polygon_hook;
    w.raw_face = raw_polygon_hook;
    w.jvx_generators = jvx_capture_generator;
    w.dxf_tube_vertex = write_dxf_tube_vertex;
    w.raw_tube_vertex = write_raw_tube_vertex;
    w.polygon_dxf = polygon_dxf_end_polygon;
    w.polygon_dxf_broken = broken_polygon_dxf_end_polygon;
    w.dxf_3dface = write_dxf_3dface;
    w.dxf_3dface_broken = broken_polygon_3dface_dxf_end_polygon;
    w.output_file = open_export_file;
    // PostScript: one patch writer for both methods; the broken one's begin-quads hook asks for the
    // face transform first.
    w.ps_pre_draw = ps_begin_plain_face;
    w.ps_pre_draw_persp = ps_begin_plain_face;
    w.broken_ps_pre_draw = ps_begin_broken_face;
    w.broken_ps_pre_draw_persp = ps_begin_broken_face;
    w.ps_patch = ps_patch_writer;
}

void wire_view_hooks() {
    wire_view_requests();
    install_movie_hooks({idleFunc});
    wire_scene_hooks();
    wire_face_writers();
    set_tube_mesh_marks(TubeMeshMarks{drawBigPoint, drawTriad});
    fun_scenes = fun_scenes_entry;
}
