// Knot sequence files: one read sequence whose "next" replaces the current knot by the file's
// following knot (six kinds, detected at open), and one write sequence for lattice records.
#pragma once
#include <cstdio>

// The handler of sequence (sequ, seq); registered by register_sequence_command.
void register_sequence_command();

bool open_sequence(const char* name);
void close_sequence();
// Reads the next knot (or pair) when a read sequence is open and not ended; nothing otherwise.
void sequence_next();

// 1 while no read sequence can give another knot (the until condition "seqend").
int sequence_end_reached();
// The open write sequence (lattice runs append their CUBE records there), or null.
FILE* write_sequence_stream();
