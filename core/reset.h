// What the reset offers the layers: modules with state of their own register a reset hook (run
// first, in no promised order) or install the function of their place in the fixed order, which
// the reset itself (app/reset.h) walks.
#pragma once
#include <cstdint>

typedef uint64_t (*ResetHook)(uint64_t);
// Adds the hook once (a second registration does nothing); with `verbose` 3 or more and a name,
// prints "adding %s\n".
void register_reset_hook(ResetHook hook, const char* name);
// Calls every hook once, each getting the previous one's result; the first gets value.
uint64_t run_reset_hooks(uint64_t value);
int reset_hook_count();

// Places in the reset's fixed order that belong to modules not every build has: the owner installs
// its function when it initialises; an empty place is skipped. Comments give the step of the order.
enum ResetStep {
    RESET_FILE_FLAGS,          // 1: the native file reader's and writer's flags
    RESET_DRAWING_FLAGS,       // 1: the drawing flags (colour-by-curvature off), the specials vector
    RESET_CROSSING_FLAGS,      // 1: the crossing finder's two flags
    RESET_TANGLE_COUNTER,      // 3: the tangle code's counter
    RESET_WINDOW_FLAGS,        // 3: redraw-when-idle, the camera's flags, the command line's state
    RESET_PANEL_SLIDERS,       // 4 and 26: refresh the control panel's sliders and redisplay it
    RESET_TANGLE_TEXT,         // 5: the text the tangle code holds
    RESET_TRANSFORM_DEFAULTS,  // 6: swirl axis (0, 1, 0), angle unit 1.0
    RESET_SPECIALS,            // 6: the specials flags, the 4-D value 1.0
    RESET_CROSSING_STATE,      // 6 and 7: arrays for 0 beads, projection axis 4, companion 2, diagram flag
    RESET_FUNCTION_KEYS,       // 6: the function keys' freeze flag
    RESET_GL_OPTIONS,          // 7: the GL options ("reset")
    RESET_QMAP_OPTIONS,        // 7: the level-editor map options
    RESET_BRAID_OPTIONS,       // 9: the braid options
    RESET_MANGLE_LIMITS,       // 9: the mangle sphere's limits
    RESET_VIEW_ROTATION,       // 11: the view rotation to the identity
    RESET_MATERIAL_SETTINGS,   // 11: colour modulation, multi-valued cylinders, the ncur/nseg setting
    RESET_ROTATION_SENSES,     // 12: the rotation senses
    RESET_SURFACE_EXPORT,      // 12: the surface exporters' options
    RESET_SELECTION_FLAG,      // 12: a flag of the selection code
    RESET_RELAXATION_COUNTERS, // 12: two counters of the relaxation
    RESET_DISPLAY_DEFAULTS,    // 13: the display flag, the sky-box defaults
    RESET_VIEW_GRAPHICS,       // 14, with graphics: the view's own state (shaders, mouse tracking,
                               //     cursor, field lines, movies, zoos, proximity map, accumulation,
                               //     hover texts, picked bead, wavefront, display function, overlays)
    RESET_MATERIAL_COLOURS,    // 14, with graphics: bead specular white, knot and s emission black
    RESET_TUBE_FRAME,          // 15: the tube-frame method, special displays off
    RESET_FOUR_D,              // 16: 4-D drawing mode "s", the rotation planes, the 4-D counter
    RESET_VIEW_OPTIONS,        // 17: 3-D options, arrow heads, view strings, non-proportional scaling
    RESET_SKETCH_DEFAULTS,     // 17: the sketch defaults
    RESET_FRAME_STACK,         // 17: the frame stack
    RESET_SHADE_MODEL,         // 18: the component-colour flag, the default shade model
    RESET_TUBE_TABLES,         // 21: the tube cross-section table for the segment count
    RESET_TEXT_OBJECTS,        // 21: all text objects
    RESET_PANEL_OFFSET,        // 22: tg1offset 6.0 when the panel shows set 0x4000 off tab 1
    RESET_TUBE_RADII,          // 23: cfat and cthin into the renderer's tube radii
    RESET_LIGHTS_AND_SHADERS,  // 24, with graphics: lights, shader program, texture flag
    RESET_STEP_COUNT
};
void set_reset_step(ResetStep step, void (*action)());
// Runs the function installed for the step; an empty place does nothing.
void run_reset_step(ResetStep step);

// Set once by "reset keepview": later resets leave the viewport, projection and camera alone.
extern unsigned char keep_view;
// The non-proportional scaling the reset restores (NONPROP sets it).
extern double permanent_nonprop_scaling[3];

// Ackermann's function (outer level in a loop, inner call recursive); 0 for m < 0, or n < 0 with m > 0.
int ackermann(int m, int n);
// Where y = m1 x + c1 meets y = m2 x + c2.
void intersect_lines(double* x, double* y, double m1, double c1, double m2, double c2);
void no_op();
