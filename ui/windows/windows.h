// The window registry: every module finds the view window, the control panel, the command window
// and the root window through window_table. Operations here do nothing without graphics and leave
// the view window current when they return.
#pragma once
#include "core/subscribers.h"

constexpr int no_window_id = 10221022;
constexpr int window_slot_none = 1022;
constexpr int window_slot_all = 4005;
constexpr int kWindowSlots = 10;
enum { VIEW_WINDOW = 0, PANEL_WINDOW = 1, COMMAND_WINDOW = 2, ROOT_WINDOW = 3 };

struct WindowRecord {
    int id;
    int x, y;
    int width, height;
    int viewport_width, viewport_height;
    double unit_per_pixel_x, unit_per_pixel_y;
    int open;
    double extent_min_x, extent_min_y, extent_max_x, extent_max_y;
    char name[32];
};

extern WindowRecord window_table[kWindowSlots];

extern int root_window_mode;
extern int tile_mode, tiles_across, tiles_down, tile_index;
extern int panel_wanted, command_window_wanted;
// Set once the control panel is made (its window may since be closed); the panel window sets it.
extern int control_panel_exists;
extern int hidden_cursor;
// The screen size recorded when the view window opens (from screen_width(0), screen_height(0)).
struct ScreenPixels {
    int width, height, width_m1, height_m1;
};
extern ScreenPixels screen_pixels;
extern int panel_offset;
extern int drag_cursor;
extern double view_aspect;
extern double pixel_aspect_x, pixel_aspect_y;
extern void (*resize_hook)(int width, int height);
// The keyboard's handlers, which the windows opened here take: the keyboard sits above the window
// registry and fills them when it registers (null: the window takes no such keys).
struct WindowKeys {
    void (*command_line)(unsigned char key, int x, int y);  // the command window's line editor
    void (*special)(int key, int x, int y);                 // special keys of the view, root and command windows
    void (*view_down)(unsigned char key, int x, int y);     // the view and root windows' plain keys
    void (*view_up)(unsigned char key, int x, int y);
};
extern WindowKeys window_keys;
// Announced when the view window takes a new size, before its record changes: the projection
// follows the new aspect.
extern Subscribers<> view_reshaped;
// Announced with the slot of a window the window manager closed, once its slot is marked closed.
extern Subscribers<int> window_closed;

// Fills every slot with no_window_id, closed, "Window #%d" (start-up, before any window opens).
void init_window_table();
void open_view_window();
// Opens the command window (below the view, or in the root window) with the given display
// callback and the keyboard's keys.
void open_command_window(void (*display)());
void view_window_reshape(int width, int height);
void record_window_geometry();
// The close notice of a top-level window (installed with glutCloseFunc on each one): closing the
// view or the root window by the window manager ends the program through the exit routine, any
// other window closes alone and its slot is marked closed.
void window_closed_by_manager();
int windowIDfromTitle(const char* name, int quiet);
void resize_window(int slot, const char* keyword, int width, int height, int x, int y, int count);
void resize_named_window(const char* name, int width, int height, int x, int y, int count);
void fullScreen(const char* word);
void setWindowTitle(const char* name, const char* title);
void save_window_layout(int mode, char* name, int count);
void compute_panel_subwindow_geometry(int placement, int* x, int* y, int* width, int* height);
void set_cursor_mode(int mode, int count);
void set_pixel_aspect(int count, double x, double y);
void return_from_fullscreen();
// GLUT's screen size (0 x 0 without graphics): the reader behind screen_width(0) and screen_height(0).
void glut_screen_size(int* width, int* height);
// Makes the view window the current GLUT window (when it is open).
void select_view_window();
// True when graphics run and the view window is open: the test before any GL call on the view.
bool view_window_live();
// The side of the view square in root-window mode for a root of the given width.
int root_view_side(int root_width);
