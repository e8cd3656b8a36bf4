// The frame's entry to the viewport overlay objects (their list and mode are viewport_objects';
// the selection overlay is edit_overlay's, the text overlay txt_overlay's).
#include "ui/modes/overlays.h"

#include "ui/windows/viewport_objects.h"

void draw_viewport_overlays() {
    if (viewport_overlay_mode) draw_viewport_objects();
}
