// What the layers below the windows ask of the view: redraws, the current window, the interaction
// mode and the camera's cached matrices. The window layer installs the functions at start-up;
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
};

// Replaces the whole table (the window layer, once at start-up; tests put back what they change).
void install_view_requests(const ViewRequests& requests);

void request_window_redisplay(int slot);
void request_view_redisplay();
void request_current_window_redisplay();
void draw_view_window_now();
void make_view_window_current();
bool view_window_is_live();
void request_interaction_mode(int mode);
void mark_camera_matrices_stale();
void check_drawing_parameters();
