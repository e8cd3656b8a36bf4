// The CUBE lattice record: one closed lattice chain as a start point and one 3-bit direction code
// per step. Its bit packing, checks and reader live here for every user: the binary knot sequence
// files, the native knot file's CUBE section and the writers of lattice runs.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/vec.h"

// Codes: 0 N (0,1,0), 1 E (1,0,0), 2 W (-1,0,0), 3 S (0,-1,0), 4 U (0,0,1), 5 D (0,0,-1); 6 and 7 are
// invalid. The code of a unit step, -1 for any other step.
int cube_step_code(const IVec3& step);
const IVec3& cube_code_step(int code);
// The length field of a record of n steps: 16 + ceil(3n/8), computed as ((3n + 7) >> 3) + 16.
uint32_t cube_record_length(int n);
// The value printed with a step that has no code: 2^(x+1) | 2^(y+3) | 2^(z+5) (a term whose
// exponent is outside 0 .. 30 contributes nothing).
int cube_bad_step_value(const IVec3& step);

// The code stream, least significant bit first, each byte written when full; finish() sets the
// unused high bits of the last byte to 1 and writes it.
class CubeBitWriter {
public:
    explicit CubeBitWriter(FILE* file) : file_(file) {}
    void code(int c);
    void finish();

private:
    FILE* file_;
    unsigned byte_ = 0;
    int used_ = 0;
};

// Writes the tag, the length, n and the start point of a record (the codes follow).
void write_cube_record_head(FILE* file, int n, const IVec3& start);

// Checks the count and the length field of a record: n at least 4 and the length that n gives.
// False after the system's message.
bool cube_record_sizes_sound(uint32_t length, uint32_t n);

// Reads the start point and the n codes of a record whose count is known into positions (n points;
// the closing code is checked for validity only) and checks the padding ("bad bit seen!" on
// standard error). False on a short read, a code 6 or 7 or a 0 padding bit.
bool read_cube_points(FILE* file, int n, Vec3* positions);

// Reads one whole record, tag included, into positions (at most capacity points) and stores its
// vertex count in *count. False at the end of the file, on a tag other than "CUBE" ("bad tag >%s<"
// on standard error), a count above capacity (before any code is read, without a message), a count
// below 4 or a length field that does not fit the count (with a message), a code 6 or 7, or a 0
// padding bit ("bad bit seen!" on standard error).
bool read_cube_record(int* count, FILE* file, Vec3* positions, int capacity);
