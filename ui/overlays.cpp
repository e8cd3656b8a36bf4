// The interaction overlays before their tools exist: nothing selected, no overlay objects, no text.
#include "ui/overlays.h"

#include "ui/value_plot_view.h"

int viewport_overlay_mode = 0;
void draw_viewport_overlays() {
    if (!viewport_overlay_mode) return;
}
void draw_selection_overlay() {}
// The text objects are not drawn yet; the value plot already rides on this pass.
void draw_txt_overlay() { draw_value_plot(); }
