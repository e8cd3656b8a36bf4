// What the layers below the windows ask of the view: redraws, the current window, the interaction
// mode, the camera's cached matrices and the controls that show values. Installed once at start-up;
// until it does (no windows, a test of a lower layer) every request is a no-op and no view is live.
#pragma once

struct ViewRequests {
    void (*redisplay_window)(int slot);   // a redraw of one window of the registry
    void (*redisplay_view)();             // a redraw of the view window
    void (*redisplay_current)();          // a redraw of the current window
    void (*draw_view_now)();              // draws the view window at once (a frame of a run)
    void (*select_view_window)();         // makes the view window current
    bool (*view_window_live)();           // graphics run and the view window is open
    void (*set_interaction_mode)(int mode);
    void (*camera_matrices_stale)();      // the view rotation or the camera changed
    void (*check_for_dirt)();             // raises `dirty` when a drawing parameter changed
    void (*refresh_controls)();           // every control on show moves to its variable's value
};

// Replaces the whole table (once at start-up; tests put back what they change).
void install_view_requests(const ViewRequests& requests);
const ViewRequests& view_requests();

void request_window_redisplay(int slot);
void request_view_redisplay();
void request_current_window_redisplay();
void draw_view_window_now();
void make_view_window_current();
bool view_window_is_live();
void request_interaction_mode(int mode);
void mark_camera_matrices_stale();
void check_drawing_parameters();
void request_controls_refresh();
