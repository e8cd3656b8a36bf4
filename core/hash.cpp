// MD5 (RFC 1321) and the djb2, sdbm and Jenkins lookup2 string hashes. All arithmetic is on
// unsigned 32-bit words, wrapping modulo 2^32; input bytes are read as 0..255.
#include "core/hash.h"

#include <cstdio>
#include <cstring>

// ---- MD5 ----

static inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The per-step additive constants floor(2^32 |sin i|), i = 1..64, and the rotation counts.
static const uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// Row by round, column by step modulo 4. Every count lies between 4 and 23, so the right shift by
// 32 - n in rotl never reaches 32, which would be undefined.
static const int kMd5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Must run before the first md5_update, which takes its place in the buffer from bit_count and
// chains from state.
void md5_init(MD5Context* context) {
    context->bit_count[0] = context->bit_count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

// Four rounds of sixteen steps; message words are read least significant byte first.
static void md5_transform(MD5Context* context, const unsigned char block[64]) {
    uint32_t x[16];
    // Assembling the words from single bytes gives the same result on any host byte order, and
    // lets block point at an unaligned place in the caller's input.
    for (int i = 0; i < 16; i++)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3];
    for (int i = 0; i < 64; i++) {
        int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            // The multipliers 5, 3 and 7 are odd, so each round still uses all sixteen words once,
            // in a different order: i = 16 takes word 1, i = 17 takes word 6.
            case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        // Computed before the registers shift along, since it needs the old a and b.
        uint32_t next = b + rotl(a + f + kMd5Sines[i] + x[g], kMd5Shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the previous state, not replacing it, chains each block to those before it.
    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
}

void md5_update(MD5Context* context, const unsigned char* bytes, int length) {
    // Also keeps a negative length from turning into a huge unsigned one.
    if (length < 1) return;
    uint32_t len = static_cast<uint32_t>(length);
    // Bytes already waiting in the buffer, 0 to 63; it must be read before the count moves on.
    unsigned index = (context->bit_count[0] >> 3) & 0x3f;
    uint32_t low = context->bit_count[0] + (len << 3);
    // A sum smaller than its old value has wrapped, so one is carried. The three bits lost by len
    // << 3 are added separately below: 2^29 bytes add 0 to the low word and 1 to the high.
    if (low < context->bit_count[0]) context->bit_count[1]++;
    context->bit_count[0] = low;
    context->bit_count[1] += len >> 29;
    unsigned part = 64 - index;
    uint32_t i = 0;
    // With 60 bytes waiting and 100 arriving, 4 complete the buffer, one block of 64 is hashed
    // straight from the input and the last 32 are stored from index 0. When the buffer is not
    // filled, i stays 0 and the new bytes go after the old.
    if (len >= part) {
        std::memcpy(context->buffer + index, bytes, part);
        md5_transform(context, context->buffer);
        for (i = part; i + 63 < len; i += 64) md5_transform(context, bytes + i);
        index = 0;
    }
    std::memcpy(context->buffer + index, bytes + i, len - i);
}

// Padding: 0x80, zeros to 56 mod 64, then the 64-bit bit length (low word first, LSB first).
void md5_final(MD5Context* context, unsigned char digest[16]) {
    unsigned char length_bytes[8];
    // Saved first, because the md5_update calls that add the padding also advance bit_count.
    for (int i = 0; i < 8; i++) length_bytes[i] = static_cast<unsigned char>(context->bit_count[i / 4] >> (8 * (i % 4)));
    static const unsigned char padding[64] = {0x80};
    unsigned index = (context->bit_count[0] >> 3) & 0x3f;
    // From 1 to 64 bytes, so the 0x80 always fits: index 3 gives 53, index 56 gives 64. The buffer
    // then holds 56 bytes, and the eight length bytes complete the last block.
    unsigned pad = index < 56 ? 56 - index : 120 - index;
    md5_update(context, padding, static_cast<int>(pad));
    md5_update(context, length_bytes, 8);
    for (int i = 0; i < 16; i++) digest[i] = static_cast<unsigned char>(context->state[i / 4] >> (8 * (i % 4)));
    // The context needs md5_init before it can be used again.
    std::memset(context, 0, sizeof *context);
}

// One pass over the whole text: complete blocks straight from the input, the rest buffered.
// The length is taken as size_t, so texts beyond 2^31 bytes are hashed whole.
static void md5_of_text(unsigned char digest[16], const char* text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text);
    MD5Context context;
    md5_init(&context);
    uint64_t bits = static_cast<uint64_t>(n) * 8u;
    // Setting the full count up front lets md5_final find n mod 64, which is exactly how many
    // bytes are left in the buffer below.
    context.bit_count[0] = static_cast<uint32_t>(bits);
    context.bit_count[1] = static_cast<uint32_t>(bits >> 32);
    size_t i = 0;
    for (; i + 64 <= n; i += 64) md5_transform(&context, bytes + i);
    std::memcpy(context.buffer, bytes + i, n - i);
    md5_final(&context, digest);
}

void md5_hex(char* out, const char* text) {
    unsigned char digest[16];
    md5_of_text(digest, text);
    // Each call writes two digits and a zero that the next call overwrites.
    for (int i = 0; i < 16; i++) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
    out[32] = '\0';
}

// For "abc", whose digest starts 90015098 3cd24fb0 d696, first is 0x90015098 and second is
// 0x4fb0d696.
void md5_two_words(uint32_t* first, uint32_t* second, const char* text) {
    unsigned char d[16];
    md5_of_text(d, text);
    *first = uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3];
    *second = uint32_t(d[6]) << 24 | uint32_t(d[7]) << 16 | uint32_t(d[8]) << 8 | d[9];
}

