// The shared voxel raster and projection, and the MRC reader at function level: crafted headers
// (modes, short files, absurd sizes, an extended header) and a volume written by mrcout read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/mrc_reader_hook.h"
#include "export/mrc_volume.h"
#include "knot_fixture.h"
#include "model/draw_mode.h"
#include "model/voxel_raster.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "output_capture.h"
#include "tests/scratch_folder.h"

namespace {

using relax_test::build_test_knot;
using relax_test::TestComponent;

// Runs each test in a fresh folder of its own (the reader writes section.pgm in the working folder).
class VolumeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("mrcout")) register_all_commands();
        std::string templ_pattern = scratch_base() + "/qx-volumes-XXXXXX";
        char* templ = &templ_pattern[0];
        ASSERT_NE(mkdtemp(templ), nullptr);
        folder = templ;
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        mrc_header.nxstart = 0;
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous), 0);
        std::string rm = "rm -rf " + folder;
        (void)system(rm.c_str());
    }
    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string folder;
    char previous[4096];
};

// A 1024-byte little-endian header with the reader's defaults, fields poked in by offset.
struct HeaderBytes {
    std::vector<unsigned char> b = std::vector<unsigned char>(1024, 0);
    HeaderBytes& i32(size_t at, int32_t v) {
        for (int k = 0; k < 4; k++) b[at + k] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k));
        return *this;
    }
    HeaderBytes& f32(size_t at, float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(at, static_cast<int32_t>(u));
    }
    HeaderBytes& grid(int nx, int ny, int nz, int mode) { return i32(0, nx).i32(4, ny).i32(8, nz).i32(12, mode); }
    void write(const std::string& name, const std::vector<unsigned char>& data) const {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
};

TEST_F(VolumeFolder, CraftedFilesAreReadOrRefused) {
    struct Case {
        const char* what;
        HeaderBytes header;
        std::vector<unsigned char> data;
        int result;
        const char* printed;  // a text the run must print
    };
    std::vector<unsigned char> four(4 * 4 * 4, 7);
    std::vector<Case> cases = {
        {"mode 0", HeaderBytes().grid(4, 4, 4, 0), four, 1, "min = 7.000000, max = 7.000000, mean = 7.000000"},
        {"mode 1", HeaderBytes().grid(4, 4, 4, 1), four, 0, "can't handle mode 1"},
        {"data cut short", HeaderBytes().grid(4, 4, 4, 0), std::vector<unsigned char>(10, 1), 0,
         "unexpected end of file before end of data"},
        {"absurd size", HeaderBytes().grid(2147483647, 2147483647, 2147483647, 0), four, 0, "bad MRC dimensions"},
        {"negative size", HeaderBytes().grid(-4, 4, 4, 0), four, 0, "bad MRC dimensions"},
        {"float data short", HeaderBytes().grid(4, 4, 4, 2), four, 0, "unexpected end of file before end of data"},
        {"empty volume", HeaderBytes().grid(0, 4, 4, 0), {}, 1, "mean = 0.000000"},
    };
    for (Case& c : cases) {
        c.header.write("crafted.mrc", c.data);
        CaptureOutput out;
        int nx = -1, ny = -1, nz = -1;
        EXPECT_EQ(read_mrc_file("crafted.mrc", &nx, &ny, &nz), c.result) << c.what;
        std::string text = out.take();
        EXPECT_NE(text.find(c.printed), std::string::npos) << c.what << ":\n" << text;
        EXPECT_EQ(nx, c.header.b[0] | c.header.b[1] << 8 | c.header.b[2] << 16 | c.header.b[3] << 24) << c.what;
    }
}

// The runtime reaches the reader through its hook (the test command's way in).
TEST_F(VolumeFolder, RuntimeReachesTheReaderThroughItsHook) {
    HeaderBytes().grid(1, 2, 1, 0).write("hook.mrc", {1, 2});
    CaptureOutput out;
    int nx = 0, ny = 0, nz = 0;
    EXPECT_EQ(read_mrc_volume("hook.mrc", &nx, &ny, &nz), 1);
    EXPECT_EQ(ny, 2);
    const MrcReaderHook saved = mrc_reader_hook;
    mrc_reader_hook.read = nullptr;
    EXPECT_EQ(read_mrc_volume("hook.mrc", &nx, &ny, &nz), 0);
    mrc_reader_hook = saved;
    EXPECT_NE(out.take().find("reading MRC volumes is not available"), std::string::npos);
}

