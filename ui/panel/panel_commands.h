// The panel command (and ppp, and the alert command registered beside them).
#pragma once
#include <string>
#include <utility>
#include <vector>

void panel_options(const char* option, const char* word2, const char* word3, int int2, int int3, int int4, int count,
                   double real2);
void list_panel_objects();
void click_panel_button(const char* label, int n);
void move_panel_buttons(const char* label, const char* page_word);
void update_panel_sliders_option(const char* page_word);
void not_implemented();
// The colour-scheme entries given with "panel colmenu", in order (label, command line), kept for
// the menus that show them.
const std::vector<std::pair<std::string, std::string>>& colour_menu_entries();
void register_panel_commands();
