// The link services before the Lua bindings exist.
#include "links/link_services.h"

// No script handles input until the Lua bindings install their handlers.
int lua_Mouse(int, int, int, int) { return 0; }
int lua_MouseMotion(int, int) { return 0; }
int lua_Keyboard(const char*, int, int, int) { return 0; }
void shm_write_params() {}
