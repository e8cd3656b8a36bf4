// Saving without ever leaving a half-written file: the data go to a temporary file in the target's
// folder, which replaces the target only when every byte was written and the file closed cleanly.
// A failed save leaves any old file as it was.
#pragma once
#include <cstdio>
#include <string>

struct SafeFile {
    FILE* stream = nullptr;
    std::string target;  // the path the file will have
    std::string temp;    // the temporary file beside it
};

// Finds where the name is saved along the write search path (as every save of the program is) and
// opens a temporary file there. append keeps the target's present contents in front. Refuses in
// secure mode and, with `noclobber`, an existing file (each with the system's message); reports
// "!can't open file `%s'" when no folder takes the file.
bool safe_file_open(SafeFile* file, const char* name, bool append);
// Flushes, syncs and closes the temporary file and renames it over the target. On any error
// reports "!error writing `%s'", removes the temporary file and returns false.
bool safe_file_commit(SafeFile* file);
// Closes and removes the temporary file (the target is untouched).
void safe_file_abort(SafeFile* file);
