// The fuzz seeds and kept crash inputs of the image and entity readers, replayed in every build
// (the sanitizer build too): each is read or refused without a fault.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/output.h"
#include "scenery/eobj.h"
#include "scenery/image_readers.h"

namespace {

// Feeds each stored image and entity input to its readers; a crash or a sanitizer report is the
// failure, since what the readers return is not checked. Files are found by folder, loaded whole
// as bytes and parsed from memory. Output is captured for the whole run, and the texture hook is
// swapped while entities load, then put back.
std::vector<std::string> inputs(const std::string& kind) {
    std::vector<std::string> out;
    for (const char* where : {"seeds", "regressions"}) {
        std::string folder = std::string(QX_SOURCE_HOME) + "/../tests/fuzz/" + where + "/" + kind;
        // A folder that cannot be opened adds nothing, so a kind without kept regressions still
        // runs on its seeds.
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') out.push_back(folder + "/" + e->d_name);
            closedir(d);
        }
    }
    return out;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

unsigned no_texture(const unsigned char*, int, int) { return 0; }

TEST(ReaderFuzzInputs, ImageAndEntityReadersSurviveEveryKeptInput) {
    capture_output = 1;
    int files = 0;
    for (const std::string& path : inputs("image")) {
        files++;
        std::string bytes = contents(path);
        int w, h, format;
        std::free(parse_ppm_pgm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "seed", &w, &h));
        // Each form opens its own stream, so every reader starts at byte 0 whatever the one before
        // it consumed.
        for (int form = 0; form < 4; form++) {
            FILE* f = fmemopen(&bytes[0], bytes.size(), "rb");
            ASSERT_NE(f, nullptr);
            if (form == 0) read_pnm_header(f, "seed", &w, &h, &format);
            if (form == 1) std::free(read_pam_stream(f, "seed", &w, &h, 1, 0.5));
            if (form == 2) std::free(read_pix_stream(f, "seed", &w, &h, false, 0, 0, 0, 0));
            if (form == 3) std::free(read_pix_stream(f, "seed", &w, &h, true, 1, 2, 3, 1));
            std::fclose(f);
        }
    }
    const EobjGl saved = eobj_gl;
    // The stub returns 0 and ignores the pixels, so textured entities load without a GL context.
    eobj_gl.make_texture = no_texture;
    for (const std::string& path : inputs("entity")) {
        files++;
        std::istringstream in(contents(path));
        eOBJptr o = read_entity_file(in, 0, 1.0);
        if (o) {
            std::ostringstream out;
            write_eobj(out, o, 1, 0);
            release_eobj(o);
        }
    }
    eobj_gl = saved;
    capture_output = 0;
    // Missing folders give empty loops that would pass unnoticed; this lower bound makes them
    // fail.
    EXPECT_GE(files, 12);
}

}  // namespace
