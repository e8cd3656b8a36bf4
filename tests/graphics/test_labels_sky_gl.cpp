// Component labels and the sky box in a real GL context: the label texts of each mode through the
// overlay's text seam (with their window positions), the labels drawn as pixels, labels of clipped
// beads left out, and the sky box filling only the background and turning with the view.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/scene/display_settings.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/overlays/specials.h"
#include "render/overlays/specials_hooks.h"
#include "render/scene/three_d_options.h"
#include "render/objects/utility_sphere.h"
#include "tests/graphics/graphics_support.h"
#include "tests/scratch_folder.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/text/bead_labels.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

struct Drawn {
    void* font;
    std::string text;
    double x, y, depth;
};
std::vector<Drawn> drawn;
void capture_texts(void* font, int count, const WindowText* texts) {
    for (int i = 0; i < count; i++) drawn.push_back({font, texts[i].text, texts[i].x, texts[i].y, texts[i].depth});
}

std::vector<Vec3> ring(int n, double r) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0});
    return p;
}

const Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

struct LabelsGl : ::testing::Test {
    Parameters saved_params;
    Matrix4 saved_view;
    SpecialsHooks saved_hooks;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        select_view_window();
        saved_params = params;
        saved_view = view_matrix;
        saved_hooks = specials_hooks;
        set_view_matrix(&kIdentity);
        params.vscale = 0.5;
        drawn.clear();
    }
    void TearDown() override {
        if (!display_ready()) return;
        specials_hooks = saved_hooks;
        params = saved_params;
        set_view_matrix(&saved_view);
        label_offset = {0, 0, 0};
        run_captured("clip reset");
        run_captured("clip off");
        show_flags = 0;
        build_test_knot({});
    }
    // One frame's label texts, under the scene transformation of the frame.
    std::vector<Drawn> labels(int mode) {
        params.label_mode = mode;
        specials_hooks.draw_window_texts = capture_texts;
        show_flags = 1;
        pump();  // a redisplay still pending draws here, not into the capture
        drawn.clear();
        draw_view_window();
        show_flags = 0;
        return drawn;
    }
};

std::map<std::string, int> counts(const std::vector<Drawn>& d) {
    std::map<std::string, int> m;
    for (const Drawn& x : d) m[x.text]++;
    return m;
}

TEST_F(LabelsGl, TextsOfEachModeThroughTheSeam) {
    build_test_knot({{ring(30, 4), true}});
    knot.bead_masses[4] = 1.234;
    std::vector<Drawn> ticks = labels(0);
    auto m = counts(ticks);
    for (int i = 0; i < 30; i++) EXPECT_EQ(m[std::to_string(i)], 1) << i;
    EXPECT_EQ(m[" Comp #0"], 2);  // flags at the first bead and at first + 15
    EXPECT_EQ(ticks.size(), 32u);
    for (const Drawn& d : ticks) EXPECT_EQ(d.font, GLUT_BITMAP_8_BY_13);
    EXPECT_EQ(counts(labels(2))["4:123"], 1);

    struct Case {
        int mode;
        bool closed;
        int beads;
        std::vector<std::string> texts;  // in drawing order
    } cases[] = {
        {4, true, 3, {"F 0", "0", "1", "2"}},           // three beads: no L label
        {4, false, 5, {"F 0", "L 0", "0", "1", "2", "3", "4"}},
        {3, false, 5, {"f0", "l0"}},
        {5, false, 5, {"0"}},
        {3, true, 5, {"0"}},
    };
    for (const Case& c : cases) {
        build_test_knot({{ring(c.beads, 4), c.closed}});
        std::vector<Drawn> d = labels(c.mode);
        ASSERT_EQ(d.size(), c.texts.size()) << c.mode;
        for (size_t i = 0; i < d.size(); i++) {
            EXPECT_EQ(d[i].text, c.texts[i]) << c.mode;
            EXPECT_EQ(d[i].font, GLUT_BITMAP_HELVETICA_18);
        }
    }
    // A hidden component gets no labels.
    build_test_knot({{ring(10, 4), true}, {ring(10, 2), true}});
    knot.component_table[0].attributes |= kComponentHidden;
    auto hidden = counts(labels(0));
    EXPECT_EQ(hidden[" Comp #1"], 1);
    EXPECT_EQ(hidden[" Comp #0"], 0);
    EXPECT_EQ(hidden["0"], 0);
    EXPECT_EQ(hidden["10"], 1);
}

