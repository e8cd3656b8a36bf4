// Arena portals: small live views of the view window's scene drawn inside the control panel on
// one panel page each, with their own fixed camera and scale; and the portal command.
#pragma once
#include <string>
#include <vector>

struct Portal {
    std::string name;
    int kind;              // both users pass 1; shown only in diagnostics
    int page;              // the panel page (bit value) the portal is drawn on
    double width, height;  // in 1/160 of the panel window's width, origin at its lower left
    double x, y;
    double scale;          // the arena's scale in this portal
    unsigned char use_view_scale;  // 1: follow the view's vscale instead of scale
};

extern std::vector<Portal> portal_list;
extern float portal_diffuse, portal_specular;  // the portal light's levels (1.0 at start)

void add_portal(const char* name, int kind, int page, int x, int y, int width, int height);
// "no portal named `%s'" for an unknown name; else the first portal of that name keeps `scale`.
void setPortal_vscale(const char* name, double scale);
// The control panel's display callback calls this with its current page.
void drawControlPanelPortals(int page);
// The pixel rectangle (x, y, width, height) of a portal in a panel window `panel_width` wide.
void portal_pixel_rectangle(const Portal& portal, int panel_width, int out[4]);

void register_portal_commands();
