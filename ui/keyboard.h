// Keyboard callbacks: the command window's line editor, special keys and the view window's keys.
#pragma once

extern char command_line[102];
extern int command_line_length;
extern int command_line_cursor;

void command_line_key(unsigned char key, int x, int y);
void special_key_handler(int key, int x, int y);
void view_window_keyboard_down_function(unsigned char key, int x, int y);
void view_window_keyboard_up_function(unsigned char key, int x, int y);
