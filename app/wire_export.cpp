// The wiring of the export layer into the layers below: the level-map previews behind the knot
// draw's mode letters q and u, and the MRC reader the runtime's test command reaches.
#include "app/wiring.h"

#include "core/mrc_reader_hook.h"
#include "export/level_map.h"
#include "export/mrc_volume.h"
#include "render/scene/scene_hooks.h"

void wire_export_hooks() {
    scene_hooks.draw_qmap_cylinder_brushes = draw_qmap_cylinder_brushes;
    scene_hooks.qmap_segment_angle_pass = qmap_segment_angle_pass;
    mrc_reader_hook.read = read_mrc_file;
}
