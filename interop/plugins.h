// Plug-in libraries: named plug-ins in a table of slots, the update plug-in (an external force of
// the relaxation step) and the hedgehog generator, all reached through the `plugin` command.
#pragma once
#include <string>

// Called by the relaxation step while extforce is on: loads the update plug-in on first use and
// gives it the bead positions.
void call_update_plugin();
void register_plugin_command();
