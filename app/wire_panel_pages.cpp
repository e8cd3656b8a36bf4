// The wiring of the tool pages' bindings: the export settings the export page's sliders and
// radios show live in export/, above the panel; the constructions page's chain builder; the
// pages' arena portals.
#include "app/wiring.h"

#include "construct/chains.h"
#include "export/image_files.h"
#include "export/stl_jvx_export.h"
#include "ui/pages/braid_page.h"
#include "ui/pages/celtic_page.h"
#include "ui/pages/construction_pages.h"
#include "ui/panel/panel_hooks.h"
#include "ui/windows/portals.h"
#include "ui/pages/tool_pages.h"

void wire_panel_page_hooks() {
    ToolPageHooks& h = tool_page_hooks;
    h.image_squish = &image_squish;
    StlPanelBindings stl = stl_panel_bindings();
    h.stl_ordering = stl.ordering;
    h.stl_flavour = stl.flavour;
    h.stl_margin = stl.margin;
    h.stl_scale = stl.scale;
    h.stl_show_bounds = stl.show_bounds;
    construction_page_hooks.construct_chain = construct_chain;
    construction_page_hooks.add_braids_panel = add_braids_panel;
    // The pages' portals (celtic, tcalc) and the panel's drawing of them.
    celtic_portal_hooks.add_portal = [](const char* name, int kind, int page, double x, double y, double w, double h) {
        add_portal(name, kind, page, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    };
    celtic_portal_hooks.set_portal_vscale = setPortal_vscale;
    panel_services.draw_portals = drawControlPanelPortals;
}
