// The pieces of a large file made on the worker threads, each into a string of its own, and each
// written to the file by the thread that made it, in order (into an output stream, each at its
// place, given in order, so that no write waits for the one before to return), while the others
// make the next ones.
// A piece goes out while it is still in its maker's cache: the system's copy into the file then
// runs half as fast again as from memory, faster than a plain fwrite of bytes that lie in memory,
// and the pieces in flight are no more than one a maker, so they stay in the caches.
#pragma once
#include <cstdio>
#include <string>

// Pieces 0 .. count-1 after what the stream holds: make(piece, k) fills piece with piece k's bytes
// (the string comes with room and bytes of no meaning, and holds exactly the piece when make
// returns); it must depend on k alone, and it may run twice for one k, on two threads at once (a
// maker that waits on a late piece makes it again): it writes nothing that another make reads or
// writes. The writes go through the output routine when the stream
// is an output stream (every write checked; a failure fails the stream's close), by fwrite
// otherwise; from the call until it returns nothing else may touch the stream. The interrupt (and
// the closed world's budget) is asked as `what' between pieces on the caller's thread; false when
// it said stop, and then the rest is neither made nor written. At most `makers' threads make
// pieces. *written (when given) is false when a write failed. The strings are kept between files:
// their room is taken once.
bool write_ordered_pieces(FILE* stream, long count, void (*make)(std::string& piece, long k, void* context),
                          void* context, const char* what, int makers, bool* written = nullptr);

template <class Make>
bool write_ordered_pieces(FILE* stream, long count, Make& make, const char* what, int makers,
                          bool* written = nullptr) {
    return write_ordered_pieces(
        stream, count, [](std::string& piece, long k, void* context) { (*static_cast<Make*>(context))(piece, k); },
        &make, what, makers, written);
}
