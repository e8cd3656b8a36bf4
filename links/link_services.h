// What the view's input handlers ask of the scripting and twin-instance links. (The relaxation
// reaches the plug-ins, sound and the script's relax callback through dynamics/relax_services.h.)
#pragma once

<<<<<<< HEAD
// Per-step call of the update plug-in (parameter extforce).
void call_update_plugin();
// Per-frame 3-D sound update while sound sources are active.
extern int sound_sources_active;
void oal_update_sources();
// The Lua relax callback: phase 0 before the bead moves of a step, 1 after; null when none.
extern void (*relax_callback)(int phase);
=======
// The Lua input hooks: each offers an event to the script's handler (__mouseFunc,
// __mouseMotionFunc, __keyboardFunc) and returns non-zero when the script handled it. y is
// already flipped to count from the bottom of the window.
int lua_Mouse(int x, int y, int button, int state);
int lua_MouseMotion(int x, int y);
int lua_Keyboard(const char* name, int modifiers, int x, int y);
// Twin-instance mode: copies the parameters and the view scale to the shared page.
void shm_write_params();
>>>>>>> layers-subsystems
