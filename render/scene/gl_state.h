// GL state the frame and the start-up set: buffering, blending, depth, clearing, lines, lights,
// materials and the clear colour.
#pragma once

void set_double_buffering(int on);
void set_blending_functions(const char* word);
void set_depth_test();
void set_clear_buffers(const char* letters);
void reset_line_style();
void build_material_lists();
void init_lights();
// Gives GL the packed background colour (byte 0 red .. byte 3 alpha) when it differs from the
// colour last given; apply_clear_colour gives it unconditionally and leaves the cache alone.
void set_clear_colour(unsigned int packed);
void apply_clear_colour(unsigned int packed);
// The GL buffer bits that each frame clears (from the clear-buffer letters).
unsigned int clear_buffer_mask();
extern int double_buffered;
