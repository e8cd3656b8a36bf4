// The image readers of the scenery layer: raw PPM (P6) and PGM (P5) now; PAM and PIX refuse with a
// message until their readers exist. Each reader reports its own errors and returns a buffer from
// std::malloc (the caller frees it), or null with the knot and the files untouched.
#pragma once
#include <cstddef>

// The largest edge accepted in pixels: an image is refused beyond 16384 x 16384.
constexpr int kMaxImageEdge = 16384;

// RGB bytes, three a pixel, top row first (a PGM's grey repeated in the three channels).
unsigned char* load_ppm_pgm(const char* name, int* width, int* height);
// The same from bytes already in memory (the file reader's parser; tests). `label` names the image
// in messages.
unsigned char* parse_ppm_pgm(const unsigned char* bytes, size_t size, const char* label, int* width, int* height);
unsigned char* load_pam_with_opacity(const char* name, int* width, int* height, double opacity);
unsigned char* load_pix_image(const char* name, int* width, int* height);
