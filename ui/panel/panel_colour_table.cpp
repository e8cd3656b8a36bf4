// Owns the panel colour table; objects copy colours from it at creation and when it is pushed.
#include "ui/panel/panel_colour_table.h"

// Holds the one working copy of the panel's colours beside a constant set of start values that
// fills it at startup and again on reset. The button colour and the last clear colour stand
// outside the struct, so the reset restores them separately; the pressed-knob colour is constant
// and has nothing to restore.
static const PanelColours start_colours = {
    pack_colour(0xee, 0x88, 0x00), pack_colour(0xcc, 0x33, 0x00), pack_colour(0x00, 0x77, 0xbb),
    pack_colour(0xff, 0x99, 0x00), pack_colour(0xff, 0x99, 0x00), pack_colour(0xcc, 0x33, 0x00),
    pack_colour(0xb0, 0xb0, 0xb0), pack_colour(0, 0, 0, 0),       pack_colour(0, 0, 0, 0),
    pack_colour(0, 0, 0, 0),       pack_colour(0, 0, 0, 0xff),    pack_colour(0x77, 0x77, 0x77, 0x88),
    pack_colour(0x00, 0x00, 0x33),
};

PanelColours panel_colours = start_colours;
PackedColour button_colour = pack_colour(0x99, 0x88, 0x77);
PackedColour last_clear_colour = start_colours.bgcolour;
const PackedColour pressed_knob_colour = pack_colour(0x44, 0xbb, 0xff);

void reset_panel_colour_table() {
    panel_colours = start_colours;
    button_colour = pack_colour(0x99, 0x88, 0x77);
    last_clear_colour = start_colours.bgcolour;
}
