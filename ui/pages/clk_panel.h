// The lattice engine's control-panel page and its callbacks.
#pragma once

void add_clk_panel_objects();  // once per run; every later call does nothing
void reset_clk_panel();        // forgets the objects (the panel's were discarded): built anew
void clk_panel_button(int code);
void clk_panel_page_button(int value);
// Fills the panel's lattice slot and the lattice command's panel hooks.
void register_clk_panel();
