// The ProComp channel simulator: eight channels mapped linearly onto cyl-rad, twist and hstart.
#pragma once

extern int procomp_enabled;

void register_procomp_commands();
// The per-frame step (installed in the scene hooks): reads the device, maps the channels.
void procomp_map_channels();
// Adds the panel objects once (the control panel's ProComp page and PCcom channels).
void add_procomp_panel_objects();
// The reset's step: disables the simulator when it was enabled with a non-zero N.
void procomp_reset_hook();
// The outside pointing device's position in pixels; a stub here that gives 0 and 0.
void print_device_position();
