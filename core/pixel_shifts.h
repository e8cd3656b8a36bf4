// The pixel channel shifts: how a 32-bit pixel word is composed so that its bytes lie in memory as
// red, green, blue, alpha on this machine. Chosen once from the host's byte order.
#pragma once
#include <cstdint>
#include <cstring>

extern const int pixel_shift_red;
extern const int pixel_shift_green;
extern const int pixel_shift_blue;
extern const int pixel_shift_alpha;

// (r << red shift) | (g << green shift) | (b << blue shift) | (a << alpha shift).
inline uint32_t pack_pixel(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (static_cast<uint32_t>(r & 255u) << pixel_shift_red) | (static_cast<uint32_t>(g & 255u) << pixel_shift_green) |
           (static_cast<uint32_t>(b & 255u) << pixel_shift_blue) | (static_cast<uint32_t>(a & 255u) << pixel_shift_alpha);
}
// Stores a packed word at byte offset 4 * i of an RGBA buffer (no alignment assumed).
inline void store_pixel(unsigned char* rgba, size_t i, uint32_t word) { std::memcpy(rgba + 4 * i, &word, 4); }
