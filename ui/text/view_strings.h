// View strings: twenty short texts placed at window positions over the view, optionally framed by
// a clickable box carrying a command; the string and nstring commands fill the slots.
#pragma once
#include "core/vec.h"

constexpr int kViewStringSlots = 20;
constexpr int kViewStringText = 200;   // at most 198 characters kept
constexpr int kViewStringAction = 40;  // at most 39 characters kept

struct ViewString {
    char text[kViewStringText];
    char action[kViewStringAction];
    Vec3 position;     // camera space: where the raster position is set (depth 0.5)
    int kind;          // 0 set by string, 1 set by nstring
    int font;
    int visible;
    int clickable;
    int highlight;     // 0 and 3 green, 1 red, 2 blue; other values keep the text colour
    Vec3 box[4];       // camera space at depth 0.6: lower-left, lower-right, upper-right, upper-left
    int box_window[4][2];
};

extern ViewString view_strings[kViewStringSlots];
extern int any_clickable_string;
extern char blank_character;  // stands for a blank in nstring texts; 0 none

void clear_view_strings();
// count is the number of words after the command; short_text is word 2, long_text word 6.
void place_text_string(int kind, int slot, const Vec3& position, int font, const char* short_text,
                       const char* long_text, int count);
// Reads a position code over a window extent; *justification gets 'l', 'c' or 'r'.
int new_place_string_aux(const char* code, int extent, char* justification);
void new_place_string(int slot, const char* x_code, const char* y_code, const char* text, const char* action,
                      int count);
// Window point with y counted from the top; the slot of the last clickable box strictly around
// it, or -1.
int find_view_string_at(int x, int y);
void draw_view_window_text_strings(int kind);
// The ordinary frame's share: the visible strings of kind 0, drawn after the overlay.
void draw_view_strings_overlay();

void register_view_string_commands();
