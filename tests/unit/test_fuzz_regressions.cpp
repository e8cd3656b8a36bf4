// Inputs the fuzz targets once crashed the readers with, kept as regression cases: each must be read
// (or refused) without a fault and leave the knot inside its arrays.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "io/native_file.h"
#include "io/text_formats.h"
#include "knot_test_support.h"
#include "model/knot_arrays.h"
#include "model/tangle_holders.h"

// Returns full paths in whatever order the directory yields them. Names starting with a dot are
// skipped, which also drops the entries "." and "..". A folder that cannot be opened gives an
// empty list, not an error.
static std::vector<std::string> regression_files(const std::string& kind) {
    std::string folder = std::string(QX_SOURCE_HOME) + "/../tests/fuzz/regressions/" + kind;
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(folder + "/" + e->d_name);
        closedir(d);
    }
    return out;
}

static std::string contents(const std::string& path) {
    // Binary mode and a stream copy keep zero bytes and line endings exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(FuzzRegressions, ReadersSurviveEveryKeptInput) {
    set_default_parameters();
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    params.silent = 1;
    struct Kind {
        const char* folder;
        bool native;
    } kinds[] = {{"native", true}, {"text", false}};
    int files = 0;
    for (const Kind& k : kinds) {
        for (const std::string& path : regression_files(k.folder)) {
            files++;
            // Emptying the knot and the reader's state makes each input independent of what the
            // previous file left behind.
            build_test_knot({});
            reset_native_read_state();
            std::string bytes = contents(path);
            // The native header is put in front of the stored bytes: eight letters, a space,
            // "1.0", two spaces, a form feed and a newline make 16.
            if (k.native) bytes = std::string("Quixoran 1.0  \f\n", 16) + bytes;
            FILE* f = stream_over(bytes);
            if (k.native) read_native_knot_file(f);
            else read_text_knot_file(f);
            std::fclose(f);
            // A crash would end the test program itself; these checks catch quieter damage, a
            // count outside its array.
            EXPECT_LE(knot.bead_count, knot.bead_capacity) << path;
            EXPECT_GE(knot.bead_count, 0) << path;
            EXPECT_LE(knot.component_count, knot.component_capacity) << path;
        }
    }
    // Without this, a wrong folder path would let the test pass with nothing read.
    EXPECT_GT(files, 0);
    params.silent = 0;
}
