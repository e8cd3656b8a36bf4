// The special elements around the knot: the show_flags bit set, its switch and the drawing of the
// elements inside the scene.
#pragma once

extern unsigned int show_flags;          // bit set of the shown special elements

// Switches one element by name with the prefixes . + - ! ~ (no prefix: that element alone).
void set_special_display(const char* word, int ignored, int count);
// The bit of a name of the table (a non-empty prefix, first match wins), 0 when none matches.
// The special mode set from a control (the sphere's shown state announced, a redraw asked).
void set_special_mode_from_control(int new_value, int old_value, int old_given);
void draw_specials();
void draw_rectangular_grid(unsigned int major_colour, unsigned int minor_colour, int majors, int minors,
                           double half_size);
void register_special_commands();
