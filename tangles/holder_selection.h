// The tangle-holder selection mode (interaction mode 12) and the holders made at the points of the
// point list that cut xings leaves.
#pragma once

// What the mode needs of the view window, filled at start-up from above; without it (no graphics)
// clicks find no saved view and auto still works.
struct HolderViewHooks {
    // The view transform as the display sets it: modelview, projection and viewport.
    bool (*view_matrices)(double modelview[16], double projection[16], int viewport[4]) = nullptr;
    int (*modifiers)() = nullptr; // bit 1 Shift, bit 2 Ctrl (as GLUT reports them)
};
void install_holder_view_hooks(const HolderViewHooks& hooks);

void start_tholder_selection();
void end_tholder_selection();
void tholder_mouse_function(int button, int state, int x, int y);
void holders_from_points();
void holders_from_points_by_clicks();
