// The native binary knot file as the knot objects see it: one knot read through the builder
// slots of a Knot, or written from one. Implemented by the knot file reader and writer.
#pragma once
#include <cstdio>

class Knot;

int read_native_knot(FILE* file, Knot& knot);             // 1 on success, 0 on error
int write_native_knot(FILE* file, Knot& knot, int format); // format: the coordinate section kind
