// The command window's line editor: typed characters edit a 102-byte line that runs through the
// executor on Return. Keys typed in the view window go to the same line.
#include "ui/keyboard.h"

#include <cstring>
#include <string>

#include "core/command.h"
#include "core/memo.h"
#include "core/output.h"
#include "core/runtime.h"
#include "ui/console.h"

char command_line[102];
int command_line_length = 0;
int command_line_cursor = 0;

void command_line_key(unsigned char key, int, int) {
    if (key == '\r' || key == '\n') {
        std::string line(command_line, static_cast<size_t>(command_line_length));
        refresh_InputLine(command_line, command_line_length);
        cursor_column = -1;
        console_text_write("\n");
        command_line_length = command_line_cursor = 0;
        command_line[0] = '\0';
        memo_add(line);
        if (execute_command_line(line.c_str()) == 0) exit_program(0);
    } else if (key == 1) {
        command_line_cursor = 0;
    } else if (key == 8 || key == 127) {
        if (command_line_cursor > 0) {
            std::memmove(command_line + command_line_cursor - 1, command_line + command_line_cursor,
                         static_cast<size_t>(command_line_length - command_line_cursor + 1));
            command_line_cursor--;
            command_line_length--;
        }
    } else if (key >= 32 && key < 127) {
        // The line never grows past its buffer, wherever the cursor stands.
        if (command_line_length >= static_cast<int>(sizeof command_line) - 1) return;
        std::memmove(command_line + command_line_cursor + 1, command_line + command_line_cursor,
                     static_cast<size_t>(command_line_length - command_line_cursor + 1));
        command_line[command_line_cursor++] = static_cast<char>(key);
        command_line_length++;
    } else {
        return;
    }
    refresh_InputLine(command_line, command_line_cursor);
}

void special_key_handler(int, int, int) {}

void view_window_keyboard_down_function(unsigned char key, int x, int y) { command_line_key(key, x, y); }

void view_window_keyboard_up_function(unsigned char, int, int) {}
