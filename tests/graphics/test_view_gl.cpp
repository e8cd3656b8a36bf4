// The view under a display (Xvfb in CI): the camera's projection numbers and messages, and the
// classes of the pixels the frame draws (background, bead material, cylinder and tube hues).
// Without a display every test is skipped.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/command.h"
#include "tests/unit/output_capture.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/tubes/tube_cache.h"
#include "render/tubes/tube_stream.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "ui/camera/camera.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

std::string run(const char* line) { return run_captured(line); }

struct ViewGl : ::testing::Test {
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        params.verbose = 1;
    }
    void TearDown() override {
        if (!display_ready()) return;
        run("persp 60 1 28");
        run("eye");
        params.verbose = 1;
        set_draw_method("normal");
    }
};

TEST_F(ViewGl, VpprojectOfTheOriginIsTheWindowCentre) {
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    std::string out = run("vpproject 0 0 0");
    double x = -1, y = -1, z = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << out;
    EXPECT_NEAR(x, w / 2.0, 1e-6);
    EXPECT_NEAR(y, h / 2.0, 1e-6);
    EXPECT_GT(z, 0);
    EXPECT_LT(z, 1);
    char line[200];
    std::snprintf(line, sizeof line, "vpunproject %.9f %.9f %.9f", x, y, z);
    out = run(line);
    double a = 1, b = 1, c = 1;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf %lf", &a, &b, &c), 3) << out;
    EXPECT_NEAR(a, 0, 1e-4);
    EXPECT_NEAR(b, 0, 1e-4);
    EXPECT_NEAR(c, 0, 1e-4);
    // A point above the centre maps above it: window y grows upwards.
    Vec3 up = {0, 1, 0}, win;
    world_to_screen(&win, &up);
    EXPECT_GT(win.y, h / 2.0 + 1);
    EXPECT_NEAR(win.x, w / 2.0, 1e-6);
    // An assignment to the scale parameter reaches the mapping without any other notice.
    double saved = params.vscale;
    params.vscale = saved * 2;
    Vec3 doubled;
    world_to_screen(&doubled, &up);
    EXPECT_GT(doubled.y - h / 2.0, 1.9 * (win.y - h / 2.0));
    params.vscale = saved;
}

// A view squashed flat by a scale of 0 has no inverse, and a point in the eye's plane no window
// point: the mappings say so and the commands print no point.
TEST_F(ViewGl, MappingsWithoutAnAnswerSaySo) {
    Vec3 window = {100, 100, 0.5}, world, eye_plane = {1, 2, 8}, win;
    double saved = params.vscale;
    params.vscale = 1;  // the eye's plane is then z = v-dist
    EXPECT_TRUE(screen_to_world(&world, &window));
    EXPECT_EQ(run("vpproject 1 2 8"), " *** the view cannot project this point: no point to project\n");
    EXPECT_FALSE(world_to_screen(&win, &eye_plane));
    params.vscale = 0;
    EXPECT_FALSE(screen_to_world(&world, &window));
    EXPECT_EQ(run("vpunproject 100 100 0.5"), " *** the view cannot be inverted: no point to unproject\n");
    params.vscale = saved;
    EXPECT_TRUE(screen_to_world(&world, &window));
}

// The test command's window mappings say where the view has no point instead of using zeros: a
// view that cannot be inverted leaves the knot for unproject and depth, and a bead in the eye's
// plane is named by project; no depth map is written for such a view.
TEST_F(ViewGl, TestCommandMappingsWithoutAnAnswerSaySoAndKeepTheKnot) {
    const std::vector<Vec3> beads = {{0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.25}};
    build_test_knot({{beads, true}});
    const double saved = params.vscale;
    params.vscale = 0;
    for (const char* line : {"test unproject", "test depth"}) {
        EXPECT_EQ(run(line), " *** the view cannot be inverted: no point to unproject\n") << line;
        ASSERT_EQ(knot.bead_count, 3) << line;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(knot.bead_positions[i].x, beads[static_cast<size_t>(i)].x) << line;
            EXPECT_EQ(knot.bead_positions[i].y, beads[static_cast<size_t>(i)].y) << line;
            EXPECT_EQ(knot.bead_positions[i].z, beads[static_cast<size_t>(i)].z) << line;
        }
    }
    char folder[] = "/tmp/qxviewgl-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string depth_map = std::string(folder) + "/d.pgm";
    EXPECT_EQ(run(("imgout depth " + depth_map).c_str()), " *** the view cannot be inverted: no depth map written\n");
    EXPECT_NE(access(depth_map.c_str(), F_OK), 0);
    rmdir(folder);
    params.vscale = 1;  // the eye's plane is then z = v-dist
    knot.bead_positions[1] = {1, 2, 8};
    std::string out = run("test project");
    EXPECT_NE(out.find("(bead 1: no window point)"), std::string::npos) << out;
    EXPECT_EQ(out.find("(0.000000, 0.000000, 0.000000)"), std::string::npos) << out;
    params.vscale = saved;
}

