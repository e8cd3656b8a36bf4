// The control panel's sketch, tangle calculator, computations and export pages, and their
// callbacks; the services they drive from the layers above reach them through tool_page_hooks.
#pragma once

// Services of sketch mode and of the export subsystem. A sketch button whose slot is empty answers
// with the sketch command's unknown-command message; an empty binding leaves its object out.
struct ToolPageHooks {
    void (*sketch_clear)(int id) = nullptr;
    void (*sketch_delete_last_bead)(int id) = nullptr;
    void (*leave_sketch_mode)(int id) = nullptr;
    void (*sketch_end_component)(int id) = nullptr;  // id 0 open, 1 closed
    void (*sketch_hide_toggle)(int id) = nullptr;
    int* sketch_threshold = nullptr;
    int* sketch_auto_split = nullptr;
    // The export settings: image squishing factor; STL vertex order (1 CW, 2 CCW), flavour
    // (1 ASCII, 2 binary, 4 colour), margin, scale and the space-bounds display flag.
    int* image_squish = nullptr;
    int* stl_ordering = nullptr;
    int* stl_flavour = nullptr;
    double* stl_margin = nullptr;
    double* stl_scale = nullptr;
    int* stl_show_bounds = nullptr;
};
extern ToolPageHooks tool_page_hooks;

void build_sketch_page();
void build_tangle_calculator_page();
void build_computations_page();
void build_export_page();

void sketch_transform_button(int id);
void velmora_page_button(int id);
void export_button_pressed(int id);
void stl_bounds_changed();
void stl_bounds_toggled(int old_value, int* flag);
// One calculator key per polyhedron letter of the Conway table except S and c, x growing by step.
void run_export_command(const char* name);

// The presses the computation buttons have counted (the first five print a hint).
extern int computation_hint_presses;
// Forgets the built flags and the hint counter (tests of a fresh panel).
void reset_tool_pages();
void register_tool_pages();
