// The interaction overlays before their tools exist: nothing selected, no overlay objects, no text.
#include "ui/overlays.h"

int viewport_overlay_mode = 0;
int sketch_active = 0;
void draw_viewport_overlays() {}
void draw_selection_overlay() {}
void draw_txt_overlay() {}
