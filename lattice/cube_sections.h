// The CUBE records of lattice chains in files: the native knot file's CUBE section (written for a
// component when `sformat` is 21, read back into the knot) and the engine's records appended to
// the open knot sequence file. The record's bit layout lives in io/cube_record.
#pragma once
#include <cstdio>

#include "lattice/clk_engine.h"

// A record for component k of the current knot; 0 (after "bad increment ..." on standard error,
// the record left unfinished) at a step that is not a unit step.
int write_cube_component(FILE* file, int component_index);
// One record per engine component, in list order; 0 at a bad increment.
int write_engine_cube_components(FILE* file, const ClkEngine* engine);
// Reads a CUBE section body (the tag consumed; the length word next) into the knot's last
// component, which must have been begun by a component section and hold no beads of its own yet
// or end where the knot does. 0 after a message, the knot as it was.
int read_cube_component(FILE* file);
// Registers the section's reader and writer with the native knot file.
void register_cube_sections();
