// The control panel. Its pages and objects arrive later; no panel window is opened yet.
#include "ui/panel.h"

static bool panel_opened = false;

void open_control_panel(int) {}

bool control_panel_existed() { return panel_opened; }

// No text objects or in-view panel objects exist yet, so the view keeps every click.
int txt_button_click(int, int, int, int) { return 0; }
void view_panel_motion(int, int) {}
void refresh_panel_sliders() {}
