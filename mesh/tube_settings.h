// Tube drawing settings that the component commands change: the per-component resolution flag
// and the renderer's limits on tube sections (the per-component radius flag is in
// render/colour/component_style.h).
#pragma once

// Raised by ncur and nseg: components are drawn with their own tube resolutions.
extern int per_component_tube_resolution;

struct TubeLimits {
    int along = 60;  // most tube sections along one bead
    int around = 40; // most sections around the tube
};
extern TubeLimits tube_limits;
