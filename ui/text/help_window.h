// The help window and the help command: command help pages, the panel page's help and the
// popup form for any file, with the loader's hide and show markers.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The lines of a help file that are shown: "/*" to "*/" blocks and the lines from a hide marker
// (percent, backquote, minus) to a show marker (percent, backquote, plus) are hidden; of a script
// interpreter file only the lines between "BEGIN HELP" and "END HELP" show. Lines are read in pieces of at
// most 221 characters and end at their first control or non-ASCII byte.
std::vector<std::string> read_help_lines(FILE* stream, bool script_file);
// Help for the panel page on show, chosen by the script cpanel_help.qxs (graphics only).
void show_panel_help();
const char* panel_help_file_name();

struct HelpWindowSize {
    int width, height;
};
// The window for a text of `lines` lines whose widest is max_width pixels: at least 487 wide,
// 17.31 pixels a line past the first three (at least 122), bounded by the screen.
HelpWindowSize help_window_size(int lines, int max_width, int close_width, int screen_w, int screen_h);
bool help_window_open();
// F1's file: "whatsnew.dat" in the folder holding the What's New edition; false when not written.
bool write_whats_new_marker(const char* folder);

void register_help_commands();
