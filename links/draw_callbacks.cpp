// No device link and no draw callback until the scripting bindings install one.
#include "links/draw_callbacks.h"

int procomp_active = 0;
void procomp_map_channels() {}
void (*component_draw_callback)(int phase, int component) = nullptr;
