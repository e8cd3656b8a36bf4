// Byte-order helpers: one byte at a time through the stream's own buffer (unlocked, the program has
// one thread), shifts decide the order. They report nothing; callers test the results.
#include "io/byte_order.h"

#include <cstring>

static inline int get_byte(FILE* f) { return getc_unlocked(f); }
// The mask lets callers pass a shifted value without trimming its higher bits. The result is the
// byte written, so 0 is a success and only EOF means failure.
static inline int put_byte(int b, FILE* f) { return putc_unlocked(b & 0xff, f); }

// Both reads are attempted and the value is stored in any case, a missing byte counting as zero.
int read_le_u16(uint16_t* value, FILE* stream) {
    int lo = get_byte(stream);
    int hi = get_byte(stream);
    *value = static_cast<uint16_t>(((hi == EOF ? 0 : hi) << 8) | (lo == EOF ? 0 : lo));
    return hi != EOF && lo != EOF;
}

// Unlike read_le_u16, a short read returns before the store and leaves the caller's value
// untouched.
int read_be_u16(uint16_t* value, FILE* stream) {
    int hi = get_byte(stream);
    if (hi == EOF) return 0;
    int lo = get_byte(stream);
    if (lo == EOF) return 0;
    *value = static_cast<uint16_t>((hi << 8) | lo);
    return 1;
}

int write_be_u16(const uint16_t* value, FILE* stream) {
    put_byte(*value >> 8, stream);
    return put_byte(*value, stream);
}

int write_le_u16(const uint16_t* value, FILE* stream) {
    put_byte(*value, stream);
    return put_byte(*value >> 8, stream);
}

// Clear, then OR each arriving byte into its place; a missing byte ends the read at once.
int read_be_u32(uint32_t* value, FILE* stream) {
    *value = 0;
    // If the stream ends after bytes 12 34 (hex), the value is left as 0x12340000.
    for (int shift = 24; shift >= 0; shift -= 8) {
        int b = get_byte(stream);
        if (b == EOF) return 0;
        *value |= static_cast<uint32_t>(b) << shift;
    }
    return 1;
}

int read_le_u32(uint32_t* value, FILE* stream) {
    *value = 0;
    // The first byte is the lowest here, so bytes 12 34 (hex) followed by the end of the stream
    // leave 0x00003412.
    for (int shift = 0; shift <= 24; shift += 8) {
        int b = get_byte(stream);
        if (b == EOF) return 0;
        *value |= static_cast<uint32_t>(b) << shift;
    }
    return 1;
}

// Copying the bytes keeps the exact bit pattern, where a pointer cast would break the aliasing
// rules and a plain conversion would change the number.
static float float_from_bits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

