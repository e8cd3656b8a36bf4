// Tube drawing settings that the component commands change: the per-component resolution flag
// and the limits on drawn tube sections (the per-component radius flag is with the component
// styles).
#pragma once

// Raised by ncur and nseg: components are drawn with their own tube resolutions.
extern int per_component_tube_resolution;

struct TubeLimits {
    int along = 60;  // most tube sections along one bead
    int around = 40; // most sections around the tube
};
extern TubeLimits tube_limits;