TEST_F(ViewGl, PerspectiveArgumentsKeepStoredValues) {
    std::string out = run("perspective 600");
    EXPECT_NE(out.find("`perspective' command now takes angle               in degrees, dividing angle by 10"),
              std::string::npos)
        << out;
    EXPECT_DOUBLE_EQ(params.fov, 60);
    run("persp - 2 50");
    EXPECT_DOUBLE_EQ(perspective_settings[0], 60);
    EXPECT_DOUBLE_EQ(near_plane, 2);
    EXPECT_DOUBLE_EQ(far_plane, 50);
    EXPECT_EQ(frustum_kind, 0);
    out = run("persp rotate 30");
    EXPECT_EQ(out, "viewport rotation set to 30.00 degrees\n");
    EXPECT_DOUBLE_EQ(near_plane, 2);
    viewport_rotation = 0;
    // Views GLU cannot form are refused, the camera kept.
    struct { const char* line; const char* message; } refused[] = {
        {"persp 0", "the field of view must lie between 0 and 180 degrees, not something like 0"},
        {"persp -30", "the field of view must lie between 0 and 180 degrees, not something like -30"},
        {"persp 1800", "the field of view must lie between 0 and 180 degrees, not something like 180"},
        {"persp 40 5 5", "the near and far planes must differ, not both be 5"},
    };
    for (const auto& c : refused) {
        out = run(c.line);
        EXPECT_NE(out.find(c.message), std::string::npos) << c.line << ": " << out;
        EXPECT_DOUBLE_EQ(params.fov, 60) << c.line;
        EXPECT_DOUBLE_EQ(near_plane, 2) << c.line;
        EXPECT_DOUBLE_EQ(far_plane, 50) << c.line;
    }
    // Near plane 0 changes the angle but loads no projection.
    run("persp 45 0 10");
    EXPECT_DOUBLE_EQ(params.fov, 45);
    EXPECT_DOUBLE_EQ(far_plane, 50);
}

TEST_F(ViewGl, OrthographicClippingTexts) {
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    double r = static_cast<double>(w) / h;
    params.verbose = 2;
    struct { const char* line; double x, y, z; } cases[] = {
        {"ortho", 4 * r, 4, 22}, {"ortho 5", 5 * r, 5, 22}, {"ortho 3 2", 3, 2, 22}, {"ortho 3 2 9", 3, 2, 9}};
    for (const auto& c : cases) {
        char want[300];
        std::snprintf(want, sizeof want,
                      "setting to orthographic projection\nclipping planes x = (%f, %f), y = (%f, %f), z = (%f, %f)\n",
                      -c.x, c.x, -c.y, c.y, -c.z, c.z);
        EXPECT_EQ(run(c.line), want) << c.line;
        EXPECT_EQ(projection_kind, 1);
        EXPECT_EQ(frustum_kind, 1);
        EXPECT_DOUBLE_EQ(ortho_extent[1], c.y);
    }
    // A box GL cannot form is refused: no GL error, the last box and its record kept.
    params.verbose = 1;
    struct { const char* line; const char* message; } refused[] = {
        {"ortho 0", "0"}, {"ortho 1e-310", "1e-310"}, {"ortho 3 0", "0"}, {"ortho 3 2 1e-300", "1e-300"},
        {"ortho 1e300 2", "1e+300"}};
    while (glGetError() != GL_NO_ERROR) {}
    for (const auto& c : refused) {
        EXPECT_EQ(run(c.line), std::string(" *** the orthographic box needs non-zero half-sizes, not something like ") +
                                   c.message + "\n")
            << c.line;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.line;
        EXPECT_DOUBLE_EQ(ortho_extent[0], 3) << c.line;
        EXPECT_DOUBLE_EQ(ortho_extent[2], 9) << c.line;
    }
    // A reshape keeps the orthographic projection.
    reset_ortho_persp();
    EXPECT_EQ(projection_kind, 1);
    run("persp");
    EXPECT_EQ(projection_kind, 2);
    EXPECT_DOUBLE_EQ(near_plane, 1);
    EXPECT_DOUBLE_EQ(far_plane, 28);
}

