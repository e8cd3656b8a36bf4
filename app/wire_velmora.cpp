// The wiring of the Velmora tool: the control panel's slider refresh behind its hooks.
#include "app/wiring.h"
#include "ui/panel_objects.h"
#include "velmora/velmora_state.h"

void wire_velmora_hooks() {
    VelmoraHooks hooks;
    hooks.refresh_panel_sliders = refresh_panel_sliders;
    install_velmora_hooks(hooks);
}
