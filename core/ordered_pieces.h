// The pieces of a large file made on the worker threads, each into a string of its own, and
// handed in order to the file's writing thread while the next ones are made. The makers are one
// thread fewer than the process may run on, and no more than the writer asks for: the writing
// thread's copy into the file sets the file's pace, and a maker beside it on its core, or one more
// than it takes to keep ahead of it, only takes a core from it and from the machine's other work.
#pragma once
#include <string>

class BackgroundWriter;

// Pieces 0 .. count-1: make(piece, k) fills piece with piece k's bytes (the string comes with room
// and bytes of no meaning, and holds exactly the piece when make returns); it must depend on k
// alone. The interrupt (and the closed world's budget) is asked as `what' before the pieces and
// between runs of a few hundred, on the caller's thread; false when it said stop, and then the
// rest is neither made nor written. At most `makers' threads make pieces. The strings are kept
// between files: their room is taken once.
bool write_ordered_pieces(BackgroundWriter& writer, long count, void (*make)(std::string& piece, long k, void* context),
                          void* context, const char* what, int makers);

template <class Make>
bool write_ordered_pieces(BackgroundWriter& writer, long count, Make& make, const char* what, int makers) {
    return write_ordered_pieces(
        writer, count, [](std::string& piece, long k, void* context) { (*static_cast<Make*>(context))(piece, k); },
        &make, what, makers);
}
