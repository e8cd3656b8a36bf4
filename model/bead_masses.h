// Whether the beads carry masses of their own: set by the mass command when non-uniform masses are
// in use; the native file then carries them in its MASS section.
#pragma once

extern int masses_in_use;
