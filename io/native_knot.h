// The native binary knot file as the knot objects see it: one knot read through the builder
// slots of a Knot, or written from one. Implemented by the knot file reader and writer.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

class Knot;

int read_native_knot(FILE* file, Knot& knot);             // 1 on success, 0 on error
// Why the last read_native_knot failed ("" after a success): a coordinate or colour that is not a
// finite number is refused as load refuses it.
const std::string& native_knot_read_problem();
int write_native_knot(FILE* file, Knot& knot, int format); // format: the coordinate section kind

// Receives every message of read_native_knot; starts as a hook that discards them. Texts that
// begin with "!" are errors, the others notes ("skipping VIEW section").
typedef void (*KnotFileMessageHook)(const char* text);
extern KnotFileMessageHook knot_file_message_hook;

// Writes the knots one after another (each a whole native file, format 0) into the named file on
// the write search path, through a temporary file that replaces the target only when every byte
// was written; false after the system's message otherwise (the old file then stays as it was).
bool write_knots_to_file(const char* name, Knot* const* knots, size_t count);