// ---- String hashes ----

uint32_t djb2_hash(const char* text) {
    uint32_t h = 5381;
    // Reading unsigned bytes keeps characters above 127 from being added as negative values where
    // char is signed. "a" gives 5381 * 33 + 97 = 177670.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) h = h * 33u + *p;
    return h;
}

uint32_t sdbm_hash(const char* text) {
    uint32_t h = 0;
    // "ab" gives 97 * 65599 + 98 = 6363201.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) h = h * 65599u + *p;
    return h;
}

// Bob Jenkins' lookup2 mixing of three words.
static inline void jenkins_mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    // Every step can be undone given the other two words, so mixing loses nothing; the order
    // matters because each step uses words just changed.
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}

static inline uint32_t word_le(const unsigned char* k) {
    return uint32_t(k[0]) | uint32_t(k[1]) << 8 | uint32_t(k[2]) << 16 | uint32_t(k[3]) << 24;
}

// Takes twelve bytes at a time into a, b and c, then the tail of 0 to 11 bytes; initval seeds c,
// so different seeds give separate hashes of the same key.
uint32_t jenkins_hash(const unsigned char* k, uint32_t length, uint32_t initval) {
    uint32_t a = 0x9e3779b9, b = 0x9e3779b9, c = initval;
    uint32_t len = length;
    while (len >= 12) {
        a += word_le(k);
        b += word_le(k + 4);
        c += word_le(k + 8);
        jenkins_mix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The full length, not the remainder, goes into the low byte of c upwards, which is why the
    // tail bytes for c start at shift 8. It tells apart keys that differ only in trailing zero
    // bytes, which add nothing themselves.
    c += length;
    // A 14-byte key leaves len = 2 after one block, so k[1] and k[0] go into a.
    switch (len) {  // every case falls through: only the bytes that exist are added
        case 11: c += uint32_t(k[10]) << 24; [[fallthrough]];
        case 10: c += uint32_t(k[9]) << 16; [[fallthrough]];
        case 9: c += uint32_t(k[8]) << 8; [[fallthrough]];
        case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
        case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
        case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
        case 5: b += k[4]; [[fallthrough]];
        case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
        case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
        case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
        case 1: a += k[0]; break;
        default: break;
    }
    // Runs even when no tail is left, so the length is always mixed in.
    jenkins_mix(a, b, c);
    return c;
}

uint32_t jenkins_hash_string(const char* text) {
    return jenkins_hash(reinterpret_cast<const unsigned char*>(text), static_cast<uint32_t>(std::strlen(text)), 0);
}
