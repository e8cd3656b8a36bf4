// The control panel as the window code and the exit routine see it.
#pragma once
// refresh_panel_sliders, which moves every knob to its variable's value, lives with the objects.
#include "ui/panel/panel_objects.h"

// Opens the control panel window; offset is the view window's side plus a margin.
void open_control_panel(int offset);
// True once a control panel has been opened in this run (its memo is saved at exit only then).
bool control_panel_existed();
// The exit's memo step: the panel memo into the preferences folder.
void write_panel_memo_at_exit();
