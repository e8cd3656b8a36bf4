// Big-endian values of the Celtic grid's binary forms (the Mesh chunk and the knot file's section):
// short reads give zeros, as the file readers of the knot file expect.
#pragma once
#include <cstdint>
#include <cstdio>

#include "io/byte_order.h"

namespace celtic_bytes {

inline void put_u32(FILE* f, uint32_t v) { write_be_u32(&v, f); }
inline void put_i32(FILE* f, int32_t v) { put_u32(f, static_cast<uint32_t>(v)); }
inline void put_f32(FILE* f, double v) {
    float x = static_cast<float>(v);
    write_be_f32(&x, f);
}
inline uint32_t get_u32(FILE* f) {
    uint32_t v = 0;
    read_be_u32(&v, f);
    return v;
}
inline double get_f32(FILE* f) {
    float x = 0;
    if (!read_be_f32(&x, f)) return 0.0;
    return x;
}
inline int get_byte(FILE* f) {
    int c = std::fgetc(f);
    return c == EOF ? 0 : c;
}

}  // namespace celtic_bytes
