// The command window's console ring, the text drawers and the redisplay requests.
#pragma once

constexpr int kConsoleLines = 57;
constexpr int kConsoleWidth = 130;

extern char console_ring[kConsoleLines][kConsoleWidth];
extern int console_line;
extern int console_column;
extern int console_open;
extern int console_column_mode;
extern int console_drawing;
extern int cursor_block_shown;
extern int cursor_column;
extern unsigned int console_background_colour, console_cursor_colour, console_text_colour;
extern void* console_font;
extern double console_char_width, console_char_height, console_line_spacing;
extern void* text_font;
extern int text_font_number;
extern double text_scale;
extern int stroke_text_mode;

// Appends text to the console; while the console is not open it goes to standard output.
void console_text_write(const char* text);
void console_clear_ring();
void refresh_InputLine(const char* line, int cursor);
// Opens the command window showing the console; output goes there from then on.
void open_monitor_window();

void redisplay_window(int slot);
void redisplay_view_window();
void post_view_redisplay();
void postRedisplayForWindow();

void draw_text_string(int has_position, const char* text, double x, double y, double z);
void draw_string_in_font(void* font, const char* text, double x, double y, double z);
void draw_string_8x13(const char* text, double x, double y, double z);
int bitmap_string_width(void* font, const char* text);
int command_font_string_width(const char* text);
void scaled_text_stub(const char* label, int font_number, double scale);
