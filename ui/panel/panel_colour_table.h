// The control panel's colour table: the packed colour type, the named colours with their start
// values, and the colours the page builders and the panel's own drawing take from it.
#pragma once

// A 32-bit colour: red in the lowest byte, then green, blue and alpha in the highest byte.
typedef unsigned int PackedColour;
constexpr PackedColour pack_colour(unsigned r, unsigned g, unsigned b, unsigned a = 0xff) {
    return (r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16 | (a & 0xffu) << 24;
}

// In the order of the written colour file.
struct PanelColours {
    PackedColour svalue, sbox, sbutton, label, rbfill, rbborder, press, high, low, highlab, lowlab, ghost, bgcolour;
};
constexpr int kPanelColourCount = 13;
extern PanelColours panel_colours;
extern PackedColour button_colour;        // what page builders pass to the button creators
extern PackedColour last_clear_colour;    // the panel background last cleared to
extern const PackedColour pressed_knob_colour;

// The table's start values (also what a test puts back).
void reset_panel_colour_table();
