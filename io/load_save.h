// The load and save commands and their workers: resolving the short forms of file names, picking
// the reader or writer, and the follow-up steps every load shares.
#pragma once
#include <string>

#include "core/files.h"

// ---- load (load.cpp) ----

// The program clock at the end of the last successful load.
extern double load_time;
// The name of the file last loaded (kept only while `memolast` is on) is core's
// last_loaded_file (core/files.h), which util last reports.
// Whether names starting with "-", "|", "\\" or a single "." mean knots kept in memory.
extern bool internal_enabled;

// Reads a knot file into the current knot. count 1: word1 is the name and the file replaces the
// knot; count 2: word1 is an option (a prefix of "combine" appends, of "osum" appends and forms
// the old-style sum) and word2 the name. 1 on success. A load that fails leaves the knot, its
// name and the view as they were.
int load_knot_file(const char* word1, const char* word2, int count);
// Reads the next native knot from an open stream in place of the current knot, as a load does:
// what is refused (a reader's error, numbers out of range, components that do not cover the
// beads) is reported and leaves the knot, its name and the view as they were. 1 when read.
int read_native_knot_in_place(FILE* stream);
// "&rest" becomes the preferences folder, a slash and the rest (in place); false with a message
// when there is no folder or no rest.
bool preferences_file_name(std::string* name);
// After a load: nothing when the last VECT file carried colours; else auto_colour_components
// when `auto-colour` is on, or a recolouring from the current hues.
void auto_colour_if_enabled();
// "internal" with a value switches memory names on or off; prints the state. False for any
// other word.
bool internal_memory_switch(const char* word, int value, int count);

// ---- save (save.cpp) ----

// The name of the file last opened for saving; empty when unset.
extern std::string last_saved_file;
// Quick saves: the name of the last one (without ".k") and the prefix it used.
extern std::string last_quick_save_name;
extern std::string quick_save_saved_prefix;

int save_file(const char* name, const char* word, int value, unsigned char type, int count);
int save_knot_to_file(const char* name, int count);
int write_raw_dump(const char* name, int count);

void register_load_commands();
void register_save_commands();
