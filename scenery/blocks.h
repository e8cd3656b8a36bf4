// Named blocks: coloured axis-aligned boxes in the scene, the "block" command, their drawing and
// the BLOK section of the native knot file. The block list is owned here.
#pragma once
#include <cstdio>
#include <string>

#include "core/vec.h"

struct BlockRecord {
    std::string name;
    Vec3 position;     // the centre of the box
    double colour[3];  // r, g, b
    Vec3 size;         // edge lengths along x, y, z
    BlockRecord* previous = nullptr;
    BlockRecord* next = nullptr;
};

extern BlockRecord* block_list_head;
extern int blocks_shown;

void add_block(const char* name, const Vec3& position, const Vec3& size, const double colour[3]);
void clear_blocks();
int block_count();

// One BLOK section per block (tag, length = name length + 36, name, position, size, colour as
// big-endian floats); 0 and nothing written when there are no blocks.
int write_blok_sections(FILE* stream);
// The length word and payload after a "BLOK" tag; 1 to go on, 0 ends the file's read.
int read_blok_section(FILE* stream);

void draw_blocks();
void draw_block_labels(const Vec3& offset);

// Registers "block" and the BLOK section with the native file.
void register_block_commands();
