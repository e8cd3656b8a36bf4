// The text overlay of the view window: the per-frame pass that draws the text objects, the hover
// text and the control panel drawn inside the view, and the clicks on text buttons and on that
// panel. The view's mouse callback offers every button event here first.
#pragma once
#include "ui/text/txt.h"

// The panel objects drawn inside the view window and the clickable text objects: a click they
// take returns 1; a drag that began on one continues through view_panel_motion.
int txt_button_click(int button, int state, int x, int y);
void view_panel_motion(int x, int y);

// What the overlay asks of the layers above: the value-plot strip of the lattice engine's plot
// command (drawn in window coordinates inside the overlay while it is on) and whether the image
// writer renders in tiles (the overlay then draws nothing). Empty slots: no plot, no tiles.
struct TxtOverlayHooks {
    bool (*value_plot_on)() = nullptr;
    void (*draw_value_plot)() = nullptr;
    bool (*tile_rendering_active)() = nullptr;
};
extern TxtOverlayHooks txt_overlay_hooks;

// The per-frame pass, at the end of every display path of the view window.
void draw_txt_overlay();

// Shows a copy of text centred above the mouse point x, y (pixels, y from the top), so the
// caller may free or replace its own at once; null clears it.
void txt_set_hover_text(const char* text, int x, int y);
// The view's passive-motion callback while autohide is on.
void note_mouse_motion(int x, int y);
// Last mouse activity = now (the autohide and cursor clocks start again).
void txt_note_activity();

// A click, or the click and exec options of the txt command: selection, then the action.
void txt_press(TxtObject* o);
// The id of the text button under the last press (0 none).
int txt_pressed_id();

// The control panel drawn inside the view.
bool view_panel_mouse(double* px_out, double* py_out, int button, int state, int x, int y);
struct ViewPanelPlace {
    double x, y, scale;
};
ViewPanelPlace view_panel_place();

// The reset's part: the hover text detached, the cursor mark cleared.
void txt_overlay_reset();
