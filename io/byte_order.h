// Byte-order helpers on buffered streams: every binary file is written and read through these, so
// no file layout depends on the host's byte order. Big-endian for the native knot file, little-endian
// for the few foreign formats. Readers return 1 when every byte arrived, 0 otherwise; writers return
// the result of their last one-byte write (EOF when the stream refused it).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/vec.h"

// Two-byte values.
int read_le_u16(uint16_t* value, FILE* stream);
int read_be_u16(uint16_t* value, FILE* stream);
int write_be_u16(const uint16_t* value, FILE* stream);
int write_le_u16(const uint16_t* value, FILE* stream);
inline int write_le_i16(const int16_t* value, FILE* stream) {
    uint16_t u = static_cast<uint16_t>(*value);
    return write_le_u16(&u, stream);
}

// Four-byte values. A short read of a u32 leaves the bytes already read in their places and the rest
// zero; the float readers store nothing unless all four bytes arrived.
int read_be_u32(uint32_t* value, FILE* stream);
int read_le_u32(uint32_t* value, FILE* stream);
int read_be_f32(float* value, FILE* stream);
int read_le_f32(float* value, FILE* stream);
int write_be_u32(const uint32_t* value, FILE* stream);
int write_be_f32(const float* value, FILE* stream);
int write_le_i32(const int32_t* value, FILE* stream);
int write_le_f32(const float* value, FILE* stream);
// Little-endian values packed into memory, for writers that gather a record before one fwrite.
inline unsigned char* pack_le_u16(unsigned char* out, uint16_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    return out + 2;
}
inline unsigned char* pack_le_f32(unsigned char* out, float v) {
    uint32_t u;
    static_assert(sizeof u == sizeof v, "IEEE singles are four bytes");
    std::memcpy(&u, &v, sizeof u);
    for (int k = 0; k < 4; k++) out[k] = static_cast<unsigned char>(u >> (8 * k));
    return out + 4;
}


// Triples of 32-bit values (floats or ints, 12 bytes).
int write_be_f32x3(const void* three_values, FILE* stream);
int read_be_f32x3(float* three, FILE* stream);
int write_le_u32x3(const uint32_t* three, FILE* stream);
int write_be_vec3_f32(const Vec3* v, FILE* stream);
int read_be_vec3_f32(Vec3* v, FILE* stream);

// One double carried on file as a float.
int write_be_double_f32(const double* value, FILE* stream);
int read_be_double_f32(double* value, FILE* stream);

// Double triples (24 bytes, each double most significant byte first).
int write_be_f64x3(const double* three, FILE* stream);
int read_be_f64x3(double* three, FILE* stream);

// Reads and discards up to n bytes; stops early at the end of the stream; nothing for n < 1.
void skip_bytes(FILE* stream, long n);
bool host_is_little_endian();

// Decoding and encoding in memory, for the section readers and writers that move whole payloads
// through a buffer instead of one call per value.
inline uint32_t decode_be_u32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline uint16_t decode_be_u16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline float decode_be_f32(const unsigned char* p) {
    uint32_t u = decode_be_u32(p);
    float f;
    __builtin_memcpy(&f, &u, 4);
    return f;
}
inline double decode_be_f64(const unsigned char* p) {
    uint64_t u = (static_cast<uint64_t>(decode_be_u32(p)) << 32) | decode_be_u32(p + 4);
    double d;
    __builtin_memcpy(&d, &u, 8);
    return d;
}
inline unsigned char* encode_be_u32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
    return p + 4;
}
inline unsigned char* encode_be_u16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
    return p + 2;
}
inline unsigned char* encode_be_f32(unsigned char* p, float f) {
    uint32_t u;
    __builtin_memcpy(&u, &f, 4);
    return encode_be_u32(p, u);
}
inline unsigned char* encode_be_f64(unsigned char* p, double d) {
    uint64_t u;
    __builtin_memcpy(&u, &d, 8);
    encode_be_u32(p, static_cast<uint32_t>(u >> 32));
    return encode_be_u32(p + 4, static_cast<uint32_t>(u));
}
