// What the view frame draws from the interaction side after the scene (through render's scene
// hooks): the viewport overlay objects, the selection and edit overlay, and the text objects.
// Each draws nothing until its objects exist; the viewport overlays only while their mode is on.
#pragma once

extern int viewport_overlay_mode;  // 0 nothing, 1 the grid, 2 the objects (ui/windows/viewport_objects.cpp)
void draw_viewport_overlays();
void draw_selection_overlay();
void draw_txt_overlay();
