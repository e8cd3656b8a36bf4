// The current knot: program-wide bead and component arrays. This module owns their layout and
// allocation; everything that changes beads or components ends in knot_changed().
#pragma once
#include <cstdint>

#include "core/vec.h"

struct ComponentRecord {
    int32_t first_bead;
    int32_t last_bead;
    int32_t closed;          // non-zero: a loop
    uint32_t attributes;     // bit 0 selected, bit 1 hidden
    char drawing_letters[8];
    int32_t int_word;
    double twist;
    double cylinder_radius;  // default 0.9
    double red, green, blue; // 0..1
    int32_t ncur;            // tube sections along each bead, default 3
    int32_t nseg;            // sections around the tube, default 12
    char cross_section[9];
    char name[23];
};

constexpr uint32_t kComponentSelected = 1u;
constexpr uint32_t kComponentHidden = 2u;

struct KnotArrays {
    ComponentRecord* component_table = nullptr;
    int32_t bead_count = 0;
    int32_t component_count = 0;
    int32_t bead_capacity = 0;
    int32_t component_capacity = 0;
    Vec3* bead_positions = nullptr;
    Vec3* bead_velocities = nullptr;
    Vec3* bead_forces = nullptr;
    Vec3* saved_bead_positions = nullptr;
    int32_t* prev_bead = nullptr;
    int32_t* next_bead = nullptr;
    double* bead_masses = nullptr;
    int8_t* cluster_ids = nullptr;
    int32_t cluster_count = 0;
};

extern KnotArrays knot;

// Reserve room (the arrays hold 5 more beads / the table 4 more components than asked).
bool allocate_beads(int n, int argc1);
bool allocate_components(int n, int argc1);
void knot_changed();
void rebuild_bead_links();
void rebuild_component_links(int component);
