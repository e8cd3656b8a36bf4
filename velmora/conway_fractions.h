// Conway fraction tables (named knots and links by p/q), the fraction lists that arrive from
// outside programs, and the Velmora zoos built from them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "velmora/fraction_list.h"

// One table entry: `name` as read without its '*' and '^', `display_name` with "*" when mirrored.
struct ConwayFraction {
    std::string name, display_name;
    int p = 0, q = 0;
    int mirrored = 0;
};
struct ConwayFractionTable {
    int count = 0;
    std::vector<ConwayFraction> entries;
    std::string file_name;
};

// The table files, knots (index 0) and links (index 1); a table holds at most this many entries.
constexpr int kMaxConwayFractions = 10220;
constexpr int kMaxTableLine = 101;

int read_conway_fraction_table();
std::string fraction_name(int p, int q);
void tsolver_read_fractions(const std::vector<std::pair<int, int>>& pairs, int n, FractionList* list);
void tsolver_read_fractions(const char* file, int n, FractionList* list);
// Writes the pairs as a fraction-pair file (two little-endian 32-bit integers each); false on error.
bool write_fraction_pair_file(const char* path, const std::vector<std::pair<int, int>>& pairs);
void create_fraction_lists();
void read_distances_file(const char* file, int n);  // the distances sub-command
void read_tangle_zoo_file(const char* file, int n); // the tzoo sub-command
bool build_tangle_zoo(FractionList* list, int n);
void velmora_load_zoo(int mode);
void page_zoo(int id);
void set_zoo_kind();
void build_knot_from_conway_fraction(int n, int select);
void build_tangle_zoo_knot(int n, int select);
void step_distance_one_zoo(int id);
void load_knot_by_fraction_text(const char* text);
// The label of the last cell built (the text shown under the cell).
std::string zoo_cell_label();

// What the zoos ask of the layers above: a grid of zoo cells shown, and the Velmora-X "prev" and
// "next" buttons of the distance-1 zoo. Filled at start-up; without the buttons no zoo opens.
struct VelmoraZooHooks {
    void (*show_zoo)(int first, int columns, int rows, int shape) = nullptr;
    bool (*distance_buttons_exist)() = nullptr;
    void (*show_distance_buttons)(bool shown) = nullptr;
};
void install_velmora_zoo_hooks(const VelmoraZooHooks& hooks);
