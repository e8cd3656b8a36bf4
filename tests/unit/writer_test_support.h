// The set-up the file writers' tests share: every command registered, the default parameters and
// drawing mode, no window, room for the test's beads, and a scratch folder of the test's own.
#pragma once
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/overlays/specials.h"
#include "tests/scratch_folder.h"

// The new folder (make_scratch_folder's, named after tag), or "" when none could be made; the test
// removes it with remove_scratch_folder.
inline std::string prepare_writer_test(const char* command, int beads, const char* tag) {
    if (!command_exists(command)) register_all_commands();
    set_default_parameters();
    // Not parameters: a test before that spun a surface leaves them, and the writers then take
    // their old paths.
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    show_flags = 0;
    graphics_enabled = 0;
    if (knot.bead_capacity < beads) allocate_beads(beads, 1);
    if (knot.component_capacity < 16) allocate_components(16, 1);
    return make_scratch_folder(tag);
}
