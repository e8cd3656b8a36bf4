// The wiring of the tool pages' bindings: the export settings the export page's sliders and
// radios show live in export/, above the panel; the constructions page's chain builder; the
// pages' arena portals.
#include "app/wiring.h"

#include "construct/chains.h"
#include "export/image_files.h"
#include "export/stl_jvx_export.h"
#include "ui/pages/braid_page.h"
#include "ui/pages/celtic_page.h"
#include "ui/pages/clk_panel.h"
#include "ui/pages/construction_pages.h"
#include "ui/pages/dna_panels.h"
#include "ui/pages/edit_page.h"
#include "ui/pages/main_pages.h"
#include "ui/pages/surface_page.h"
#include "ui/pages/velmora_panels.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_tabs.h"
#include "ui/panel/user_buttons.h"
#include "ui/windows/portals.h"
#include "ui/pages/tool_pages.h"
#include "velmora/velmora_state.h"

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
    // When the panel's objects are discarded, the pages that point at theirs forget them and
    // build them anew.
    for (void (*forget)() : {reset_panel_page_flags, reset_panel_interaction, forget_tab_state, reset_user_buttons,
                             reset_main_pages, reset_surface_page, reset_tool_pages, reset_construction_pages,
                             reset_edit_page, reset_braid_page, reset_clk_panel, reset_dna_panels})
        add_panel_objects_forgetter(forget);
    add_panel_objects_forgetter([] {
        VelmoraState& s = velmora_state;
        s.dyna_built = s.r_built = s.x_built = s.examples_built = false;
        velmora_panel_objects = VelmoraPanelObjects();
    });
}
