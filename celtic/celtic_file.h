// The Celtic design in the native knot file: one "CELT" section, built-in grids by their
// parameters, other grids cell by cell, one breakline code per cell in both forms.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes "CELT", its length and the body when a grid with cells is in use; 1 unless the grid
// type is unknown (reported, nothing written).
int write_celt_section(FILE* stream);
// Reads the section after its tag (the stream holds the length word and the body); 1 when the file
// may go on. A malformed section is refused with a message and the grid stays.
int read_celt_section(FILE* stream);

// The bodies after the type tag.
void write_grid_cells(FILE* stream, uint32_t type);
void write_mesh_cells(FILE* stream);
int read_grid_cells(FILE* stream, uint32_t type, uint32_t length);

// Registers the section with the knot file (start-up).
void register_celtic_file_section();
