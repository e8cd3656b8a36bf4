// The sky box: the six loaded images drawn on a cube at infinity around the viewer, behind
// everything the scene has drawn.
#pragma once

// Draws the loaded sky box (nothing before a load, or while depth testing is off and the box
// could not stay behind the scene).
void draw_sky_box();
