// The link services before the Lua bindings exist.
#include "links/link_services.h"

<<<<<<< HEAD
int sound_sources_active = 0;
void (*relax_callback)(int) = nullptr;

void call_update_plugin() {}
void oal_update_sources() {}
=======
// No script handles input until the Lua bindings install their handlers.
int lua_Mouse(int, int, int, int) { return 0; }
int lua_MouseMotion(int, int) { return 0; }
int lua_Keyboard(const char*, int, int, int) { return 0; }
void shm_write_params() {}
>>>>>>> layers-subsystems
