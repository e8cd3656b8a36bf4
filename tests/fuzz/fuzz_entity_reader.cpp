// libFuzzer target: arbitrary text through the .eobj entity reader, with and without outline
// reading; every object read is written back, rasterised into a small lattice and released.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "scenery/eobj.h"

static unsigned no_texture(const unsigned char*, int, int) { return 0; }
static void no_delete(unsigned) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_initialise_once();
    eobj_gl.make_texture = no_texture;
    eobj_gl.delete_texture = no_delete;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (uint32_t flags : {0u, 1u}) {
        std::istringstream in(text);
        eOBJptr o = read_entity_file(in, flags, 1.0);
        if (!o) continue;
        std::ostringstream out;
        write_eobj(out, o, 0, 0);
        write_eobj(out, o, 1, 3);
        std::vector<unsigned char> sites(16 * 16 * 16);
        rasterise_eobj(o, 1, sites.data(), 16, IVec3{8, 8, 8});
        release_eobj(o);
    }
    return 0;
}
