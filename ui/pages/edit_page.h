// The Edit page of the control panel (page bit 128): the edit tools' defaults, the move options,
// the display controls used while editing, and its enter and leave actions; nap_seconds.
#pragma once

struct PanelObject;

extern PanelObject* roisize_slider;
extern PanelObject* roidecay_slider;

// What the page binds of subsystems above this layer.
struct EditPageHooks {
    double* placed_object_scale = nullptr;  // the scale of the objects placed in the scene (1.0)
};
extern EditPageHooks edit_page_hooks;

void add_edit_panel_objects();
void edit_start();
void edit_finish();
void edit_change_edit_mode(int old_value, int* value);
void move_comp_bead_callback(int old_value, int* value);
void abso_frac_callback(int old_value, int* value);

// Waits on the program clock, only with graphics (the main thread handles no events meanwhile).
void nap_seconds(double seconds);

// Fills the control panel's Edit page slots; called once at start-up.
void register_edit_page();
// Forgets the built page (tests that discard the panel objects).
void reset_edit_page();