TEST_F(VolumeFolder, ShortHeaderIsReported) {
    std::ofstream("short.mrc", std::ios::binary).write("\x04\0\0\0\x04\0\0\0\x04\0\0\0", 12);
    CaptureOutput out;
    int nx = 0, ny = 0, nz = 0;
    EXPECT_EQ(read_mrc_file("short.mrc", &nx, &ny, &nz), 0);
    EXPECT_EQ(nx, 4);  // the dimensions arrive before the header breaks off
    EXPECT_NE(out.take().find("unexpected end of file in the header"), std::string::npos);
}

// Mode 2: section byte = low 8 bits of trunc((2 x 126 / (amax - amin)) (v - amin)); the middle
// section is nz / 2; an extended header of `next` bytes is skipped before the data.
TEST_F(VolumeFolder, FloatSectionAndExtendedHeader) {
    HeaderBytes h;
    h.grid(2, 1, 3, 2).f32(76, 0.0f).f32(80, 2.0f).i32(92, 8);
    std::vector<unsigned char> data(8, 0xee);  // the extended header
    const float values[6] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 4.0f};
    for (float v : values) {
        unsigned char bytes[4];
        std::memcpy(bytes, &v, 4);  // the test host is little-endian like the file
        data.insert(data.end(), bytes, bytes + 4);
    }
    h.write("float.mrc", data);
    CaptureOutput out;
    ASSERT_EQ(read_mrc_file("float.mrc", nullptr, nullptr, nullptr), 1) << out.take();
    std::string text = out.take();
    EXPECT_NE(text.find("next = 8\n"), std::string::npos);
    EXPECT_NE(text.find("min = 0.000000, max = 4.000000, mean = 1.500000"), std::string::npos) << text;
    // Section 1 holds 1.0 and 1.5: 126 and 189.
    EXPECT_EQ(slurp("section.pgm"), std::string("P5\n2 1\n255\n") + '\x7e' + '\xbd');
}

TEST_F(VolumeFolder, WrittenVolumeReadsBack) {
    // A square of side 0.4 about the origin: at scale 10 its corners are 2 cells from the centre.
    build_test_knot({TestComponent{{{-0.2, -0.2, 0}, {0.2, -0.2, 0}, {0.2, 0.2, 0}, {-0.2, 0.2, 0}}, true}});
    params.cyl_rad = 0;
    // The file read first sets the fields mrcout leaves alone: nxstart 5, cmap "MAP ", nlabl 10.
    HeaderBytes().grid(1, 1, 1, 0).i32(16, 5).i32(208, 0x2050414d).i32(220, 10).write("start.mrc", {3});
    {
        CaptureOutput out;
        ASSERT_EQ(read_mrc_file("start.mrc", nullptr, nullptr, nullptr), 1);
    }
    EXPECT_EQ(run_captured("mrcout -size 8"), "current size set to 8x8x8 voxels\n");
    EXPECT_EQ(run_captured("mrcout small"), "MRC data of size 8x8x8 written to file `small.mrc'\n");
    const std::string file = slurp("small.mrc");
    ASSERT_EQ(file.size(), 1024u + 512u);
    int32_t nxstart;
    std::memcpy(&nxstart, file.data() + 16, 4);
    EXPECT_EQ(nxstart, 5);  // a field mrcout does not set keeps the value of the last file read
    CaptureOutput out;
    ASSERT_EQ(read_mrc_file("small.mrc", nullptr, nullptr, nullptr), 1);
    const std::string text = out.take();
    for (const char* line : {"nx = 8, ny = 8, nz = 8\n", "mode = 0\n", "xlen = 184.000000, ylen = 184.000000",
                             "cmap = `MAP '\n", "stamp, first byte = 68\n", "nlabl = 3\n",
                             "label [0] = `Filename: small.mrc'\n", "min = -128.000000, max = 126.000000"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("label [9] = `" + std::string(80, ' ') + "'\n"), std::string::npos);
    // Section z = 4 (the knot's plane) is the square's outline between cells 2 and 6, the side at
    // 6 clamped onto cell 5 (dim - 3).
    const std::string section = slurp("section.pgm");
    const std::string head = "P5\n8 8\n255\n";
    ASSERT_EQ(section.size(), head.size() + 64);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            const bool edge = (x == 2 || x == 5 || y == 2 || y == 5) && x >= 2 && x <= 5 && y >= 2 && y <= 5;
            const unsigned char v = static_cast<unsigned char>(section[head.size() + x + 8 * y]);
            EXPECT_EQ(v, edge ? 126 : 128) << x << "," << y;
        }
    mrc_settings = MrcSettings();
}

