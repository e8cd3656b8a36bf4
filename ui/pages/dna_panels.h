// The DNA looping pages of the control panel (page 0x80000): the display page (subpanel 4) and the
// search page (subpanel 2), their actions and the background-grey slider.
#pragma once

void add_dna_display_panel();
void add_dna_search_panel();
void reset_dna_panels();  // forgets that they were built (the panel's objects were discarded)
// The search page's buttons: 1-5 switch pages and run scripts, 102-110 search and rebuild.
void dna_search_panel_action(int code);
void dna_set_background_grey();
// The slider value of the background grey (0 to 1).
extern double dna_background_grey;
