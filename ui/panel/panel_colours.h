// The control panel's named colours: the table with its start values, setting one colour by name,
// inverting them all, writing them as a script, and pushing them into the existing objects.
#pragma once
#include <cstdio>

#include "ui/panel/panel_objects.h"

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
// The colour option with two words; the console stays silent meanwhile and is restored after.
void set_panel_colour(const char* name, const char* spec);
// The colour option with one word: "-" inverts every colour of the table, any other word is the
// name of a script to write (".qxs" added when missing).
void invert_or_save_panel_colours(const char* word);
