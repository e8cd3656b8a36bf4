// What the Celtic view draws and in which colours: set by the celtic command and its controls, read by
// the view's drawing.
#pragma once

// Bits of show_flags and their letters in the show sub-command.
enum CelticShowBits {
    CELTIC_SHOW_PRIMARY = 1,     // p
    CELTIC_SHOW_SECONDARY = 2,   // s
    CELTIC_SHOW_TERTIARY = 4,    // t
    CELTIC_SHOW_BREAKLINES = 8,  // b
    CELTIC_SHOW_CENTRELINE = 16, // i
    CELTIC_SHOW_INTERLACE = 32,  // k
    CELTIC_SHOW_NUGATORY = 64,   // n
};

// The colour slots, in the order of their keys p ph pb s sh sb t qx bg.
enum CelticColourSlot {
    CELTIC_PRIMARY, CELTIC_PRIMARY_HOVER, CELTIC_PRIMARY_BREAK,
    CELTIC_SECONDARY, CELTIC_SECONDARY_HOVER, CELTIC_SECONDARY_BREAK,
    CELTIC_TERTIARY, CELTIC_KNOT_PATH, CELTIC_BACKGROUND, CELTIC_COLOUR_SLOTS
};

struct CelticViewSettings {
    int show_flags = 43;  // primary, secondary, breaklines, interlace
    int show_cell_numbers = 0;
    double colour[CELTIC_COLOUR_SLOTS][3] = {
        {0, 0.4, 0.4}, {0, 1, 1},     {1, 0.6, 0},  {0.2, 0.2, 0.2}, {1, 1, 1},
        {1, 0, 0},     {0, 0.5, 0},   {1, 1, 1},    {0.2667, 0.2667, 0.2667}};
};
extern CelticViewSettings celtic_view;

// The slot of a colour key (exactly p, ph, pb, s, sh, sb, t, qx or bg), or -1.
int celtic_colour_slot(const char* key);
