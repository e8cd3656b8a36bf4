// The edit overlay: what each tool would do to the hovered bead, cylinder or handle, with captions
// and lines, the component handles and highlight, the picked pair of beads or cylinders and the
// sphere handles.
#pragma once
#include <string>
#include <vector>

#include "core/vec.h"

extern double select_scale;       // multiplies every overlay glyph (1.0)
// The lines and captions the last overlay wrote, in order (the drawn text is bitmap-only).
extern std::vector<std::string> overlay_texts;

// What the overlay reads of subsystems above this layer; empty slots draw nothing.
struct EditOverlayHooks {
    // The picked pair of the map of near approaches and its mode (1 cylinders, 2 beads,
    // 4 lattice, 8 angle); false while no pair is shown.
    bool (*map_pair)(int* i, int* j, int* mode) = nullptr;
    // The component the select command highlights, -1 for none.
    int (*highlighted_component)() = nullptr;
};
extern EditOverlayHooks edit_overlay_hooks;

void draw_selection_overlay();
// The select command's flex preview: the overlay shows where a flex would put the hovered bead.
void use_flex_hover_display();
// Window and world points of the two utility-sphere handles (screen x and screen y sides).
bool update_utility_sphere_handle_location(Vec3 handles[2], Vec3 feet[2]);