TEST_F(ViewGl, LookAtAndEyeMoveTheCamera) {
    EXPECT_EQ(run("lookat 0 0 5 0 0 0 0 0 1"), " *** up vector can't be parallel to viewing direction\n");
    run("eye from 1 0 0 distance 20");
    // The camera alone maps the eye to the origin of eye space: (20, 0, 0) -> (0, 0, 0).
    Vec3 eye = {20, 0, 0}, moved;
    transform_point(&moved, &base_view_matrix, &eye);
    EXPECT_NEAR(moved.x, 0, 1e-9);
    EXPECT_NEAR(moved.y, 0, 1e-9);
    EXPECT_NEAR(moved.z, 0, 1e-9);
    run("lookat 0 0 12 0 0 0 0 1 0");
    EXPECT_NEAR(base_view_matrix.m[14], -12, 1e-9);
    run("eye");
    EXPECT_NEAR(base_view_matrix.m[14], -8, 1e-9);
}

// ---- Pixel classes ----

struct FramePixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* centre() const { return pixel_at(rgb, w, w / 2, h / 2); }
    const unsigned char* corner() const { return pixel_at(rgb, w, 2, 2); }
};

// Draws one frame single-buffered so the read-back sees exactly what the frame drew.
FramePixels draw_frame() {
    pump();
    set_double_buffering(0);
    draw_view_window();
    FramePixels f;
    f.rgb = read_view_pixels(&f.w, &f.h);
    set_double_buffering(1);
    return f;
}

struct PixelGl : ViewGl {
    Parameters saved;
    int saved_mode = 0;
    void SetUp() override {
        ViewGl::SetUp();
        if (IsSkipped()) return;
        saved = params;
        saved_mode = knot_drawing_mode;
        params.background = 0x00102030;  // red 0x30, green 0x20, blue 0x10
        params.saturation = 1;
        params.value = 1;
    }
    void TearDown() override {
        if (!display_ready()) return;
        params = saved;
        knot_drawing_mode = saved_mode;
        build_test_knot({});
        ViewGl::TearDown();
    }
};

TEST_F(PixelGl, EmptyKnotShowsTheBackground) {
    build_test_knot({});
    FramePixels f = draw_frame();
    for (const unsigned char* p : {f.centre(), f.corner()}) {
        EXPECT_EQ(p[0], 0x30);
        EXPECT_EQ(p[1], 0x20);
        EXPECT_EQ(p[2], 0x10);
    }
}

TEST_F(PixelGl, BeadsShowTheBeadMaterial) {
    build_test_knot({{{{0, 0, 0}}, true}});
    knot_drawing_mode = 0x10;
    params.bradius = 2;
    FramePixels f = draw_frame();
    // Off the centre: the default light shines along the view axis, so the bead's specular
    // highlight sits at the centre itself.
    const unsigned char* p = pixel_at(f.rgb, f.w, f.w / 2 + f.h / 30, f.h / 2 + f.h / 30);
    // The orange bead material: red over green over blue.
    EXPECT_GT(p[0], 150);
    EXPECT_GT(p[0], p[1] + 40);
    EXPECT_GT(p[1], p[2] + 40);
    EXPECT_EQ(f.corner()[0], 0x30);
}

TEST_F(PixelGl, CylindersAndTubesShowTheirComponentHue) {
    struct { unsigned mode; double hue; int dominant; } cases[] = {{0x2, 120, 1}, {0x4, 240, 2}, {0x1, 0, 0},
                                                                   {0x1, 120, 1}};
    build_test_knot({{{{-4, 0, 0}, {4, 0, 0}}, false}});
    for (const auto& c : cases) {
        knot_drawing_mode = static_cast<int>(c.mode);
        params.scmode = 2;
        params.ccmode = 2;
        params.cradius = 1.2;
        params.sradius = 1.2;
        params.hstart = c.hue;
        FramePixels f = draw_frame();
        const unsigned char* p = f.centre();
        for (int k = 0; k < 3; k++) {
            if (k == c.dominant) continue;
            EXPECT_GT(p[c.dominant], p[k] + 40) << c.mode << " hue " << c.hue;
        }
    }
}

TEST_F(PixelGl, TheNothingMethodDropsHookedGeometry) {
    build_test_knot({{{{-4, 0, 0}, {4, 0, 0}}, false}});
    knot_drawing_mode = 0x2;
    params.cradius = 1.2;
    set_draw_method("nothing");
    FramePixels f = draw_frame();
    EXPECT_EQ(f.centre()[0], 0x30);
    EXPECT_EQ(f.centre()[1], 0x20);
    set_draw_method("normal");
    f = draw_frame();
    EXPECT_NE(f.centre()[0] * 65536 + f.centre()[1] * 256 + f.centre()[2], 0x302010);
}

