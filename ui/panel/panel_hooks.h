// What the control panel asks of modules it cannot name: page builders and page modes of other
// subsystems (a table of slots like the reset's), and a few services of the layers above. A slot
// left empty is skipped; owners fill theirs at start-up, from their own folder or from the top
// layer.
#pragma once

enum PanelPageSlot {
    PANEL_BUILD_MAIN_PAGE,           // every page entry; the least form makes only the tab rows
    PANEL_BUILD_DYNAMICS_PAGE,       // pages MAIN and DYNA
    PANEL_BUILD_4D_PAGE,
    PANEL_BUILD_SKETCH_PAGE,
    PANEL_BUILD_SURFACE_PAGE,
    PANEL_BUILD_CAMERA_PAGE,         // the camera controls on the surface page
    PANEL_BUILD_SCRIPT_PAGE,
    PANEL_BUILD_TANGLE_CALCULATOR_PAGE,
    PANEL_BUILD_LORENZ_PAGE,
    PANEL_BUILD_CATALOGUE_PAGE,
    PANEL_BUILD_CONSTRUCTIONS_PAGE,
    PANEL_BUILD_EXPORT_PAGE,
    PANEL_BUILD_COMPUTATIONS_PAGE,
    PANEL_ADD_LATTICE_PAGES,         // every page entry
    PANEL_ADD_CHANNEL_SIMULATOR_OBJECTS,
    PANEL_ADD_DNA_SEARCH_PAGE,
    PANEL_ADD_DNA_DISPLAY_PAGE,
    PANEL_ADD_VELMORA_DYNA_OBJECTS,
    PANEL_ADD_VELMORA_X_OBJECTS,
    PANEL_ADD_VELMORA_R_OBJECTS,
    PANEL_ADD_VELMORA_EXAMPLES_OBJECTS,
    PANEL_EDIT_PAGE_ENTRY,
    PANEL_EDIT_PAGE_EXIT,
    PANEL_LEAVE_SKETCH_MODE,
    PANEL_ENTER_TCALC_MODE,
    PANEL_LEAVE_TCALC_MODE,
    PANEL_ENTER_CELTIC_MODE,
    PANEL_LEAVE_CELTIC_MODE,
    PANEL_RECORD_PORTAL_MATRICES,    // every page entry
    PANEL_RESET_FRAME_RATE_WARMUP,   // a left press in the panel window
    PANEL_SLOT_COUNT
};
void set_panel_page_slot(PanelPageSlot slot, void (*action)());
void (*panel_page_slot(PanelPageSlot slot))();
// Runs the slot's function; an empty slot does nothing.
void run_panel_page_slot(PanelPageSlot slot);

// Slots with arguments or answers.
struct PanelServices {
    void (*enter_sketch_mode)(int page) = nullptr;
    void (*set_velmora_relax_mode)(int mode) = nullptr;
    void (*set_velmora_edition)(int edition) = nullptr;  // 1 Velmora-X, 2 Velmora-R
    bool (*graph_mode_on)() = nullptr;                   // the graph representation of the knot
    bool (*home_folder_found)() = nullptr;               // empty: the home was found
    void (*draw_portals)(int page) = nullptr;            // portal viewports over the panel
    // The colour-scheme menu: a label and the command line it runs.
    void (*add_colour_menu_entry)(const char* label, const char* command) = nullptr;
    // The panel as EPS: file word, first and last band y, the number of words after the file word.
    void (*write_panel_eps)(const char* file, int y0, int y1, int count) = nullptr;
};
extern PanelServices panel_services;
