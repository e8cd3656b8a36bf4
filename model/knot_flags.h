// Knot-wide flags that say which per-bead and per-component data are in use, so the file writers
// know which sections to carry.
#pragma once

// The reciprocal masses: whether they take part in the motion step, whether the jitter scales
// its moves by them, and whether saved native files carry them (the MASS section). All three are
// off at start and after a reset.
extern int masses_enabled;
extern int rmass_jitter;
extern unsigned char save_rmasses;
// Set when per-component cylinder radii are in use (native files then carry Mcyl sections).
extern int multi_valued_cylinders;
