// What the lattice markers ask of the layers above: objects placed in the scene and texts over the
// view, in groups; filled at start-up. An empty slot leaves its marker out. (Notes go through
// core/sound_signals.h.)
#pragma once
#include "core/vec.h"

struct ClkMarkerHooks {
    // Saves the placed objects' group and flag and sets them for the markers made until the
    // matching pop.
    void (*marker_group_push)(int group, int flag) = nullptr;
    void (*marker_group_pop)() = nullptr;
    void (*delete_marker_group)(int group) = nullptr;
    // Places the named object ("|0", "|1") at a point in knot coordinates.
    void (*add_marker_at)(const char* name, const Vec3& at) = nullptr;
    // Deletes the text objects of a group; saves (true) or puts back (false) the text style around
    // the labels the search writes.
    void (*delete_text_group)(int group) = nullptr;
    void (*push_or_pop_text_style)(bool push) = nullptr;
};
extern ClkMarkerHooks clk_marker_hooks;

// The group number of every scene marker the lattice commands make.
constexpr int kClkMarkerGroup = 235255122;
