// stlout's tubes meshed straight from the tube geometry against its faces taken from the drawn view
// one by one: every byte after the header
// (which holds the time) the same, for knots and links, both orderings, every flavour, and scales
// and margins that move the origin.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "export/stl_jvx_export.h"
#include "model/knot_arrays.h"
#include "writer_test_support.h"

namespace {

class StlBandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = prepare_writer_test("stlout", 8000, "stl-bands");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        stl_band_writing = 1;
        capture_output = 0;
        captured_output.clear();
        run("stlout flavour ascii");
        run("stlout ordering ccw");
        remove_scratch_folder(dir);
    }
    std::string run(const std::string& line) {
        capture_output = 1;
        captured_output.clear();
        execute_command_line(line.c_str());
        capture_output = 0;
        return captured_output;
    }
    static std::string body(const std::string& path, bool binary) {
        std::ifstream in(path, std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (binary) return s.size() >= 80 ? s.substr(80) : std::string();
        return s;
    }
    std::string dir;
};

TEST_F(StlBandsTest, BandsWriteTheBytesOfTheFaceByFaceDraw) {
    const char* knots[] = {"torus 3 2 300", "torus 5 3 177", "torus 4 2 200"};
    const char* flavours[] = {"ascii", "binary", "colour"};
    const char* sizes[] = {"", " 2.5 1.25", " 0.3 0"};
    run("smart = 0");
    for (const char* k : knots) {
        run(k);
        ASSERT_GT(knot.bead_count, 0) << k;
        for (int f = 0; f < 3; f++) {
            run(std::string("stlout flavour ") + flavours[f]);
            for (const char* order : {"ccw", "cw"}) {
                run(std::string("stlout ordering ") + order);
                for (const char* size : sizes) {
                    std::string where = std::string(k) + " " + flavours[f] + " " + order + size;
                    stl_band_writing = 1;
                    std::string banded = run("stlout " + dir + "/a" + size);
                    stl_band_writing = 0;
                    std::string plain = run("stlout " + dir + "/b" + size);
                    stl_band_writing = 1;
                    // The messages name the file; the rest (extent, facet count) must agree.
                    size_t at = plain.find(dir + "/b");
                    ASSERT_NE(at, std::string::npos) << where << plain;
                    plain.replace(at + dir.size() + 1, 1, "a");
                    EXPECT_EQ(banded, plain) << where;
                    std::string a = body(dir + "/a.stl", f > 0), b = body(dir + "/b.stl", f > 0);
                    ASSERT_GT(a.size(), 1000u) << where;
                    if (f == 0) {
                        // The ASCII file's first line names the file.
                        a = a.substr(a.find('\n'));
                        b = b.substr(b.find('\n'));
                    }
                    EXPECT_TRUE(a == b) << where;
                }
            }
        }
    }
}

// The tube is meshed a window of rings at a time and each window's bands are made on the worker
// threads in pieces: a knot of more rings than a window (6000 beads, 18000 rings) gives the bytes of
// the face-by-face draw whatever the number of threads.
TEST_F(StlBandsTest, WindowsOfRingsDoNotDependOnTheThreadCount) {
    run("smart = 0");
    run("torus 5 3 6000");
    ASSERT_GE(knot.bead_count * params.ncurve, 16384 + 1000);
    for (const char* flavour : {"binary", "colour"}) {
        run(std::string("stlout flavour ") + flavour);
        stl_band_writing = 0;
        run("stlout " + dir + "/b");
        const std::string plain = body(dir + "/b.stl", true);
        ASSERT_GT(plain.size(), 50u * 2 * 16384 * 12);
        stl_band_writing = 1;
        for (int threads : {1, 2, 5}) {
            set_parallel_threads(threads);
            run("stlout " + dir + "/a");
            EXPECT_TRUE(body(dir + "/a.stl", true) == plain) << flavour << " threads " << threads;
        }
        set_parallel_threads(0);
    }
}

}  // namespace
