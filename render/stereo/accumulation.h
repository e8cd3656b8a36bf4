// The accumulation buffer of the view window: trails and motion blur through three replaceable
// hooks, served by GL's own buffer or by the software buffer of this module (the default).
#pragma once
#include <cstddef>
#include <cstdint>

extern int accumulation_on;          // the frame accumulates while 1
extern unsigned char accum_hardware; // the hardware hooks are installed

// One frame: fade (decay), add (accum) and write back (return) the window's image.
void accumulate();
void accbuffer_clear();
// (Re)allocates the software buffers for the current window's size; nothing when it is unchanged.
void accbuff_init();
void register_accum_commands();

// The three passes of the software buffer over n pixels (four channels each), without GL, so the
// tests and the benchmark reach them: accumulator += k x byte / 255; accumulator *= k; byte :=
// round(k x 255 x accumulator) clamped to 0..255, packed with the machine's byte shifts.
void accum_add_pass(float* accumulator, const unsigned char* rgba, size_t n, float k);
void accum_mult_pass(float* accumulator, size_t n, float k);
void accum_return_pass(unsigned char* rgba, const float* accumulator, size_t n, float k);
