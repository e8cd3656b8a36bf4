// What the relaxation and the measures ask of the scripting, sound and plug-in links.
#pragma once

// Per-step call of the update plug-in (parameter extforce).
void call_update_plugin();
// Per-frame 3-D sound update while sound sources are active.
extern int sound_sources_active;
void oal_update_sources();
// The Lua relax callback: phase 0 before the bead moves of a step, 1 after; null when none.
extern void (*relax_callback)(int phase);
