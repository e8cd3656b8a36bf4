// The control panel. Its pages and objects arrive later; no panel window is opened yet.
#include "ui/panel.h"

static bool panel_opened = false;

void open_control_panel(int) {}

bool control_panel_existed() { return panel_opened; }
