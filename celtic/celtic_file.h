// The Celtic design in the native knot file: one "CELT" section, built-in grids by their
// parameters, other grids cell by cell, one breakline code per cell in both forms.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes "CELT", its length and the body when a grid with cells is in use; 1 unless the grid
// type is unknown (reported, nothing written).
int write_celt_section(FILE* stream);

// Registers the section with the knot file (start-up).
void register_celtic_file_section();
