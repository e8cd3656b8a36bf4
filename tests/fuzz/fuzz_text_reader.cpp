// libFuzzer target: arbitrary bytes through the text coordinate and VECT readers.
#include <vector>

#include "fuzz_support.h"
#include "io/text_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_initialise_once();
    fuzz_reset_knot();
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    read_text_knot_file(f);
    std::fclose(f);
    fuzz_check_knot();
    return 0;
}
