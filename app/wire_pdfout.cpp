// The wiring of pdfout's script hooks: the Lua link's secure-mode check and the default machine's
// string globals.
#include "app/wiring.h"

#include "export/pdf_output.h"
#include "interop/lua.h"
#include "interop/lua_compat.h"

static bool set_default_machine_string(const char* name, const char* value) {
    LuaMachine* machine = ensure_default_lua_machine();
    if (!machine || !machine->state) return false;
    lua_pushstring(machine->state, value);
    lua_setglobal(machine->state, name);
    return true;
}

void wire_pdfout_hooks() {
    pdf_script_hooks.scripts_refused = lua_refused_here;
    pdf_script_hooks.set_string_global = set_default_machine_string;
}