TEST_F(LabelsGl, ScreenLabelsAreCentredAndMovedByTheOffset) {
    build_test_knot({{ring(4, 4), true}});
    std::vector<Drawn> plain = labels(4);
    label_offset = {10, 5, 0};
    std::vector<Drawn> moved = labels(4);
    ASSERT_EQ(plain.size(), moved.size());
    for (size_t i = 0; i < plain.size(); i++) {
        EXPECT_NEAR(moved[i].x - plain[i].x, 10, 1e-6);
        EXPECT_NEAR(moved[i].y - plain[i].y, 5, 1e-6);
    }
    // Bead 0 at (4, 0, 0) under the identity view: its label "0", moved back by half its width
    // and 9 pixels up, lands right of the window's centre at the centre height.
    Vec3 window = {0, 0, 0};
    double w = glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>("0"));
    for (const Drawn& d : plain)
        if (d.text == "0") window = {d.x + static_cast<int>(w) / 2, d.y + 9, d.depth};
    int vw = window_table[VIEW_WINDOW].width, vh = window_table[VIEW_WINDOW].height;
    EXPECT_GT(window.x, vw / 2.0 + 10);
    EXPECT_NEAR(window.y, vh / 2.0, 1.0);
}

TEST_F(LabelsGl, LabelsOfClippedBeadsAreLeftOut) {
    build_test_knot({{ring(20, 4), true}});
    run_captured("clip normal 1 0 0");
    run_captured("clip on");
    auto m = counts(labels(0));
    // Beads 0..4 and 16..19 have x > 0 (bead 5 and 15 sit on the plane at x = 0 within rounding).
    for (int i : {0, 1, 2, 3, 4, 16, 17, 18, 19}) EXPECT_EQ(m[std::to_string(i)], 1) << i;
    for (int i : {6, 7, 8, 9, 10, 11, 12, 13, 14}) EXPECT_EQ(m[std::to_string(i)], 0) << i;
}

// The labels reach the frame buffer: green texts on black, nowhere else green.
TEST_F(LabelsGl, LabelsAreDrawnAsPixels) {
    build_test_knot({{ring(12, 4), true}});
    int saved_mode = knot_drawing_mode;
    knot_drawing_mode = 0;  // no tube: only the labels and their ticks
    unsigned int saved_colours[4];
    for (int k = 0; k < 4; k++) saved_colours[k] = label_colours[k];
    label_colours[1] = label_colours[3] = 0xFF000000u;  // ticks and flags black
    label_colours[2] = 0xFF00FF00u;                       // texts green
    params.background = 0;
    params.label_mode = 0;
    show_flags = 1;
    pump();
    set_double_buffering(0);
    draw_view_window();
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = read_view_pixels(&w, &h);
    set_double_buffering(1);
    int green = 0, other = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = pixel_at(rgb, w, x, y);
            if (p[1] > 200 && p[0] < 50 && p[2] < 50) green++;
            else if (p[0] + p[1] + p[2] > 30) other++;
        }
    // Twelve numbers of one or two 8x13 glyphs: a few hundred pixels.
    EXPECT_GT(green, 100);
    EXPECT_LT(green, 12 * 2 * 8 * 13);
    for (int k = 0; k < 4; k++) label_colours[k] = saved_colours[k];
    knot_drawing_mode = saved_mode;
    show_flags = 0;
}

// ---- sky box ----

struct SkyBoxGl : ::testing::Test {
    std::string saved_dir;
    Matrix4 saved_view;
    ScratchFolder folder{"sky"};
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        saved_view = view_matrix;
        char buf[4096];
        saved_dir = getcwd(buf, sizeof buf) ? buf : ".";
        ASSERT_FALSE(folder.path().empty());
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
    }
    void TearDown() override {
        if (!display_ready()) return;
        show_flags = 0;
        sky_box_loaded = 0;
        set_view_matrix(&saved_view);
        build_test_knot({});
        if (chdir(saved_dir.c_str()) != 0) ADD_FAILURE();
    }
};

