// The control panel's "Celtic knotting" page and the switch of the view window into and out of
// the Celtic view (interaction mode 17) that showing and leaving the page makes.
#pragma once

struct CelticPageState {
    int panel_ncircum = 12;  // the circular grid's sliders
    int panel_nradial = 3;
    double panel_inner_radius = 3.0;
    int celtic_mode_on = 0;
    double saved_view_scale = 1.0;     // the 3-D view's scale, kept while the Celtic view is shown
    double celtic_view_scale = -102.2;  // the Celtic view's scale when it was left; negative: none yet
    int portal_made = 0;
    int page_built = 0;
    int matrices_pushed = 0;  // the GL matrices pushed on entry wait for their pop
};
extern CelticPageState celtic_page;

// Arena portals belong to the window commands; until they exist these slots stay empty and the
// page has no portal.
struct CelticPortalHooks {
    void (*add_portal)(const char* name, int window, int page_mask, double x, double y, double width, double height);
    void (*set_portal_vscale)(const char* name, double vscale);
};
extern CelticPortalHooks celtic_portal_hooks;

void enter_celtic_mode();
void leave_celtic_mode();
// 0 the regular grid of the sliders, 1 the circular one.
// The panel shows the Celtic page now.
bool celtic_page_shown();
