// What the drawing of the scene asks of the layers above render: the interaction side's overlays
// and camera flight, the scenery and effects drawers, the export side's level-map passes and the
// scripting links' channel mapping and per-component callback. A null entry draws nothing (and
// no flight is on), which is what the scene shows while the layer that serves it has nothing.
#pragma once

struct SceneHooks {
    // The interaction layer: whether a camera flight sets the view instead of the view transform,
    // and the overlays the frame draws after the scene (viewport objects, the selection, text).
    bool (*camera_flying)();
    void (*draw_viewport_overlays)();
    void (*draw_selection_overlay)();
    void (*draw_txt_overlay)();
    void (*draw_view_strings)();  // the kind-0 view strings, after the overlay
    // Scenery and effects; each drawer draws only what its own switch shows.
    void (*draw_dla)();
    void (*draw_scenery)();
    void (*draw_blocks)();
    void (*draw_particles)();
    void (*draw_delaunay)();     // drawing-mode bit 0x20000000
    void (*draw_field_lines)();  // bit 0x80000
    void (*draw_wavefront)();    // bit 0x100000
    // The export side's level-map previews: bits 0x10000 and 0x4000000.
    void (*draw_qmap_cylinder_brushes)();
    void (*qmap_segment_angle_pass)();
    // The device and scripting links: the ProComp channel mapping before each frame (only while
    // a device is active), and the per-component draw callback, called with (0, -1) before the
    // smooth tubes and (1, component) before each component's tube.
    void (*procomp_map_channels)();
    void (*component_draw)(int phase, int component);
};

// Constant-initialised (all null) so a static initialiser may fill it; app/ fills it at start-up,
// tests put back what they change.
extern SceneHooks scene_hooks;

// Runs a drawer of the table when it is installed.
inline void call_scene_hook(void (*hook)()) {
    if (hook) hook();
}
