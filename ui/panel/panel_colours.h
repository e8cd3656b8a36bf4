// The control panel's named colours: the table (panel_colour_table.h), setting one colour by name,
// inverting them all, writing them as a script, and pushing them into the existing objects.
#pragma once
#include <cstdio>

#include "ui/panel/panel_colour_table.h"
#include "ui/panel/panel_objects.h"
// The colour option with two words; the console stays silent meanwhile and is restored after.
void set_panel_colour(const char* name, const char* spec);
// The colour option with one word: "-" inverts every colour of the table, any other word is the
// name of a script to write (".qxs" added when missing).
void invert_or_save_panel_colours(const char* word);
