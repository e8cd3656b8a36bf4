// Conway notation: the table of basic polyhedra and the translation of a notation into the
// one-character command string of the tangle calculator.
#pragma once
#include <optional>
#include <string>

// One basic polyhedron: its tangle slots, the stars of its name, the calculator letter that stands
// for it and its name (the vertex count followed by one '*' per dot).
struct Polyhedron {
    int vertices;
    int dots;
    char letter;
    char name[7];
};

constexpr int kPolyhedronRoom = 11;
struct PolyhedronTable {
    Polyhedron entries[kPolyhedronRoom];
    int count;
};
// Filled by init_polyhedra_table(); the tangle-calculator page offers its entries.
extern PolyhedronTable polyhedron_table;

// Fills the table on its first call; later calls do nothing.
void init_polyhedra_table();
// The vertex count of the polyhedron with that letter (0 when none has it); name_out, when given,
// receives its name (room for 7 bytes).
int polyhedron_by_letter(char* name_out, char letter);

// Converts one notation (one word; its brackets are turned into parentheses in place) into the
// calculator string, ending in the polyhedron's letter. After an error it prints
// "conway: <why>" and gives nothing.
std::optional<std::string> conway_to_tangle_string(char* notation);
