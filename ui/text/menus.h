// The pop-up menus of the control-panel and command windows, their actions, and the menu command.
#pragma once
#include <string>

// Builds every menu once, after the windows are open (graphics only, not in exhibit mode), and
// attaches the main menu to the right button of the control-panel and command windows.
void init_menus();
// A colour-scheme entry (panel colmenu): at most 20; kept in our own copy and run from it. Entries
// made before the menus exist are added when the menus are built.
void add_colour_scheme_entry(const char* label, const char* command);
int colour_scheme_entry_count();
int companion_program_count();
// The address setting behind a link entry (resource file menu_links.txt); "" when none.
std::string menu_link_address(const char* key);

void web_menu_selected(int v);
void colour_scheme_menu_selected(int i);
// v >= 0: page v mod 100 with the sub-panel of bit v / 100; -1024 panel memo; -1025 the panel
// into the view window; nothing while the control-panel window is closed.
void control_panel_menu_selected(int v);
void video_menu_selected(int v);
// 0 quixoranrc.qxs, 1 DemoA.qxs, 2 DemoB.qxs from their templates into the working folder.
void create_local_file(int v);
void script_menu_selected(int v);
void register_menu_commands();