// ---- The raster ----

struct RasterCase {
    const char* what;
    std::vector<Vec3> beads;
    bool closed;
    int dim, steps, r;
    std::vector<std::array<int, 3>> marked;  // every cell that must be set, and nothing else
};

std::vector<int> marked_cells(const std::vector<unsigned char>& grid) {
    std::vector<int> out;
    for (size_t k = 0; k < grid.size(); k++)
        if (grid[k]) out.push_back(static_cast<int>(k));
    return out;
}

TEST(VoxelRaster, SamplesMarkClampedCubes) {
    const std::vector<RasterCase> cases = {
        // An open segment from the centre along x: 2 samples at x = 0 and 1 (the last bead starts none).
        {"open segment", {{0, 0, 0}, {2, 0, 0}}, false, 10, 2, 0, {{5, 5, 5}, {6, 5, 5}}},
        // Far outside: the samples land on the outermost allowed cells 2 and dim - 3.
        {"far away", {{-100, 0, 0}, {100, 0, 0}}, false, 10, 1, 0, {{2, 5, 5}}},
        {"far positive", {{100, 100, 100}, {100, 100, 101}}, false, 10, 1, 0, {{7, 7, 7}}},
        // Rounding is half away from zero: -0.5 -> -1, 0.5 -> 1.
        {"halves", {{-0.5, 0.5, 0}, {0.5, 0.5, 0}}, false, 10, 1, 0, {{4, 6, 5}}},
        {"negative radius", {{0, 0, 0}, {1, 0, 0}}, false, 10, 4, -1, {}},
        {"no steps", {{0, 0, 0}, {1, 0, 0}}, false, 10, 0, 1, {}},
    };
    for (const RasterCase& c : cases) {
        build_test_knot({TestComponent{c.beads, c.closed}});
        std::vector<unsigned char> grid(static_cast<size_t>(c.dim) * c.dim * c.dim, 0);
        rasterise_knot_segments(grid.data(), c.dim, c.steps, c.r, 9, 1.0);
        std::vector<int> want;
        for (const auto& cell : c.marked) want.push_back(cell[0] + c.dim * (cell[1] + c.dim * cell[2]));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(marked_cells(grid), want) << c.what;
    }
}

TEST(VoxelRaster, CubesAreCutAtTheGridAndSkipRepeats) {
    // One sample on cell (2, 2, 2) of a 6-grid with r = 3: the cube covers 0..5 in each axis.
    build_test_knot({TestComponent{{{-1, -1, -1}, {-1, -1, -0.9}}, false}});
    std::vector<unsigned char> grid(216, 0);
    rasterise_knot_segments(grid.data(), 6, 50, 3, 1, 1.0);
    EXPECT_EQ(marked_cells(grid).size(), 216u);
    // A closed triangle, scale 2: 3 segments x 4 samples, the cells along its sides.
    build_test_knot({TestComponent{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, true}});
    std::vector<unsigned char> tri(20 * 20 * 20, 0);
    rasterise_knot_segments(tri.data(), 20, 4, 0, 1, 2.0);
    EXPECT_EQ(marked_cells(tri).size(), 12u);
}

TEST(VoxelRaster, ProjectionIsTheScaledColumnMean) {
    const int dim = 4;
    std::vector<unsigned char> grid(64, 0);
    for (int z = 0; z < dim; z++) grid[1 + dim * (0 + dim * z)] = 100;  // column (1, 0): sum 400
    grid[2 + dim * (3 + dim * 1)] = 3;                                  // column (2, 3): sum 3
    project_voxel_slices(grid.data(), dim, 0.5);
    EXPECT_EQ(grid[1], 50);           // 0.5 x 400 / 4
    EXPECT_EQ(grid[2 + dim * 3], 0);  // 0.5 x 3 / 4 = 0.375 rounds to 0
    project_voxel_slices(grid.data(), dim, 1000.0);
    EXPECT_EQ(grid[1], 255);  // clamped
    std::vector<unsigned char> one(1, 200);
    project_voxel_slices(one.data(), 1, 0.5);
    EXPECT_EQ(one[0], 100);
    EXPECT_EQ(voxel_grid_bytes(0), -1);
    EXPECT_EQ(voxel_grid_bytes(kMaxVoxelGridEdge + 1), -1);
    EXPECT_EQ(voxel_grid_bytes(2000), 8000000000LL);
}

}  // namespace

