// The interaction overlays before their tools exist: nothing selected, no overlay objects (the
// text overlay is txt_overlay's).
#include "ui/overlays.h"

int viewport_overlay_mode = 0;
void draw_viewport_overlays() {
    if (!viewport_overlay_mode) return;
}
void draw_selection_overlay() {}
