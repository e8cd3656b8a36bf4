// The wiring of the export layer into the layers below: the level-map previews behind the knot
// draw's mode letters q and u, and the MRC reader the runtime's test command reaches.
#include "app/wiring.h"

#include "core/mrc_reader_hook.h"
#include "export/level_map.h"
#include "export/mrc_volume.h"
#include "render/scene/draw_knot.h"

void wire_export_hooks() {
    knot_mode_pass(0x10000).join(draw_qmap_cylinder_brushes);
    knot_mode_pass(0x4000000).join(qmap_segment_angle_pass);
    mrc_reader_hook.read = read_mrc_file;
}
