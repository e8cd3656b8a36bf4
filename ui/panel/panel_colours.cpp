// Sets the panel colour table by name, inverts it, writes it as a script, and pushes it into the
// existing objects (which copy their colours from it at creation).
#include "ui/panel/panel_colours.h"

#include <cstring>
#include <string>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "render/colour/colour.h"
#include "ui/windows/console.h"
#include "ui/windows/windows.h"

// Changes the colour table and carries the change to objects that hold copies. Setting one colour
// parses the spec with the console silenced, picks a table member by abbreviated name, stores it,
// pushes the table into the objects and asks for a redraw. Inverting and saving walk the table by
// index instead, which ties these names to the member order of PanelColours. The saved lines have
// the form that the panel command's colour option takes.
static const char* const colour_names[kPanelColourCount] = {"svalue", "sbox",  "sbutton", "label", "rbfill",
                                                             "rbborder", "press", "high",  "low",   "highlab",
                                                             "lowlab", "ghost", "bgcolour"};

// Treats the members as an array that starts at svalue, so i must stay below kPanelColourCount and
// every member must be a PackedColour.
static PackedColour* table_entry(int i) { return &panel_colours.svalue + i; }

// Flips red, green and blue but keeps alpha: 0xff0088ee becomes 0xffff7711, and a second call
// brings it back.
static void invert_packed_colour(PackedColour* colour) { *colour ^= 0x00ffffffu; }

// Walks the list of all objects, not the visible chain, so pages not on show get the colours too.
// Radio objects are passed over because their drawing reads the table directly.
static void apply_panel_colours() {
    for (PanelObject* o = panel_object_list.first; o; o = o->next) {
        if (o->type == PANEL_BUTTON) {
            PanelButton* b = o->button();
            b->on_colour = panel_colours.high;
            b->off_colour = panel_colours.low;
            // Labels and tabs show the same text colour whether on or off.
            if (b->label_flag || b->tab_flag) {
                b->on_text_colour = b->off_text_colour = panel_colours.label;
            } else {
                b->on_text_colour = panel_colours.highlab;
                b->off_text_colour = panel_colours.lowlab;
            }
            b->press_colour = panel_colours.press;
        } else if (o->type == PANEL_SLIDER) {
            o->slider()->knob_colour = panel_colours.sbutton;
        }
    }
}

// The first name of which the word is a non-empty prefix (case ignored) decides, so "b" is
// background, "bl" blab, "bu" button, "lo" low and "sbu" sbutton.
void set_panel_colour(const char* name, const char* spec) {
    // Each way out below has to put this value back, or the console would stay silent.
    int saved_silent = params.silent;
    params.silent = 1;
    if (std::strcmp(name, "set") == 0) {
        params.silent = saved_silent;
        return;
    }
    char spec_copy[kWordSize];
    // The parser works on a copy, cut to kWordSize - 1 characters.
    std::snprintf(spec_copy, sizeof spec_copy, "%s", spec);
    int r, g, b;
    double rd, gd, bd;
    if (!colour_spec_to_rgb(spec_copy, &r, &g, &b, &rd, &gd, &bd)) {
        params.silent = saved_silent;
        return;
    }
    PackedColour c = pack_colour(r, g, b, 0xff);
    auto is = [name](const char* keyword) { return match_abbrev_nocase(name, keyword); };
    // The order of these tests is part of the behaviour: "s" gives svalue, "sb" sbox, and the full
    // word "high" stops at high, so highlab needs at least "highl".
    if (is("svalue")) panel_colours.svalue = c;
    else if (is("background") || is("bgcolor") || is("bgcolour")) panel_colours.bgcolour = last_clear_colour = c;
    else if (is("sbox")) panel_colours.sbox = c;
    else if (is("sbutton")) panel_colours.sbutton = c;
    else if (is("label")) panel_colours.label = c;
    else if (is("rbfill")) panel_colours.rbfill = c;
    else if (is("rbborder")) panel_colours.rbborder = c;
    else if (is("ghost")) panel_colours.ghost = c;
    else if (is("press")) panel_colours.press = c;
    else if (is("high")) panel_colours.high = c;
    else if (is("low")) panel_colours.low = button_colour = c;
    else if (is("highlab")) panel_colours.highlab = c;
    else if (is("lowlab")) panel_colours.lowlab = c;
    else if (is("blab")) panel_colours.lowlab = panel_colours.highlab = c;
    else if (is("button")) button_colour = panel_colours.low = panel_colours.high = c;
    else {
        // Shown, not swallowed by the silence meant for the colour parser: a mistyped name
        // would otherwise change nothing without a word.
        params.silent = saved_silent;
        report_formatted_string("!Unrecognized option `%s'.", name);
    }
    // The push comes before the redraw because sliders and buttons are drawn from their own
    // copies.
    apply_panel_colours();
    redisplay_window(PANEL_WINDOW);
    params.silent = saved_silent;
}

// Red sits in the lowest byte, so 0xff0088ee is written as #ee8800; alpha is left out.
static void write_panel_colour_line(FILE* file, const char* name, PackedColour colour) {
    std::fprintf(file, "panel colour %s #%02x%02x%02x\n", name, colour & 0xff, (colour >> 8) & 0xff,
                 (colour >> 16) & 0xff);
}

void invert_or_save_panel_colours(const char* word) {
    if (std::strcmp(word, "-") == 0) {
        for (int i = 0; i < kPanelColourCount; i++) invert_packed_colour(table_entry(i));
        apply_panel_colours();
        return;
    }
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", word);
    add_suffix_if_missing(".qxs", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f)) return;
    for (int i = 0; i < kPanelColourCount; i++) write_panel_colour_line(f, colour_names[i], *table_entry(i));
    // Buffered text may fail to reach the disk until the close, so success is reported only after
    // it.
    if (std::fclose(f) == 0)
        print_formatted_string("Panel colour commands written to file `%s'.\n", name);
}
