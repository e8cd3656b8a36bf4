// The set-up the file writers' tests share: every command registered, the default parameters, no
// window, room for the test's beads, and a scratch folder of the test's own.
#pragma once
#include <cstdlib>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

// The new folder (under /tmp, named after tag), or "" when none could be made.
inline std::string prepare_writer_test(const char* command, int beads, const char* tag) {
    if (!command_exists(command)) register_all_commands();
    set_default_parameters();
    graphics_enabled = 0;
    if (knot.bead_capacity < beads) allocate_beads(beads, 1);
    if (knot.component_capacity < 16) allocate_components(16, 1);
    std::string pattern = std::string("/tmp/qx-") + tag + "-XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}
