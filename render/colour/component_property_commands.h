// The component display commands: hide and unhide, and the per-component tube settings cyl-rad,
// twist, ncur and nseg.
#pragma once

void register_component_property_commands();
