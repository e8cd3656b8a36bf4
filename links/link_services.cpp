// The link services before plug-ins and sound exist: no plug-in to call, no sound to update.
#include "links/link_services.h"

int sound_sources_active = 0;
void (*relax_callback)(int) = nullptr;

void call_update_plugin() {}
void oal_update_sources() {}
