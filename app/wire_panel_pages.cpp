// The wiring of the tool pages' bindings: the export settings the export page's sliders and
// radios show live in export/, above the panel; the constructions page's chain builder.
#include "app/wiring.h"

#include "construct/chains.h"
#include "export/image_files.h"
#include "export/stl_jvx_export.h"
#include "ui/braid_page.h"
#include "ui/construction_pages.h"
#include "ui/tool_pages.h"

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
}
