// Keyboard callbacks: the command window's line editor with its history, the special keys shared
// by the view, root and command windows, the view window's keys, and the key bindings.
#pragma once

constexpr int kCommandLineSize = 102;  // bytes, the terminating NUL included
constexpr int kHistoryEntries = 54;

extern char command_line[kCommandLineSize];
extern int command_line_length;
extern int command_line_cursor;
extern int history_offset;  // how far back browsing stands (0 not browsing, 1 the newest line)
extern unsigned char end_key_used;

// Keyboard callback of the command window (also reached for Escape from the view window).
void command_line_key(unsigned char key, int x, int y);
// Special-key callback of the view, root and command windows.
void special_key_handler(int key, int x, int y);
// The view window's keyboard and keyboard-up callbacks: Escape goes to the command line, every
// other key to the view's key handler.
void view_window_keyboard_down_function(unsigned char key, int x, int y);
void view_window_keyboard_up_function(unsigned char key, int x, int y);

// Binds the view window's plain key (the first character of key_word) to a command line; with
// count 0 lists the bindings. Installs the binding callbacks on the view window until the next
// change of interaction mode.
void exhibit_keyboard_down_func(unsigned char key, int x, int y);
void exhibit_keyboard_up_func(unsigned char key, int x, int y);
// The bound command of a key ("" when none).
const char* key_binding(unsigned char key);

void register_keyboard_commands();
