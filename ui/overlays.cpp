// The viewport overlay objects before they exist (the selection overlay is edit_overlay's, the
// text overlay txt_overlay's).
#include "ui/overlays.h"

int viewport_overlay_mode = 0;
void draw_viewport_overlays() {
    if (!viewport_overlay_mode) return;
}
