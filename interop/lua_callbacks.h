// The Lua callbacks other layers reach through their hook tables (filled at start-up): input events
// of the view window, the relaxation step, the knot drawing and window resizing.
#pragma once
#include <string>

extern std::string last_capture;  // the trimmed first line of the last captureQX
extern unsigned char lua_handles_mouse, lua_handles_keyboard;

// Each returns non-zero when Lua handled the event (then the view skips its own action).
// y counts from the window's bottom; state is the GLUT state (non-zero: the button went up).
int lua_mouse_callback(int x, int y, int button, int state);
int lua_motion_callback(int x, int y);
int lua_keyboard_callback(const char* key, int pressed, int x, int y);
int lua_special_key_callback(const char* name, int modifiers, int x, int y);

enum LuaCallback { LUA_RELAX_CALLBACK, LUA_DRAW_CALLBACK, LUA_RESIZE_CALLBACK, LUA_CALLBACK_COUNT };
// "lua relax|draw|resize NAME": the global NAME of the default machine must be a function.
void set_lua_callback(LuaCallback which, const char* name);
bool lua_callback_set(LuaCallback which);
// Call the set function (nothing when none is set); a failing one is reported and removed.
void lua_relax_callback(int phase);
void lua_draw_callback(int phase, int component);
void lua_resize_callback(int width, int height);

// Registered by the first lua command: clears the input flags and the callbacks at a reset.
void register_lua_reset_hook();
