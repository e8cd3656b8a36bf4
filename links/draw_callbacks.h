// What the view frame and the knot draw ask of the scripting and device links: the ProComp
// channel mapping and the scripting bindings' per-component draw callback.
#pragma once

extern int procomp_active;
void procomp_map_channels();
// (phase, component): the knot draw calls it with (0, -1) and (0, component); null when none.
extern void (*component_draw_callback)(int phase, int component);
