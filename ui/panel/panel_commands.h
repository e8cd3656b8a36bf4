// The panel command (and ppp, and the alert command registered beside them).
#pragma once
#include <string>
#include <utility>
#include <vector>

// The colour-scheme entries given with "panel colmenu", in order (label, command line), kept for
// the menus that show them.
const std::vector<std::pair<std::string, std::string>>& colour_menu_entries();
void register_panel_commands();
