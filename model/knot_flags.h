// Knot-wide flags that say which per-bead and per-component data are in use, so the file writers
// know which sections to carry.
#pragma once

// Whether the beads carry masses of their own: set by the mass command when non-uniform masses are
// in use; the native file then carries them in its MASS section.
extern int masses_in_use;
// Set when per-component cylinder radii are in use (native files then carry Mcyl sections).
extern int multi_valued_cylinders;
