// The CUBE lattice record's codes, bit packing, size checks and readers. Nothing here touches the
// knot: the callers decide where the points go.
#include "io/cube_record.h"

#include <cstring>

#include "core/output.h"
#include "io/byte_order.h"

namespace {

const IVec3 kStep[8] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0}};

// The reader's side of the packing: a new byte whenever the bit position is a multiple of 8.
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

int power_of_two_or_zero(long long exponent) { return exponent >= 0 && exponent <= 30 ? 1 << exponent : 0; }

}  // namespace

int cube_step_code(const IVec3& s) {
    for (int c = 0; c < 6; c++)
        if (s.x == kStep[c].x && s.y == kStep[c].y && s.z == kStep[c].z) return c;
    return -1;
}

const IVec3& cube_code_step(int code) { return kStep[code & 7]; }

uint32_t cube_record_length(int n) { return ((3u * static_cast<uint32_t>(n) + 7u) >> 3) + 16u; }

int cube_bad_step_value(const IVec3& s) {
    return power_of_two_or_zero(s.x + 1LL) | power_of_two_or_zero(s.y + 3LL) | power_of_two_or_zero(s.z + 5LL);
}

void CubeBitWriter::code(int c) {
    for (int k = 0; k < 3; k++) {
        byte_ |= static_cast<unsigned>((c >> k) & 1) << used_;
        if (++used_ == 8) {
            std::fputc(static_cast<int>(byte_), file_);
            byte_ = 0;
            used_ = 0;
        }
    }
}

void CubeBitWriter::finish() {
    if (used_ == 0) return;  // 3n a multiple of 8: no padding
    byte_ |= 0xFFu << used_;
    std::fputc(static_cast<int>(byte_ & 0xFFu), file_);
    byte_ = 0;
    used_ = 0;
}

void write_cube_record_head(FILE* file, int n, const IVec3& start) {
    std::fwrite("CUBE", 1, 4, file);
    uint32_t words[5] = {cube_record_length(n), static_cast<uint32_t>(n), static_cast<uint32_t>(start.x),
                         static_cast<uint32_t>(start.y), static_cast<uint32_t>(start.z)};
    for (const uint32_t& w : words) write_be_u32(&w, file);
}

// A count below 4 is no lattice polygon, and a length that is not the count's would leave the
// next record's reader in the middle of this one.
bool cube_record_sizes_sound(uint32_t length, uint32_t n) {
    if (n < 4 || n > 0x7FFFFFF0u) {
        report_format("!CUBE record with %lld vertices (a lattice polygon has at least 4)",
                      static_cast<long long>(static_cast<int32_t>(n)));
        return false;
    }
    if (length != cube_record_length(static_cast<int>(n))) {
        report_format("!CUBE record length %u does not fit its %u vertices (%u expected)", length, n,
                      cube_record_length(static_cast<int>(n)));
        return false;
    }
    return true;
}

bool read_cube_points(FILE* file, int n, Vec3* positions) {
    uint32_t coords[3];
    for (uint32_t& c : coords)
        if (!read_be_u32(&c, file)) return false;
    int x = static_cast<int32_t>(coords[0]), y = static_cast<int32_t>(coords[1]), z = static_cast<int32_t>(coords[2]);
    positions[0] = {double(x), double(y), double(z)};
    BitReader bits{file};
    for (int i = 1; i <= n; i++) {
        int code;
        if (!bits.code(&code) || code > 5) return false;
        if (i == n) break;  // the closing step
        x += kStep[code].x;
        y += kStep[code].y;
        z += kStep[code].z;
        positions[i] = {double(x), double(y), double(z)};
    }
    if ((3LL * n) % 8) {
        while (bits.used < 8) {
            int b = 0;
            bits.bit(&b);
            if (!b) {
                std::fprintf(stderr, "bad bit seen!\n");
                return false;
            }
        }
    }
    return true;
}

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
    uint32_t length, n;
    if (!read_be_u32(&length, file) || !read_be_u32(&n, file)) return false;
    if (n > static_cast<uint32_t>(capacity) && n < 0x80000000u) return false;
    if (!cube_record_sizes_sound(length, n)) return false;
    if (!read_cube_points(file, static_cast<int>(n), positions)) return false;
    *count = static_cast<int>(n);
    return true;
}
