// The wiring of the scenery: its drawer in the frame, its obstacles and drift in the relaxation,
// the knot's centring, the Lua adder, the reset hook, and the export services it draws on.
#include <GL/gl.h>

#include "app/wiring.h"
#include "core/reset.h"
#include "dynamics/relax_services.h"
#include "export/image_files.h"
#include "export/obj_export.h"
#include "interop/lua_functions.h"
#include "interop/midi_walker.h"
#include "render/scene/scene_passes.h"
#include "scenery/scenery_drawing.h"
#include "scenery/scenery_loading.h"
#include "scenery/scenery_objects.h"

static unsigned char* read_snapshot_pixels(int* width, int* height) {
    return read_frame_buffer(width, height, GL_BACK, GL_RGBA);
}

void wire_scenery_hooks() {
    bead_walker_mark_bead = set_bead_scenery_index;
    join_scene_pass("scenery", [] {
        if (scenery_shown) draw_scenery();
    });
    relax_services.move_obstacles = [] {
        if (scenery_dynamic) move_dynamic_scenery();
    };
    relax_services.obstacles_reflect = [] { return scenery_obstacles_present != 0; };
    relax_services.inside_obstacle = point_inside_scenery;
    lua_scenery_adder = [](const char* text, int flags) { return add_scenery_from_string(text, flags) ? 1 : 0; };
    scenery_hooks.write_tube_mesh = [](std::ostream& out) { write_obj_mesh(out, kEntityFlavour); };
    scenery_hooks.read_frame_buffer = read_snapshot_pixels;
    register_reset_hook(reset_scenery, "scenery");
}
