// The control panel as the window code and the exit routine see it: opening it once, whether it
// existed, and the memo step of the exit.
#include "ui/panel/panel.h"

#include "core/preferences.h"
#include "core/runtime.h"
#include "ui/panel/panel_drawing.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

void open_control_panel(int offset) {
    install_panel_hooks();
    panel_window_handlers = {draw_panel_objects,   draw_panel_portals,     control_panel_mouse,
                             control_panel_motion, control_panel_keyboard, control_panel_special_key};
    create_control_panel_window(offset);
    show_panel_page(page_mask(PAGE_MAIN));
}

bool control_panel_existed() { return control_panel_exists != 0; }

void write_panel_memo_at_exit() { write_panel_memo(preferences_dir.c_str()); }