static uint32_t bits_from_float(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

int read_be_f32(float* value, FILE* stream) {
    uint32_t u;
    if (!read_be_u32(&u, stream)) return 0;
    *value = float_from_bits(u);
    return 1;
}

int read_le_f32(float* value, FILE* stream) {
    uint32_t u;
    if (!read_le_u32(&u, stream)) return 0;
    *value = float_from_bits(u);
    return 1;
}

int write_be_u32(const uint32_t* value, FILE* stream) {
    put_byte(static_cast<int>(*value >> 24), stream);
    put_byte(static_cast<int>(*value >> 16), stream);
    put_byte(static_cast<int>(*value >> 8), stream);
    return put_byte(static_cast<int>(*value), stream);
}

int write_be_f32(const float* value, FILE* stream) {
    uint32_t u = bits_from_float(*value);
    return write_be_u32(&u, stream);
}

// Going through unsigned makes the shifts work on the plain bit pattern: -2 is 0xFFFFFFFE and is
// written as FE FF FF FF.
int write_le_i32(const int32_t* value, FILE* stream) {
    uint32_t u = static_cast<uint32_t>(*value);
    put_byte(static_cast<int>(u), stream);
    put_byte(static_cast<int>(u >> 8), stream);
    put_byte(static_cast<int>(u >> 16), stream);
    return put_byte(static_cast<int>(u >> 24), stream);
}

static int write_le_u32(const uint32_t* value, FILE* stream) {
    int32_t v = static_cast<int32_t>(*value);
    return write_le_i32(&v, stream);
}

int write_le_f32(const float* value, FILE* stream) {
    uint32_t u = bits_from_float(*value);
    return write_le_u32(&u, stream);
}

// The copy into words accepts floats or integers alike and asks no alignment of the source, which
// must hold 12 bytes.
int write_be_f32x3(const void* three_values, FILE* stream) {
    uint32_t u[3];
    std::memcpy(u, three_values, sizeof u);
    write_be_u32(&u[0], stream);
    write_be_u32(&u[1], stream);
    return write_be_u32(&u[2], stream);
}

// A failed element does not stop the loop. Elements read before it stay stored, the failed one
// keeps its old value, and the result is 0.
int read_be_f32x3(float* three, FILE* stream) {
    int ok = 1;
    for (int i = 0; i < 3; i++)
        if (!read_be_f32(&three[i], stream)) ok = 0;
    return ok;
}

int write_le_u32x3(const uint32_t* three, FILE* stream) {
    int r = 0;
    for (int i = 0; i < 3; i++) {
        int32_t v = static_cast<int32_t>(three[i]);
        r = write_le_i32(&v, stream);
    }
    return r;
}

int write_be_vec3_f32(const Vec3* v, FILE* stream) {
    float f[3] = {static_cast<float>(v->x), static_cast<float>(v->y), static_cast<float>(v->z)};
    return write_be_f32x3(f, stream);
}

// Components that could not be read are left as they were.
int read_be_vec3_f32(Vec3* v, FILE* stream) {
    // Seeding the buffer gives a component without data its own value back, narrowed to float,
    // since all three are stored below whatever the result.
    float f[3] = {static_cast<float>(v->x), static_cast<float>(v->y), static_cast<float>(v->z)};
    int ok = read_be_f32x3(f, stream);
    v->x = f[0];
    v->y = f[1];
    v->z = f[2];
    return ok;
}

// Narrowing to float keeps about seven significant digits, so a double generally does not survive
// a round trip exactly.
int write_be_double_f32(const double* value, FILE* stream) {
    float f = static_cast<float>(*value);
    return write_be_f32(&f, stream);
}

int read_be_double_f32(double* value, FILE* stream) {
    float f;
    if (!read_be_f32(&f, stream)) return 0;
    *value = f;
    return 1;
}

int write_be_f64x3(const double* three, FILE* stream) {
    unsigned char buf[24];
    // The doubles occupy bytes 0-7, 8-15 and 16-23 of the buffer.
    for (int i = 0; i < 3; i++) encode_be_f64(buf + 8 * i, three[i]);
    int r = 0;
    for (unsigned char b : buf) r = put_byte(b, stream);
    return r;
}

int read_be_f64x3(double* three, FILE* stream) {
    unsigned char buf[24];
    // All or nothing: with 23 bytes left, nothing is decoded and the caller's array is unchanged,
    // though those bytes have been consumed.
    if (std::fread(buf, 1, sizeof buf, stream) != sizeof buf) return 0;
    for (int i = 0; i < 3; i++) three[i] = decode_be_f64(buf + 8 * i);
    return 1;
}

// Reading instead of seeking also works on streams that cannot seek, such as pipes.
void skip_bytes(FILE* stream, long n) {
    for (long i = 0; i < n; i++)
        if (get_byte(stream) == EOF) return;
}

bool host_is_little_endian() {
    const uint32_t one = 1;
    unsigned char first;
    // The byte at the lowest address of the integer 1 is 1 on a little-endian host and 0 on a
    // big-endian one.
    std::memcpy(&first, &one, 1);
    return first == 1;
}
