// libFuzzer target: arbitrary bytes after the native header through the native knot file reader.
#include <cstring>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_initialise_once();
    fuzz_reset_knot();
    std::vector<uint8_t> bytes(16 + size);
    std::memcpy(bytes.data(), "Quixoran 1.0  \f\n", 16);
    if (size) std::memcpy(bytes.data() + 16, data, size);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    read_native_knot_file(f);
    std::fclose(f);
    fuzz_check_knot();
    return 0;
}
