// One flat loop over the values without a branch, so that the compiler vectorises it (this file is
// built with -O3; on x86-64 an AVX2 copy is chosen at run time where the processor has it): a
// loop per bead, three values at a time with a test of the doubles, ran at a third of the speed
// and was the largest part of a large load.
#include "io/native_decode.h"

#include <cstdint>
#include <cstring>

#include "io/byte_order.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define QX_DECODE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QX_DECODE_CLONES
#endif

QX_DECODE_CLONES bool decode_be_f32_to_doubles(const unsigned char* q, size_t n, double* out) {
    constexpr uint32_t kExponent = 0x7f800000u;
    uint32_t bad = 0;
    for (size_t k = 0; k < n; k++) {
        const uint32_t u = decode_be_u32(q + 4 * k);
        bad |= static_cast<uint32_t>((u & kExponent) == kExponent);
        float f;
        std::memcpy(&f, &u, sizeof f);
        out[k] = static_cast<double>(f);
    }
    return bad == 0;
}