TEST_F(PixelGl, DrawingOffKeepsTheOldPicture) {
    build_test_knot({});
    params.background = 0x000000FF;
    draw_frame();
    params.Drawing = 0;
    params.background = 0x0000FF00;
    FramePixels f = draw_frame();
    EXPECT_EQ(f.corner()[0], 0xFF);
    EXPECT_EQ(f.corner()[1], 0);
    params.Drawing = 1;
}

}  // namespace

namespace {

// A trefoil in each main style; the frames are kept as build artefacts (view-trefoil-*.ppm).
TEST_F(PixelGl, TrefoilInEachMainStyle) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 60; i++) {
        double t = 2 * M_PI * i / 60;
        pts.push_back({3 * (std::sin(t) + 2 * std::sin(2 * t)), 3 * (std::cos(t) - 2 * std::cos(2 * t)),
                       -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
    params.vscale = 0.35;
    params.hstart = 200;
    struct { unsigned mode; const char* name; } styles[] = {
        {0x1, "smooth"}, {0x12, "beads-cylinders"}, {0x4, "mitred"}, {0x8, "lines"}, {0x21, "tube-points"}};
    for (const auto& s : styles) {
        knot_drawing_mode = static_cast<int>(s.mode);
        FramePixels f = draw_frame();
        int lit = 0;
        for (size_t i = 0; i < f.rgb.size(); i += 3)
            lit += !(f.rgb[i] == 0x30 && f.rgb[i + 1] == 0x20 && f.rgb[i + 2] == 0x10);
        EXPECT_GT(lit, 500) << s.name;
        graphics_test::write_ppm(std::string("view-trefoil-") + s.name + ".ppm", f.w, f.h, f.rgb);
    }
}

}  // namespace

namespace {

// The screen's mesh cache shows the same picture as drawing every face afresh, follows a moved
// bead at once, and is never used while a writer's method is installed.
TEST_F(PixelGl, TubeCacheShowsWhatTheFacesShow) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 40; i++) {
        double t = 2 * M_PI * i / 40;
        pts.push_back({3 * (std::sin(t) + 2 * std::sin(2 * t)), 3 * (std::cos(t) - 2 * std::cos(2 * t)),
                       -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}, {{{-2, -2, 4}, {0, -3, 4}, {2, -2, 4}}, false}});
    knot_drawing_mode = 1;
    tube_cache_clear();
    tube_stream_clear();
    tube_cache_enabled = 0;
    FramePixels direct = draw_frame();
    tube_cache_enabled = 1;
    FramePixels frames[3];
    for (FramePixels& f : frames) f = draw_frame();  // seen, recorded, replayed
    for (const FramePixels& f : frames) {
        int differ = 0;
        for (size_t i = 0; i < f.rgb.size(); i += 3)
            differ += std::abs(f.rgb[i] - direct.rgb[i]) + std::abs(f.rgb[i + 1] - direct.rgb[i + 1]) +
                          std::abs(f.rgb[i + 2] - direct.rgb[i + 2]) > 24;
        EXPECT_LT(differ, static_cast<int>(f.rgb.size() / 3 / 500));
    }
    // A moved bead is drawn where it now is.
    knot.bead_positions[0].x += 3;
    FramePixels moved = draw_frame();
    tube_cache_enabled = 0;
    FramePixels moved_direct = draw_frame();
    tube_cache_enabled = 1;
    int differ = 0;
    for (size_t i = 0; i < moved.rgb.size(); i++) differ += moved.rgb[i] != moved_direct.rgb[i];
    EXPECT_EQ(differ, 0);
    tube_cache_clear();
    tube_stream_clear();
}

}  // namespace

namespace {

// A knot that moves every frame is streamed into buffer objects; each frame must show exactly
// what the face-by-face draw of the same beads shows, count the same faces and leave the same
// measured twists, for closed and open tubes (flat caps), several components, a twisted frame and
// a seam matched with an offset; held still, it is drawn again from those buffers.
int bytes_differing(const FramePixels& a, const FramePixels& b) {
    if (a.rgb.size() != b.rgb.size()) return -1;
    int differ = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) differ += a.rgb[i] != b.rgb[i];
    return differ;
}

