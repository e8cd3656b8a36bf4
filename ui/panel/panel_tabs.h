// The tab, tabinfo and luaslider commands and the Lua page's ten sliders.
#pragma once
#include <vector>

#include "ui/panel/panel_objects.h"

// The Lua page (page 6): a label and the sliders par0 .. par9, built once on the first entry.
void build_lua_page();
// Every Lua slider's callback: the Lua command calls the global interfaceCallback.
void lua_slider_changed();
// The Lua sliders in creation order (empty before the page was first entered).
const std::vector<PanelObject*>& lua_page_sliders();
// Forgets the Lua page, the tabs' label rooms and the one-time map dump (tests of a fresh panel).
void forget_tab_state();
void register_tab_commands();
