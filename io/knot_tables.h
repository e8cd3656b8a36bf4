// The knot table of 384 small knots and links, its names and numbers, and the collections of
// knot files beside it (special collection, newcd, the numbered catalogues). Only names are
// chosen here; every load goes through the load worker.
#pragma once
#include <string>
#include <vector>

constexpr int kTableSize = 384;
constexpr int kTableComponents = 5;
constexpr int kTableCrossings = 11;  // crossing numbers 0 to 10

// Entries per number of components (rows 1 to 5) and crossing number (0 to 10).
extern const int knot_table_counts[kTableComponents][kTableCrossings];
// Which copy of the table's files: 1 basic, 2 "ms/", 4 "mseq/", 8 "mscl/".
extern int knot_table_set;
// Parts of a table name joined by '_' (3_1) instead of '.' (3.1).
extern bool writhe_catalogue;

// Index 1..384 to crossing number, position in its group, components and file name (each output
// may be null); outside the range prints the range line and gives false.
bool table_index_to_knot(int index, int* crossings, int* position, int* components, std::string* name);
// The index of a table name such as 4.1, 4_1 or 6.2.3 (crossings, [components,] position); 0 when
// the text names no entry of the table.
int table_name_to_index(const char* text);
// With windows: the view scale at which the current knot (a table entry just loaded) fits the view.
void fit_view_to_table_knot();
// Every byte flags[first..last] has a bit of mask set; false when last >= limit, true when
// last < first.
bool flags_all_set(const unsigned char* flags, int first, int last, int limit, unsigned char mask);

// The table buttons of the controls: knot_command with an empty second word.
void knot_command_from_controls(const char* word1, int value1, int value2, const char* word3, int count);

void special_collection_pick();

// A random table index not yet handed out in this batch (of ncomp components unless 0); -1 when
// it gives up.
int random_table_knot(int ncomp);
void reset_used_table_indices(int n);
// Prints a script that loads, names and draws n random table knots.
void random_table_knots_script(int n, const char* word, int value2, int count);
// The indices handed out in the current batch (for tests).
const std::vector<int>& used_table_indices();
// Forgets the loaded special collection and newcd list, so the next pick reads the files again.
void forget_knot_collections();

// A name the collections may hand to the load worker: no "/.." and no control characters.
bool safe_collection_name(const std::string& name);

void register_knot_table_commands();
