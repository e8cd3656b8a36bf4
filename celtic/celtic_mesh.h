// Grids of explicit quad cells: the box-surface generator, the Mesh chunk it writes into the
// in-memory stream, and the mesh cell reader that loading a chunk and the knot file's section share.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/vec.h"

struct CelticCell;

struct MeshCell {
    Vec3 corner[4];          // counter-clockwise seen from outside the box
    MeshCell* neighbour[4];  // across edge k (corner k to corner k+1)
    int8_t iden[4];
    int32_t index;
};

// The generator's cells of the last run.
const std::vector<MeshCell>& generated_mesh_cells();

// Exactly four values nx, ny, nz, faces (a faces value below 1: all six); always 0.
int generate_mesh(const std::vector<int>& values);
// False after a report (sizes below 1, or more cells than a grid may hold).
bool generate_box_mesh(int nx, int ny, int nz, int faces);
// Links a and b across every edge they share (corners within 0.01, run opposite ways).
void link_matching_edges(MeshCell* a, MeshCell* b);

void write_mesh_chunk(FILE* stream);
// Reads a Mesh chunk: 1 when it became the grid, 0 after a report.
int celtic_load_mesh(FILE* stream);

// The body of a mesh grid after its cell count: n cell entries of 69 bytes. Replaces the grid only
// once the new cells exist; 0 after "!Can't get memory!" or a neighbour link whose edge number is
// outside 0..3 (the old grid then stays).
int read_mesh_cells(FILE* stream, int n);
// Reads one cell's breakline code (255 inactive, bits 0-3 secondary, 4-7 primary on both sides).
void read_breakline_code(CelticCell* cell, FILE* stream);
// The code written for a cell.
uint8_t breakline_code(const CelticCell* cell);

// The program's in-memory byte stream: writing appends, loading consumes.
size_t mesh_stream_size();