TEST_F(PixelGl, StreamedMovingTubesShowWhatTheFacesShow) {
    auto trefoil = [](int n, double scale, double dz) {
        std::vector<Vec3> pts;
        for (int i = 0; i < n; i++) {
            double t = 2 * M_PI * i / n;
            pts.push_back({scale * (std::sin(t) + 2 * std::sin(2 * t)), scale * (std::cos(t) - 2 * std::cos(2 * t)),
                           -scale * std::sin(3 * t) + dz});
        }
        return pts;
    };
    struct Case {
        const char* name;
        std::vector<TestComponent> components;
        double twist;
        int nsegments;
    };
    const Case cases[] = {
        {"closed trefoil", {{trefoil(40, 3, 0), true}}, 0, 12},
        {"open arc with caps", {{{{-6, -2, 0}, {-2, 3, 1}, {2, -3, -1}, {6, 2, 0}}, false}}, 0, 12},
        {"two components", {{trefoil(30, 2, 0), true}, {{{-2, -2, 4}, {0, -3, 4}, {2, -2, 4}}, false}}, 0, 8},
        {"twisted frame", {{trefoil(24, 3, 0), true}}, 300, 7},
        {"coarse closed square", {{{{-5, -5, 0}, {5, -5, 1}, {5, 5, 0}, {-5, 5, -1}}, true}}, 0, 5},
    };
    knot_drawing_mode = 1;
    for (const Case& c : cases) {
        build_test_knot(c.components);
        params.twist = c.twist;
        params.nsegments = c.nsegments;
        tube_cache_clear();
        tube_stream_clear();
        for (int frame = 0; frame < 3; frame++) {
            // A new position every frame: the mesh cache never sees the same knot twice in a row.
            for (int i = 0; i < knot.bead_count; i++) knot.bead_positions[i].x += 0.05;
            tube_stream_enabled = 1;
            FramePixels streamed = draw_frame();
            int streamed_faces = params.par_Npoly;
            double streamed_best = params.best_twist, streamed_test = params.test_twist;
            tube_cache_enabled = 0;  // neither streamed nor recorded: face by face
            FramePixels faces = draw_frame();
            tube_cache_enabled = 1;
            EXPECT_EQ(streamed_faces, params.par_Npoly) << c.name;
            EXPECT_EQ(streamed_best, params.best_twist) << c.name;
            EXPECT_EQ(streamed_test, params.test_twist) << c.name;
            int differ = bytes_differing(streamed, faces);
            EXPECT_EQ(differ, 0) << c.name << " frame " << frame;
            if (differ && frame == 0) {
                graphics_test::write_ppm(std::string("stream-") + c.name + "-streamed.ppm", streamed.w, streamed.h, streamed.rgb);
                graphics_test::write_ppm(std::string("stream-") + c.name + "-faces.ppm", faces.w, faces.h, faces.rgb);
            }
        }
        // Held still, the tube is drawn again from the buffers it was streamed into (an open one
        // with its caps drawn afresh), without meshing: the same picture, faces and twists as the
        // face-by-face draw of the same beads.
        tube_cache_enabled = 0;
        FramePixels faces = draw_frame();
        int faces_count = params.par_Npoly;
        double faces_best = params.best_twist, faces_test = params.test_twist;
        tube_cache_enabled = 1;
        for (int again = 0; again < 2; again++) {
            long builds = tube_ring_builds, uploads = tube_stream_uploads;
            FramePixels held = draw_frame();
            EXPECT_EQ(tube_ring_builds, builds) << c.name;
            EXPECT_EQ(tube_stream_uploads, uploads) << c.name;
            EXPECT_EQ(faces_count, params.par_Npoly) << c.name;
            EXPECT_EQ(faces_best, params.best_twist) << c.name;
            EXPECT_EQ(faces_test, params.test_twist) << c.name;
            EXPECT_EQ(bytes_differing(held, faces), 0) << c.name << " held frame " << again;
        }
        // Moved again after being held: drawn where the beads now are.
        knot.bead_positions[0].y += 0.5;
        long uploads = tube_stream_uploads;
        FramePixels moved = draw_frame();
        EXPECT_GT(tube_stream_uploads, uploads) << c.name;
        tube_cache_enabled = 0;
        FramePixels moved_faces = draw_frame();
        tube_cache_enabled = 1;
        EXPECT_EQ(bytes_differing(moved, moved_faces), 0) << c.name << " moved after held";
        EXPECT_GT(bytes_differing(moved, faces), 0) << c.name;
    }
    params.twist = 0;
    tube_cache_clear();
    tube_stream_clear();
}

}  // namespace
