// Knot-distance searches of the Velmora tool: distance files, distance-1 knots, 3-D paths.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/command.h"

bool find_lzwe_distance_file();
bool find_distance_file();
bool find_distance_one_knots();
void path_to_unknot();
void remember_3d_path(int A, int B, int Z, int V);
void rerun_remembered_path(int id);
// The six Velmora-X buttons follow the remembered pairs (velmora_state.remembered_paths);
// filled at start-up, skipped while empty.
struct KnotDistanceHooks {
    void (*remembered_paths_changed)() = nullptr;
};
void install_knot_distance_hooks(const KnotDistanceHooks& hooks);
// "3drpath": nargs is the number of words after "3drpath" (word 2 is argv[2], its integer ints[1]).
void find_neighbours_and_shortest_paths(char argv[][kWordSize], int* ints, int nargs);
// "action": argc is the count of words after the command word.
void save_reaction_paths(char argv[][kWordSize], int* ints, int argc);
// "tdist WORD".
void choose_distance_format(const char* word);

// Shared with the reaction-path tree: the bits of the KnotDistance flags word that every call
// sets (2 Debug, 4 compressed file, 256 "cat"), a word for a KnotDistance line (every byte outside
// [A-Za-z0-9/._-] written as "#xx", which the tool decodes), the preferences folder so written,
// and one call of the tool in legacy form (an argument vector, no shell) or in process.
int knot_distance_common_flags();
std::string escape_distance_word(const std::string& text);
std::string escaped_distance_preferences();
// Prints nothing; "construct KnotDistance WORDS" with each word one argument of the program.
void run_knot_distance_constructor(const std::vector<std::string>& words);
// The in-process tool: loads the table from lzwe_file and, for a 3-D question (flag 8), runs the
// scene script it writes through the executor. False after a "!" message when it failed.
bool run_knot_distance_in_process(const std::vector<int>& ints);
// The knots one crossing change from p/q up to the crossing-number bound (none below 1), from
// the table the in-process tool loaded. False after a "!" message.
bool knot_distance_neighbours(int p, int q, int bound, std::vector<std::pair<int, int>>* out);
