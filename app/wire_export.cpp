// The wiring of the export layer's drawing passes: the level-map previews behind the knot draw's
// mode letters q and u.
#include "app/wiring.h"

#include "export/level_map.h"
#include "render/scene_hooks.h"

void wire_export_hooks() {
    scene_hooks.draw_qmap_cylinder_brushes = draw_qmap_cylinder_brushes;
    scene_hooks.qmap_segment_angle_pass = qmap_segment_angle_pass;
}