void write_uniform_ppm(const char* name, unsigned char r, unsigned char g, unsigned char b) {
    FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n4 4\n255\n");
    for (int i = 0; i < 16; i++) {
        const unsigned char px[3] = {r, g, b};
        std::fwrite(px, 1, 3, f);
    }
    std::fclose(f);
}

struct Face {
    const char* name;
    unsigned char r, g, b;
};
const Face kSky[6] = {{"up.ppm", 250, 0, 0}, {"dn.ppm", 0, 250, 0}, {"bk.ppm", 0, 0, 250},
                      {"ft.ppm", 250, 250, 0}, {"lf.ppm", 0, 250, 250}, {"rt.ppm", 250, 0, 250}};

std::vector<unsigned char> frame(int* w, int* h) {
    pump();
    set_double_buffering(0);
    draw_view_window();
    std::vector<unsigned char> rgb = read_view_pixels(w, h);
    set_double_buffering(1);
    return rgb;
}

bool is(const unsigned char* p, const Face& f) {
    return std::abs(p[0] - f.r) < 12 && std::abs(p[1] - f.g) < 12 && std::abs(p[2] - f.b) < 12;
}

TEST_F(SkyBoxGl, FillsTheBackgroundAndTurnsWithTheView) {
    for (const Face& f : kSky) write_uniform_ppm(f.name, f.r, f.g, f.b);
    run_captured("show +skybox");
    ASSERT_EQ(sky_box_loaded, 1);
    ASSERT_TRUE(show_flags & 0x400000u);
    build_test_knot({{ring(40, 3), true}});
    int saved_mode = knot_drawing_mode;
    knot_drawing_mode = 0x12;
    params.background = 0;
    set_view_matrix(&kIdentity);
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = frame(&w, &h);
    // Looking along -z: the front image behind the knot's hole, the knot itself in front of it.
    EXPECT_TRUE(is(pixel_at(rgb, w, w / 2, h / 2), kSky[3]));
    int covered = 0;
    for (int x = 0; x < w; x++)
        if (!is(pixel_at(rgb, w, x, h / 2), kSky[3])) covered++;
    EXPECT_GT(covered, 4);  // the ring's two crossings of the middle row
    // Looking along +x (the screen's z axis is -x in knot coordinates): the right image.
    const Matrix4 towards_x = {{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}};
    set_view_matrix(&towards_x);
    build_test_knot({});
    rgb = frame(&w, &h);
    EXPECT_TRUE(is(pixel_at(rgb, w, w / 2, h / 2), kSky[5]));
    // Looking up (+y): the up image; the view's scale does not bring the box nearer.
    const Matrix4 upwards = {{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
    set_view_matrix(&upwards);
    params.vscale = 5;
    rgb = frame(&w, &h);
    EXPECT_TRUE(is(pixel_at(rgb, w, w / 2, h / 2), kSky[0]));
    EXPECT_TRUE(is(pixel_at(rgb, w, 2, 2), kSky[0]));
    params.vscale = 1;
    knot_drawing_mode = saved_mode;
}

TEST_F(SkyBoxGl, AMissingImageLeavesTheElementOff) {
    for (int k = 0; k < 5; k++) write_uniform_ppm(kSky[k].name, kSky[k].r, kSky[k].g, kSky[k].b);
    show_flags = 0;
    run_captured("show +skybox");
    EXPECT_EQ(sky_box_loaded, 0);
    EXPECT_FALSE(show_flags & 0x400000u);
    // After a full set, a reload that fails leaves no half-replaced box to draw.
    write_uniform_ppm(kSky[5].name, kSky[5].r, kSky[5].g, kSky[5].b);
    EXPECT_EQ(init_skybox(), 1);
    std::remove("lf.ppm");
    EXPECT_EQ(init_skybox(), 0);
    EXPECT_EQ(sky_box_loaded, 0);
}

}  // namespace
