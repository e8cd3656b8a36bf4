// Display settings the frame and the knot draw read: non-proportional scaling, progressive
// drawing, the full clear after view drags, the sketch depth cue and the filled-region settings.
#pragma once
#include "core/vec.h"

extern Vec3 nonprop_scale;          // (1, 1, 1) at start
extern unsigned char head_enabled;  // progressive drawing: only the first head_count beads
extern int head_count;
extern int clear_on_view_drag;      // what a view drag sets clear_next_frame to
// Sketching is on: the beads show depth around the sketch plane (set by the sketch tools).
extern int sketch_active;
extern Vec3 tess_offset;            // (0, 0, -22)
extern int tess_winding_rule;       // 0 odd, 1 non zero, 2 positive, 3 negative, 4 abs >= 2
extern double tess_colour[3];       // black
extern unsigned char tess_use_component_colour;
// The winding rule changed: the tessellator is rebuilt at the next filled-region draw.
extern int tess_rule_changed;
