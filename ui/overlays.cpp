// The interaction overlays before their tools exist: nothing selected, no overlay objects, no text.
#include "ui/overlays.h"

int viewport_overlay_mode = 0;
void draw_viewport_overlays() {
    if (!viewport_overlay_mode) return;
}
void draw_selection_overlay() {}
void draw_txt_overlay() {}
