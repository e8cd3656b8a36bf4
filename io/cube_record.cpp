// Reads CUBE lattice records. Codes: 0 N (0,1,0), 1 E (1,0,0), 2 W (-1,0,0), 3 S (0,-1,0),
// 4 U (0,0,1), 5 D (0,0,-1); 6 and 7 are invalid.
#include "io/cube_record.h"

#include <cstdint>
#include <cstring>

#include "io/byte_order.h"

namespace {

const int kStep[6][3] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The code stream is filled least significant bit first; a code may straddle two bytes.
struct BitReader {
    FILE* file;
    int byte = 0;
    int used = 8;  // bits of `byte` already taken
    bool bit(int* out) {
        if (used == 8) {
            byte = std::fgetc(file);
            if (byte == EOF) return false;
            used = 0;
        }
        *out = (byte >> used++) & 1;
        return true;
    }
    bool code(int* out) {
        *out = 0;
        for (int k = 0; k < 3; k++) {
            int b;
            if (!bit(&b)) return false;
            *out |= b << k;
        }
        return true;
    }
};

}  // namespace

// Layout: "CUBE", u32 length (16 + ceil(3n/8)), u32 n, i32 x y z, then n codes; the last code is
// the closing step back to the start and is checked only for validity. Unused high bits of the
// last byte are 1.
bool read_cube_record(int* count, FILE* file, Vec3* positions, int capacity) {
    char tag[5] = {0, 0, 0, 0, 0};
    if (std::fread(tag, 1, 4, file) != 4) return false;
    if (std::memcmp(tag, "CUBE", 4)) {
        std::fprintf(stderr, "bad tag >%s<\n", tag);
        return false;
    }
    uint32_t length, n, coords[3];
    if (!read_be_u32(&length, file) || !read_be_u32(&n, file)) return false;
    if (n < 1 || n > static_cast<uint32_t>(capacity)) return false;
    for (uint32_t& c : coords)
        if (!read_be_u32(&c, file)) return false;
    int x = static_cast<int32_t>(coords[0]), y = static_cast<int32_t>(coords[1]), z = static_cast<int32_t>(coords[2]);
    positions[0] = {double(x), double(y), double(z)};
    BitReader bits{file};
    for (uint32_t i = 1; i <= n; i++) {
        int code;
        if (!bits.code(&code) || code > 5) return false;
        if (i == n) break;  // the closing step
        x += kStep[code][0];
        y += kStep[code][1];
        z += kStep[code][2];
        positions[i] = {double(x), double(y), double(z)};
    }
    if ((3 * n) % 8) {
        while (bits.used < 8) {
            int b;
            bits.bit(&b);
            if (!b) {
                std::fprintf(stderr, "bad bit seen!\n");
                return false;
            }
        }
    }
    *count = static_cast<int>(n);
    return true;
}
