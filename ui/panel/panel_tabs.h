// The tab, tabinfo and luaslider commands and the script page's ten sliders.
#pragma once
#include <vector>

#include "ui/panel/panel_objects.h"

// The script page (page 6): a label and the sliders par0 .. par9, built once on the first entry.
void build_script_page();
// Every script slider's callback: the embedded interpreter calls the global interfaceCallback.
void script_slider_changed();
// The script sliders in creation order (empty before the page was first entered).
const std::vector<PanelObject*>& script_page_sliders();
// Forgets the script page, the tabs' label rooms and the one-time map dump (tests of a fresh panel).
void forget_tab_state();
void register_tab_commands();
