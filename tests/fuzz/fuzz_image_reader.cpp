// libFuzzer target: arbitrary bytes through the PNM header and transparent-colour path, the PPM/PGM
// parser, the PAM reader in both modes and the PIX/MATTE decoder in both buffer forms.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "scenery/image_readers.h"

static void on_stream(const std::vector<uint8_t>& bytes, void (*read)(FILE*)) {
    std::vector<uint8_t> copy(bytes);
    FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    if (!f) return;
    read(f);
    std::fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_initialise_once();
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    int w, h, format;
    std::free(parse_ppm_pgm(bytes.data(), bytes.size(), "fuzz", &w, &h));
    on_stream(bytes, [](FILE* f) {
        int w, h, format;
        read_pnm_header(f, "fuzz", &w, &h, &format);
    });
    on_stream(bytes, [](FILE* f) {
        int w, h;
        std::free(read_pam_stream(f, "fuzz", &w, &h, 0, 0.5));
    });
    on_stream(bytes, [](FILE* f) {
        int w, h;
        std::free(read_pam_stream(f, "fuzz", &w, &h, 1, 1.0));
    });
    on_stream(bytes, [](FILE* f) {
        int w, h;
        std::free(read_pix_stream(f, "fuzz", &w, &h, false, 0, 0, 0, 0));
    });
    on_stream(bytes, [](FILE* f) {
        int w, h;
        std::free(read_pix_stream(f, "fuzz", &w, &h, true, 1, 2, 3, 1));
    });
    (void)format;
    return 0;
}
