// The control panel's main page and dynamics page, the button row every page shares, and the
// common button callback with its id table (used by the main, dynamics, sketch, 4-D and edit pages).
#pragma once

extern int last_button_id;        // the id panel_button_pressed handled last
extern int torus_zoo_start;       // first torus-knot index of the Torus button's zoo
extern int max_dr_warning_given;

void build_main_page();
void build_dynamics_page();
void panel_button_pressed(int id);
void drawing_mode_toggled(int old_value, int* mode);
void dynamics_mode_changed(int old_value, int* mode);
void tube_resolution_slider_changed();
void check_max_dr_close();
// The go toggle of the dynamics block: starts relaxation for `iterations` steps or stops it.
void relaxation_go_button(int iterations);
// Opens quixoranrc.qxs of the preferences folder with the desktop's opener (nothing when unknown).
void open_preferences_file(int id);
// Forgets the builders' once-only flags and the button memory (tests of a fresh panel).
void reset_main_pages();

void register_main_pages();
