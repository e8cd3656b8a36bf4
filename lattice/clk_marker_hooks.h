// What the lattice markers and notes ask of the layers above (scenery objects, text objects over
// the view, MIDI): a table app/ fills at start-up. An empty slot leaves its marker or note out.
#pragma once
#include "core/vec.h"

struct ClkMarkerHooks {
    // Saves the scenery group and flag and sets them for the markers made until the matching pop.
    void (*scenery_group_push)(int group, int flag) = nullptr;
    void (*scenery_group_pop)() = nullptr;
    void (*delete_scenery_group)(int group) = nullptr;
    // Adds the named scenery object ("|0", "|1") at a point in knot coordinates.
    void (*add_scenery_file_at)(const char* name, const Vec3& at) = nullptr;
    void (*txt_delete_group)(int group) = nullptr;
    void (*txt_push_or_pop)(bool push) = nullptr;
    bool (*midi_on)() = nullptr;
    void (*midi_note)(int note, int velocity) = nullptr;
};
extern ClkMarkerHooks clk_marker_hooks;

// The group number of every scene marker the lattice commands make.
constexpr int kClkMarkerGroup = 235255122;
