// The user's preferences folder (~/.Quixoran): the preference script run at start, the memo
// scripts scheduled with graphics, and the GUI preferences written at an orderly exit.
#pragma once
#include <cstdio>
#include <string>

#include "core/subscribers.h"

extern std::string preferences_dir;          // empty when unknown or not creatable
extern int www_no_warning;
// The grid of views' choices, saved as "guipref zoo N" with N = 2 x scissor + labels.
extern int grid_view_show_labels;
extern int grid_view_scissor;

// 1 when ~/.Quixoran exists or was made (mode 0700); its path is left in text_buffer.
int open_preferences_folder();
// Start-up: opens the folder, runs pref.qxs (at once without graphics, as a timed command with
// graphics) and, with graphics, schedules the window layout, controls memo and GUI preferences.
void load_preferences();
// Writes guipref.qxs into the folder (nothing in secure mode, or when the folder is unknown).
void write_gui_preferences();
// The guipref.qxs lines of the modules above, written after the program's own, in the order
// their writers joined.
extern Subscribers<FILE*> gui_preference_writers;
// A module's own guipref keyword: "guipref WORD ..." with WORD a prefix of the keyword (case
// ignored) goes to the module's reader, given the word after WORD and the integer and real values
// of the two words after that.
typedef void (*GuiPreferenceReader)(const char* word, int first_int, int second_int, double first_real,
                                    double second_real);
void join_gui_preference_keyword(const char* keyword, GuiPreferenceReader read);
std::string escape_file_name(const char* name);
// Runs the command lines on the clipboard, each printed as "%d: %s" first.
void run_pasteboard_lines(int mode);
void copy_to_pasteboard(int mode);  // Ctrl-C / Ctrl-X of the command line: nothing to do

// What the www command hands the opener: the address with "http://" in front unless it begins
// with "file:" or names its own scheme.
std::string web_address_to_open(const std::string& address);

void register_preference_commands();
