// Base-pair triads (one orthonormal frame per bead) and base sequences (one string of A, T, G, C per
// component): their state, the dna/bptriad command, and the TRIA and ATGC sections of the knot file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/vec.h"

struct BasePairTriad {
    Vec3 u = {0, 0, 0}, v = {0, 0, 0}, w = {0, 0, 0};  // orthonormal, w along the chain
    int base_type = 0;                                 // 0 A, 1 T, 2 G, 3 C
};

constexpr int kMaxBaseModels = 108;
constexpr int kVoiceCount = 5;

struct BptriadState {
    std::vector<BasePairTriad> triads;  // one per bead of capacity; empty before first use
    int triad_capacity = -1;            // the bead capacity the array was made for
    int triad_count = 0;
    std::vector<std::string> sequences;  // one per component slot; empty string for none
    int sequence_capacity = -1;          // the component capacity the table was made for
    int sequence_count = 0;
    Vec3 dimensions = {0.9, 0.4, 0.1};
    double scale = 5.0 / 17.0;
    int draw_mode = 0;  // 0 plain (axes and slab), 1 fancy (base models)
    unsigned first_atom_list = 0;
    int atom_count = 0;
    int atom_shape = 0;
    unsigned first_base_list = 0;
    int base_count = 0;
    int voice = 0;
};
extern BptriadState bptriad;

// The speech program's voice for a voice name (the names above are the macOS voices).

// What the triads need of the drawing and text-object layers; empty entries do nothing, so the
// command keeps its counts and messages without graphics.
struct BptriadHooks {
    unsigned (*generate_lists)(int count) = nullptr;  // first of count new GL list names, 0 none
    void (*delete_lists)(unsigned first, int count) = nullptr;
    void (*build_lists)() = nullptr;                  // the slab and axes lists
    void (*compile_atom)(unsigned list, int shape, double size, double r, double g, double b) = nullptr;
    // "-" for the knot's beads, else a shape file on the search path
    void (*compile_base)(unsigned list, const char* file) = nullptr;
    void (*redisplay)() = nullptr;
    void (*add_label)(const char* text) = nullptr;    // a screen text object at 10, a
    void (*pop_labels)() = nullptr;
};
extern BptriadHooks bptriad_hooks;

// Rebuilds the triad array and the sequence table when the capacities changed.
void refresh_bptriad_tables();
void clear_bptriads();
void clear_base_sequences();

// The argument vector the speech program gets; empty when nothing is spoken.
std::vector<std::string> sing_arguments(int component, const char* voice_name);

int write_atgc_section(FILE* stream, int component);
int read_atgc_section(FILE* stream);
int write_tria_section(FILE* stream, int component);
int read_tria_section(FILE* stream);

void register_bptriad_commands();
