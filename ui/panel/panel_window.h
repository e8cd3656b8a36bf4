// The control-panel window: its size from the screen, its 160-unit projection, its proportions,
// its drawing, the page and sub-panel it shows, and the memo that reopens them next time.
#pragma once
#include <string>

extern int current_panel_page;       // masks, not numbers
extern int current_subpanel;
extern int last_subpanel[32];        // the sub-panel mask last shown on each page
extern double panel_angle;           // radians
extern int panel_visible;
extern int panel_mouse_enabled;
extern void* panel_font;
extern int panel_memo_enabled;
extern int view_subwindows;          // the view window split into sub-windows: the panel rests

// The panel's drawing and input, which sit above this module (panel_drawing, panel_interaction):
// open_control_panel gives them before the window is made. Null draws nothing, takes no input.
struct PanelWindowHandlers {
    void (*draw_objects)();
    void (*draw_portals)(int page);
    void (*mouse)(int button, int state, int x, int y);
    void (*motion)(int x, int y);
    void (*keyboard)(unsigned char key, int x, int y);
    void (*special)(int key, int x, int y);
};
extern PanelWindowHandlers panel_window_handlers;

typedef void (*PanelPageHook)(int page);
typedef void (*PanelPageSubHook)(int page, int sub);
void set_page_shown_hook(PanelPageHook f);
void set_enter_page_hook(PanelPageSubHook f);
void set_leave_page_hook(PanelPageSubHook f);
void set_after_enter_hook(PanelPageSubHook f);
PanelPageHook page_shown_hook();
PanelPageSubHook after_enter_hook();

// Window size and place for a screen of the given size (pixels), before the 428 x 825 cap.
struct PanelGeometry {
    int x, width, height;
};
PanelGeometry panel_window_geometry(int screen_w, int screen_h, int requested_x);
// The size fix_control_panel_aspect gives a window of w x h (the same size when it is left alone).
void panel_aspect_correction(int w, int h, int* new_w, int* new_h);
// Helvetica 10, 12 or 18 by the width in pixels.
void* panel_font_for_width(int width);
// The memo's text for the current state.
std::string panel_memo_text();

void create_control_panel_window(int requested_x);
void draw_control_panel();
void fix_control_panel_aspect();
void set_current_panel(int page, int sub);
void show_panel_page(int page);
int get_last_subpanel(int page);
void set_panel_angle_degrees(double degrees);
void choose_panel_font();
void set_view_panel_size(double width, double height);
void write_panel_memo(const char* folder);
// Forgets the window, the pages shown and the hooks' effects (tests of a fresh panel).
void reset_panel_window_state();
