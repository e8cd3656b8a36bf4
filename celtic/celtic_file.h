// The Celtic design in the native knot file: one "CELT" section, built-in grids by their
// parameters, other grids cell by cell, one breakline code per cell in both forms.
#pragma once
#include <cstdint>
#include <cstdio>

// Registers the section with the knot file (start-up).
void register_celtic_file_section();
