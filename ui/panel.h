// The control panel as the window code and the exit routine see it.
#pragma once

// Opens the control panel window; offset is the view window's side plus a margin.
void open_control_panel(int offset);
// True once a control panel has been opened in this run (its memo is saved at exit only then).
bool control_panel_existed();
