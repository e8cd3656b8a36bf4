// The wiring of the scripting link's callbacks: the view's input handlers, the relaxation step,
// the knot drawing, window resizing and the invariants' scripts reach the Lua link here.
#include "app/wiring.h"

#include "dynamics/relax_services.h"
#include "invariants/invariant_services.h"
#include "links/lua.h"
#include "links/lua_callbacks.h"
#include "render/scene_hooks.h"
#include "ui/link_hooks.h"
#include "ui/windows.h"

void wire_link_hooks() {
    link_hooks.mouse = lua_mouse_callback;
    link_hooks.mouse_motion = lua_motion_callback;
    link_hooks.key = lua_keyboard_callback;
    link_hooks.keyboard = lua_special_key_callback;
    relax_services.script_phase = lua_relax_callback;
    scene_hooks.component_draw = lua_draw_callback;
    resize_hook = lua_resize_callback;
    invariant_services.scripts_available = lua_interpreter_available;
    invariant_services.run_script = run_in_named_lua_vm;
    invariant_services.set_script_words = set_named_lua_vm_arguments;
}
