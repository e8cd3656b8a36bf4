// libFuzzer target: arbitrary bytes after the native header through the Knot-object reader, read
// knot after knot as a movie is, until a read fails.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "io/native_knot.h"
#include "model/knot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_initialise_once();
    std::vector<uint8_t> bytes(16 + size);
    std::memcpy(bytes.data(), "Quixoran 1.0  \f\n", 16);
    if (size) std::memcpy(bytes.data() + 16, data, size);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    for (int knots = 0; knots < 64; knots++) {
        Knot k;
        if (!read_native_knot(f, k)) break;
    }
    std::fclose(f);
    return 0;
}
