// The native knot file: a header line, tagged sections and the end mark "endf". The letter case of
// a tag sets its framing: a lower-case first letter has no payload, an upper-case first and
// lower-case second letter carries one 4-byte value, two upper-case letters a big-endian length
// and that many bytes. Numbers are big-endian except the view matrix (host order).
#pragma once
#include <cstdio>

constexpr char kNativeMagic[] = "Quixoran 1.0";  // the first 12 bytes of every native file
constexpr int kNativeMagicLength = 12;
// Sections the reader does not know, and the free-text sections, may be at most this long.
constexpr long kUnknownSectionLimit = 1000000;
constexpr int kCommandSectionLimit = 180;  // a COMM line holds at most 180 characters

// A rational fraction p/q of the knot (rational knots and tangles); denominator 0 means none.
struct KnotFraction {
    int numerator = 0;
    int denominator = 0;
};
// The knot's own fraction (cleared by every change of the knot) and the one the last read found.
extern KnotFraction knot_fraction;
extern KnotFraction pending_fraction;
// Set when a Twst section was read: the load command then keeps the loaded twists.
extern bool twist_seen;
// The bead count before the read began (0 unless combining); added to the bead numbers the file
// refers to (holders, clusters).
extern int bead_index_offset;

// Clears the per-read state: twist flag, pending fraction, DNA triad and base-sequence counts, the
// knot name, the metadata and the pending iteration count.
void reset_native_read_state();

// Reads one native knot from the stream (positioned anywhere before the header's form feed),
// appending components and beads to the current knot. 1 when "endf" was reached, 0 on any failure
// (with the system's message). Every length is checked against its section's layout, the first short
// read stops the read, and nothing is written outside the knot's arrays.
int read_native_knot_file(FILE* stream);
// The beads [begin, end) the last read found finite as it decoded them (empty when a command line
// or another module's section ran after them and might have moved beads).
void beads_checked_by_native_read(int* begin, int* end);
// Whether the last read ran a command line or another module's section, either of which may have
// changed any of the knot's arrays.
bool native_read_ran_other_code();

// Writes the current knot; 1 when complete, 0 when a lattice record refused a component (the file
// then has no end mark). Stream errors are the caller's to check when it closes the stream.
int write_native_knot_file(FILE* stream);
