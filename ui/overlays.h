// What the view frame draws from the interaction side after the scene: the viewport overlay
// objects, the selection and edit overlay, and the text objects. Each draws nothing until its
// objects exist; sketch_active makes the bead drawing show depth around the sketch plane.
#pragma once

extern int viewport_overlay_mode;  // 0: no viewport overlay objects
extern int sketch_active;          // sketch mode is on
void draw_viewport_overlays();
void draw_selection_overlay();
void draw_txt_overlay();
