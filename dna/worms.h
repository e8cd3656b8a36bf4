// Worms: chains of straight segments given by lengths and turning angles, kept in a list beside
// the knot and embedded into it as open components; their WORM sections of the native knot file.
#pragma once
#include <cstdio>
#include <memory>
#include <vector>

#include "core/vec.h"

struct WormSegment {
    Vec3 start_point = {0, 0, 0};  // set when embedded
    double length = 0;
    Vec3 u = {1, 0, 0}, v = {0, 1, 0}, w = {0, 0, 1};  // the frame after embedding; w along the segment
    double theta = 0, phi = 0, tau = 0;  // radians
    int identifier = 0;  // the bead where the segment begins, once embedded
};

// The segments of a worm are in order: segment i + 1 follows segment i.
struct Worm {
    Vec3 start = {0, 0, 0};
    std::vector<WormSegment> segments;
};

struct WormDistribution {
    double mean, deviation;
};
struct WormParameters {
    WormDistribution number = {20, 0}, edge = {1.0, 0}, theta = {30, 0}, phi = {30, 0}, tau = {30, 0};
};
extern WormParameters worm_parameters;

// The worm list in order of creation, and whether the native writer has worms to save.
extern std::vector<std::unique_ptr<Worm>> worm_list;
extern int worms_present;

constexpr int kMaxWormSegments = 2000000000;

Worm* new_worm(const Vec3& start, bool embed, int count);
void embed_all_worms();
void free_worms();
WormSegment* find_worm_segment(int id);

// The WORM section (tag, length word 16 n + 4, version, start, segments as big-endian f32).
int write_worm_sections(FILE* stream);
int read_worm_section(FILE* stream);

void register_dna_worm_commands();
