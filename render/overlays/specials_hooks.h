// What the special elements and the information overlay ask of the layers above render: text in
// the view, the camera's unprojection and viewport, the controls drawn into the view, and the
// drawers of elements other subsystems own. A null entry draws nothing; the table is filled at
// start-up.
#pragma once

// One text of a batch: its raster position in window x, y and depth (0 near .. 1 far, before the
// depth range), and its characters.
struct WindowText {
    double x, y, depth;
    const char* text;
};

struct SpecialsHooks {
    // Text at the current raster position (has_position 0) or at (x, y, z), in the text font.
    void (*draw_text)(int has_position, const char* text, double x, double y, double z);
    // The same with markup (a backquote switches the font), at the current raster position.
    void (*draw_marked_up_text)(const char* text);
    // Many texts at once in a bitmap font (a GLUT font handle), in the current colour: the
    // component labels' frame of texts.
    void (*draw_window_texts)(void* font, int count, const WindowText* texts);
    // Switches the text font to the numbered one and returns the font in force before; the second
    // puts a returned font back.
    void* (*select_text_font)(int number);
    void (*restore_text_font)(void* font);
    // Window point (x, y, depth) to camera space, with the camera alone.
    void (*unproject_camera)(const double window[3], double out[3]);
    void (*view_viewport)(int viewport[4]);
    // The controls' objects drawn into the view (special 0x200000), and their two-dimensional
    // extent.
    void (*draw_controls)();
    void (*controls_extent)(double* width, double* height);
    // Milliseconds of the program clock (tests inject their own).
    double (*clock_ms)();
    // Drawers of elements other subsystems own.
    void (*draw_utility_sphere)(int solid);
    void (*sphere_shown_changed)(int shown);  // the utility sphere's special set from a control
    int (*load_sky_box)();
    void (*draw_sky_box)();
    void (*draw_splines)();
    void (*draw_component_labels)();
    void (*draw_all_worms)();
    void (*draw_clip_plane)();
    void (*draw_orientation_arrows)();
    void (*draw_lattice_sites)();
    void (*load_arrow_shape)(const char* file);
};

extern SpecialsHooks specials_hooks;
