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
// Reads the file (search path, then the home folder) and shows its lines: in the help window with
// graphics, on the console without. False only when the file cannot be opened.
bool load_help_text(const char* path);
// The help page "help/FIRST.txt" of a command (FIRST the first word of its synonym list), with
// its other names; for a word that is no command, a "!" message pointing at "help".
void show_command_help_page(const char* word);
// "help" alone: the commands by topic, from "help/topics.txt".
void show_help_topics();
// Help for the panel page on show, chosen by the script cpanel_help.qxs (graphics only).
void show_panel_help();
const char* panel_help_file_name();

struct HelpWindowSize {
    int width, height;
};
// The window for a text of `lines` lines whose widest is max_width pixels: at least 487 wide,
// 17.31 pixels a line past the first three (at least 122), bounded by the screen.
HelpWindowSize help_window_size(int lines, int max_width, int close_width, int screen_w, int screen_h);
void open_help_window(int lines, int max_width);
void close_help_window();
bool help_window_open();
// F1's file: "whatsnew.dat" in the folder holding the What's New edition; false when not written.
bool write_whats_new_marker(const char* folder);

void help_command(const char* w1, const char* w2, const char* w3, const char* w4, int int2, int int3, int count);
void register_help_commands();