// ---- The slab preview of the knot draw (drawing-mode letter q) ----

namespace preview_spy {
struct Face {
    Vec3 normal;
    std::vector<Vec3> corners;
};
std::vector<Face> faces;
void begin() { faces.push_back(Face{}); }
void normal(const double n[3]) { faces.back().normal = Vec3{n[0], n[1], n[2]}; }
void vertex(const double p[3]) { faces.back().corners.push_back(Vec3{p[0], p[1], p[2]}); }
void end() {}
}  // namespace preview_spy

// A closed square of side 2 in the plane z = 0 with up = z: every segment shows four long faces,
// two facing up and down at the slab's half-thickness w = s h, two facing sideways at its
// half-width h (h^2 + w^2 = cradius^2), each spanning the segment and wound about its normal.
TEST(QmapPreview, SlabFacesDrawnThroughTheHooks) {
    if (!command_exists("qmop")) register_all_commands();
    build_test_knot({TestComponent{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true}});
    execute_command_line("qmop reset");
    execute_command_line("qmop scale 1000");  // fine map units: the slab keeps its own size
    params.cradius = 0.1;
    const DrawHooks saved = draw_hooks;
    const int saved_mode = knot_drawing_mode;
    draw_hooks = DrawHooks{preview_spy::normal, preview_spy::vertex, preview_spy::begin, preview_spy::end,
                           preview_spy::begin, preview_spy::end, preview_spy::begin, preview_spy::end,
                           preview_spy::begin, preview_spy::end};
    knot_drawing_mode = 0x10000;
    preview_spy::faces.clear();
    draw_knot();
    draw_hooks = saved;
    knot_drawing_mode = saved_mode;
    ASSERT_EQ(preview_spy::faces.size(), 16u);
    const double h = 0.1 / std::sqrt(1 + 0.125 * 0.125), w = 0.125 * h;
    int vertical = 0;
    for (const auto& f : preview_spy::faces) {
        ASSERT_EQ(f.corners.size(), 4u);
        const Vec3& n = f.normal;
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-12);
        const bool up_down = std::fabs(std::fabs(n.z) - 1) < 1e-12;
        vertical += up_down;
        Vec3 centre{0, 0, 0};
        for (const Vec3& c : f.corners) centre = Vec3{centre.x + c.x / 4, centre.y + c.y / 4, centre.z + c.z / 4};
        // The face's centre lies off a segment's midpoint (the middle of a side) by its offset.
        const double offset = up_down ? w : h;
        const Vec3 m{centre.x - offset * n.x, centre.y - offset * n.y, centre.z - offset * n.z};
        EXPECT_NEAR(std::fabs(m.x) + std::fabs(m.y), 1.0, 1e-12);
        EXPECT_NEAR(std::fabs(m.x * m.y) + std::fabs(m.z), 0.0, 1e-12);
        const Vec3 e{f.corners[1].x - f.corners[0].x, f.corners[1].y - f.corners[0].y, f.corners[1].z - f.corners[0].z};
        const Vec3 g{f.corners[2].x - f.corners[1].x, f.corners[2].y - f.corners[1].y, f.corners[2].z - f.corners[1].z};
        const Vec3 turn{e.y * g.z - e.z * g.y, e.z * g.x - e.x * g.z, e.x * g.y - e.y * g.x};
        EXPECT_GT(turn.x * n.x + turn.y * n.y + turn.z * n.z, 0) << "wound about its normal";
        double longest = 0;
        for (const Vec3* d : {&e, &g}) longest = std::max(longest, std::sqrt(d->x * d->x + d->y * d->y + d->z * d->z));
        EXPECT_NEAR(longest, 2.0, 1e-12);  // the segment's length
    }
    EXPECT_EQ(vertical, 8);
}
