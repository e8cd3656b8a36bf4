// Owns the table of view requests; each request forwards to the window layer's function, if any.
#include "core/view_requests.h"

// Relays calls through one file-wide table of function pointers that starts all null. Each wrapper
// tests its own pointer before calling, so a partly filled table works too.
static ViewRequests table = {};

void install_view_requests(const ViewRequests& requests) { table = requests; }

void request_window_redisplay(int slot) {
    if (table.redisplay_window) table.redisplay_window(slot);
}
void request_view_redisplay() {
    if (table.redisplay_view) table.redisplay_view();
}
void request_current_window_redisplay() {
    if (table.redisplay_current) table.redisplay_current();
}
void draw_view_window_now() {
    if (table.draw_view_now) table.draw_view_now();
}
void make_view_window_current() {
    if (table.select_view_window) table.select_view_window();
}
// The && turns a null pointer into false, so callers need no separate check that anything was
// installed.
bool view_window_is_live() { return table.view_window_live && table.view_window_live(); }
void request_interaction_mode(int mode) {
    if (table.set_interaction_mode) table.set_interaction_mode(mode);
}
void mark_camera_matrices_stale() {
    if (table.camera_matrices_stale) table.camera_matrices_stale();
}
void check_drawing_parameters() {
    if (table.check_for_dirt) table.check_for_dirt();
}
