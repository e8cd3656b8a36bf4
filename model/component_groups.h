// Component groups: the whole knot, made of two states of the same shape, taken out of the arrays
// and kept as a named object drawn among the obstacles. It morphs from the first state to the
// second over a set time, turns about an axis and can spin about a second one.
#pragma once
#include "core/command.h"
#include "core/vec.h"
#include "model/knot_arrays.h"

constexpr int kGroupTableSize = 10124;
// What find_group_by_name answers when there is no such group. No group is ever given this index
// (the table holds groups 0 .. kNoGroup - 1), so the answer cannot be mistaken for a group.
constexpr int kNoGroup = 10123;

struct ComponentGroup {
    char* name = nullptr;     // own copy; a record without a name is unused
    int states = 0;
    int beads = 0;            // of both states
    int components = 0;       // of both states
    int components_per_state = 0;
    int beads_per_state = 0;
    double state = 0.0;       // morph parameter: 0 the first state, 1 the second
    Vec3* stored = nullptr;   // both states' beads, in the knot's order
    int* component_beads = nullptr;
    Vec3* current = nullptr;  // beads_per_state entries: the shape drawn
    ComponentRecord* records = nullptr;
    double random_size = 0.0;   // 0.5 .. 2.0
    double random_phase = 0.0;  // 0 .. 1
    Vec3 axis = {0, 0, 0};      // fixed rotation
    double angle = 0.0;         // degrees
    double spin_rate = 0.0;     // degrees per second
    double spin_step = 0.0;     // degrees per draw
    double spin_angle = 0.0;    // accumulated, degrees
    Vec3 spin_axis = {0, 0, 1};
    double time_zero = 0.0;
    double last_draw_time = 0.0;
    int rolling = 0;
    double radius = 0.0;        // largest distance from the origin of the first state's beads
    Vec3 position = {0, 0, 0};
    Vec3 drawn_position = {0, 0, 0};
    double morph_start = 0.0;
    double morph_duration = 0.0;
};

extern float group_line_width;  // shared by all groups, 1.0

void register_group_command();
// Makes a group of the current knot and empties the knot ("delete all"); false on a refusal,
// which leaves the knot as it was.
bool add_group(const char* name, int states);
int find_group_by_name(const char* name);
int group_count();
// The group's record, or null when the table or the group does not exist.
ComponentGroup* group_at(int index);
// Advances the group to the time now: the morph state, the spin angle and the interpolated
// current positions. The group's drawing, in a layer above, does this and then draws.
void update_group(int index, double now);
void get_group_position(int index, Vec3* out);
// spin rate x (now - t0) / 360 x 2 pi x radius: how far the group has rolled since t0.
double group_rolling_distance(int index, double t0);
// Frees the table: no groups remain.
void free_groups();
