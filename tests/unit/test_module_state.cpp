// The registry of module state: what the modules registered comes back as it was kept, whatever a
// test changed in between, and what has no keeper is reset to its start.
#include <gtest/gtest.h>

#include <string>

#include "core/files.h"
#include "core/module_state.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "invariants/crossings.h"
#include "model/draw_mode.h"
#include "model/knot_flags.h"
#include "model/world.h"

TEST(ModuleState, WhatATestChangedComesBack) {
    keep_module_states();
    const Parameters before = params;
    const int graphics = graphics_enabled, mode = knot_drawing_mode, projection = xing_projection_index();
    const auto reads = search_list('r');
    const int masses = masses_enabled;
    params.verbose = before.verbose + 7;
    params.cyl_rad = before.cyl_rad * 3;
    graphics_enabled = !graphics;
    knot_drawing_mode = mode ^ 0x8;
    masses_enabled = !masses_enabled;
    set_xing_projection_index(projection == 1 ? 2 : 1);
    add_search_dirs("/qx-kept|/qx-other", "r");
    temporary_location = "/qx-temporary";
    utility_sphere_radius = 1.5;
    put_back_module_states();
    EXPECT_EQ(params.verbose, before.verbose);
    EXPECT_EQ(params.cyl_rad, before.cyl_rad);
    EXPECT_EQ(graphics_enabled, graphics);
    EXPECT_EQ(knot_drawing_mode, mode);
    EXPECT_EQ(masses_enabled, masses);
    EXPECT_EQ(xing_projection_index(), projection);
    EXPECT_EQ(search_list('r'), reads);
    EXPECT_NE(temporary_location, "/qx-temporary");
    EXPECT_EQ(utility_sphere_radius, 6.0);
}
