// The Velmora tool's page (mask 512) of the control panel: its four sub-panels, Velmora-Dyna (2),
// Velmora-R (4), Velmora-X (8) and the examples (16), each built once.
#pragma once

struct PanelObject;

// Each builds its sub-panel once; all but the Dyna one only with graphics.
void add_velmora_r_panel_objects();
void add_velmora_x_panel_objects();
void add_velmora_dyna_panel_objects();
void add_velmora_examples_panel_objects();

// Callbacks of the check boxes: " auto set" and " filter f2/g2".
void set_auto_sphere_radius(int old_value, int* value);
void filter_f2g2_changed(int old_value, int* value);
// The sphere radius of Velmora-Dyna for a fetched view: false while " auto set" is on.
bool velmora_dyna_radius(double* radius);

// The solution buttons follow the tool's shown flags and labels (velmora_state.button_shown).
void sync_velmora_solution_buttons();
// Velmora-X's "prev" and "next" of the distance-1 zoo, and the six remembered-path buttons.
bool velmora_distance_buttons_exist();
void show_velmora_distance_buttons(bool shown);
// All six from the tool's remembered pairs.
void sync_remembered_path_buttons();

// The sub-panel objects the tests look at (null until built).
struct VelmoraPanelObjects {
    PanelObject* f2_slider = nullptr;
    PanelObject* g2_slider = nullptr;
    PanelObject* f2g2_zoo_button = nullptr;
    PanelObject* radius_slider = nullptr;
    PanelObject* relax_buttons[3] = {};   // inside, outside, all
    PanelObject* solution_buttons_r[6] = {};
    PanelObject* solution_buttons_x[2] = {};
    PanelObject* distance_buttons[2] = {}; // prev, next
    PanelObject* remembered_buttons[6] = {};
    PanelObject* example_buttons[63] = {};
};
extern VelmoraPanelObjects velmora_panel_objects;
