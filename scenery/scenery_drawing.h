// Drawing the scenery list each frame and the `scenery` command (`scen`, `scene`).
#pragma once
#include "core/vec.h"
#include "scenery/scenery_objects.h"

// The scale after dt seconds of growth or shrinking towards the target, never past it.
double animate_scenery_scale(SceneryObject* object, double dt);
// The turn of an object at time now in degrees, in [0, 360).
double scenery_rotation_angle(const SceneryObject* object, double now);
void draw_scenery();
void set_scenery_options(char words[][260], const double* values, int count);
void register_scenery_commands();
