// The clip plane and the utility sphere under a real GL context: the plane stays fixed in knot
// coordinates while the view turns, half a ring is clipped away, and the icosphere file of
// "sphere eobj" holds 20 x 4^refine triangles on the unit sphere.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/overlays/clip_plane.h"
#include "render/scene/display_settings.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/objects/utility_sphere.h"
#include "tests/graphics/graphics_support.h"
#include "tests/scratch_folder.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/camera/camera.h"
#include "ui/camera/clip_plane_commands.h"
#include "ui/modes/modes.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

std::string run(const char* line) { return run_captured(line); }

struct ClipGl : ::testing::Test {
    Matrix4 saved_view;
    Parameters saved_params;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        select_view_window();
        saved_view = view_matrix;
        saved_params = params;
        run("clip reset");
    }
    void TearDown() override {
        if (!display_ready()) return;
        run("clip reset");
        run("clip off");
        set_view_matrix(&saved_view);
        // The scale as found, not a made-up one: the view's default scale is not 1.
        params = saved_params;
        matrices_stale = 1;
    }
};

// The modelview the frame draws the knot under.
Matrix4 scene_modelview() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(base_view_matrix.m);
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    glScaled(nonprop_scale.x * params.vscale, nonprop_scale.y * params.vscale, nonprop_scale.z * params.vscale);
    Matrix4 m;
    glGetDoublev(GL_MODELVIEW_MATRIX, m.m);
    glPopMatrix();
    return m;
}

// The eye-space plane GL holds, evaluated at the eye image of a knot point.
double gl_plane_at(const Matrix4& mv, const Vec3& p) {
    double eq[4];
    glGetClipPlane(GL_CLIP_PLANE0, eq);
    double e[3];
    for (int r = 0; r < 3; r++) e[r] = mv.m[r] * p.x + mv.m[4 + r] * p.y + mv.m[8 + r] * p.z + mv.m[12 + r];
    return eq[0] * e[0] + eq[1] * e[1] + eq[2] * e[2] + eq[3];
}

// Lit pixels of an RGB image left and right of its middle column.
void count_lit_halves(const std::vector<unsigned char>& rgb, int w, int h, int* left, int* right) {
    *left = *right = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = pixel_at(rgb, w, x, y);
            if (p[0] + p[1] + p[2] > 30) (x < w / 2 ? *left : *right) += 1;
        }
}

// The pixels of a binary PPM file (a comment line allowed after the magic).
std::vector<unsigned char> read_ppm(const std::string& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic, size;
    std::getline(in, magic);
    std::getline(in, size);
    if (!size.empty() && size[0] == '#') std::getline(in, size);
    std::string depth;
    std::getline(in, depth);
    *w = *h = 0;
    if (magic != "P6" || std::sscanf(size.c_str(), "%d %d", w, h) != 2 || depth != "255") return {};
    std::vector<unsigned char> rgb(static_cast<size_t>(*w) * *h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return in ? rgb : std::vector<unsigned char>();
}

TEST_F(ClipGl, PlaneStaysFixedInKnotCoordinatesWhileTheViewTurns) {
    run("clip normal 1 2 2");
    run("clip point 0.5 0 0");
    EXPECT_NEAR(clip_normal.x, 1.0 / 3, 1e-12);
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {2, -1, 3}, {-4, 2, 1}};
    for (double degrees : {0.0, 35.0, 120.0}) {
        Matrix4 r;
        Vec3 axis = {0.3, 1, -0.2};
        axis_rotation_matrix4(&r, &axis, degrees);
        set_view_matrix(&r);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(base_view_matrix.m);
        apply_clip_plane();
        Matrix4 mv = scene_modelview();
        for (const Vec3& p : points) {
            // (n . p - n . point), the plane's signed distance in knot coordinates.
            double expect = (p.x + 2 * p.y + 2 * p.z) / 3 - 0.5 / 3;
            EXPECT_NEAR(gl_plane_at(mv, p), expect, 1e-5) << degrees;  // GL keeps floats
        }
    }
}

// Where the view has no point under the pointer (a scale of 0 squashes it flat) the plane's
// handle is not under the pointer and a move drag leaves the plane's point; a handle with no
// window point cannot be pressed.
TEST_F(ClipGl, ASingularViewNeitherHoversPressesNorMovesThePlane) {
    run("clip point 0.5 0 0");
    run("clip on");
    ASSERT_NE(view_callbacks.passive, nullptr);
    const int h = window_table[VIEW_WINDOW].height;
    auto over_handle = [&] {
        params.vscale = 1;
        Vec3 s;
        ASSERT_TRUE(world_to_screen(&s, &clip_point));
        view_callbacks.passive(static_cast<int>(std::lround(s.x)), h - static_cast<int>(std::lround(s.y)));
        ASSERT_EQ(clip_hover, 1);
    };
    over_handle();
    params.vscale = 0;
    view_callbacks.passive(10, 10);
    EXPECT_EQ(clip_hover, 0) << "no world point under the pointer";

    // A point in the eye's plane has no window point: a handle moved there cannot be pressed.
    over_handle();
    run("clip point 1 2 8");
    view_callbacks.mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 10, 10);
    EXPECT_EQ(clip_drag, 0) << "the handle has no window point to press";
    view_callbacks.mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 10, 10);
    run("clip point 0.5 0 0");

    over_handle();
    view_callbacks.mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 10, 10);
    ASSERT_EQ(clip_drag, 2);
    params.vscale = 0;
    view_callbacks.motion(40, 30);
    EXPECT_EQ(clip_point.x, 0.5);
    EXPECT_EQ(clip_point.y, 0);
    EXPECT_EQ(clip_point.z, 0);
    view_callbacks.mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 40, 30);
    params.vscale = 1;
}

TEST_F(ClipGl, CommandFormsAndPrintout) {
    run("clip flip");
    EXPECT_DOUBLE_EQ(clip_normal.z, -1);
    run("clip flip");
    EXPECT_DOUBLE_EQ(clip_normal.z, 1);
    run("clip normal 0 0 0");
    double eq[4];
    clip_plane_equation(eq);
    for (double v : eq) EXPECT_EQ(v, 0);
    run("clip reset");
    run("clip point 1 2 3");
    EXPECT_EQ(run("clipplane"), "clipplane point 1.000000 2.000000 3.000000\nclipplane normal  0.000000 0.000000 1.000000\n");
    EXPECT_NE(run("clip bogus").find("unknown option `bogus'"), std::string::npos);
    run("clip random");
    EXPECT_NEAR(std::sqrt(dot_product(&clip_normal, &clip_normal)), 1, 1e-9);
    run("clip on");
    EXPECT_EQ(clip_enabled, 1);
    run("clip toggle");
    EXPECT_EQ(clip_enabled, 0);
    run("clip t");
    EXPECT_EQ(clip_enabled, 1);
    // The frame of the plane: third column the normal, the first two unit and perpendicular to it.
    run("clip normal 0 3 4");
    const double* m = clip_frame.m;
    EXPECT_NEAR(m[8], 0, 1e-12);
    EXPECT_NEAR(m[9], 0.6, 1e-12);
    EXPECT_NEAR(m[10], 0.8, 1e-12);
    for (int c = 0; c < 2; c++) {
        EXPECT_NEAR(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2], 1, 1e-12);
        EXPECT_NEAR(m[4 * c] * m[8] + m[4 * c + 1] * m[9] + m[4 * c + 2] * m[10], 0, 1e-12);
    }
}

// A ring in the screen plane; the plane x = 0 with normal +x keeps the right half only.
TEST_F(ClipGl, HalfARingIsClippedAway) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 60; i++) {
        double t = 2 * M_PI * i / 60;
        pts.push_back({5 * std::cos(t), 5 * std::sin(t), 0});
    }
    build_test_knot({{pts, true}});
    int saved_mode = knot_drawing_mode;
    knot_drawing_mode = 0x12;
    Matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    set_view_matrix(&identity);
    params.background = 0;
    auto lit_halves = [](int* left, int* right) {
        pump();
        set_double_buffering(0);
        draw_view_window();
        int w = 0, h = 0;
        std::vector<unsigned char> rgb = read_view_pixels(&w, &h);
        set_double_buffering(1);
        count_lit_halves(rgb, w, h, left, right);
    };
    int left = 0, right = 0;
    lit_halves(&left, &right);
    EXPECT_GT(left, 200);
    EXPECT_GT(right, 200);
    run("clip normal 1 0 0");
    run("clip on");
    lit_halves(&left, &right);
    EXPECT_LT(left, 20);
    EXPECT_GT(right, 200);
    run("clip flip");
    lit_halves(&left, &right);
    EXPECT_GT(left, 200);
    EXPECT_LT(right, 20);
    knot_drawing_mode = saved_mode;
}

// A view turned by a command (no mouse handler re-applies the plane): the frame reloads the plane
// under its own view, so the half of the ring at knot x < 0 stays cut, now on the screen's right.
TEST_F(ClipGl, PlaneFollowsTheKnotAfterACommandTurnsTheView) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 60; i++) pts.push_back({5 * std::cos(2 * M_PI * i / 60), 5 * std::sin(2 * M_PI * i / 60), 0});
    build_test_knot({{pts, true}});
    int saved_mode = knot_drawing_mode;
    knot_drawing_mode = 0x12;
    Matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    set_view_matrix(&identity);
    params.background = 0;
    run("clip normal 1 0 0");
    run("clip on");
    run("viewmatrix -1 0 0 0 1 0");  // half a turn about the screen's y axis
    pump();
    set_double_buffering(0);
    draw_view_window();
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = read_view_pixels(&w, &h);
    set_double_buffering(1);
    int left = 0, right = 0;
    count_lit_halves(rgb, w, h, &left, &right);
    EXPECT_GT(left, 200);
    EXPECT_LT(right, 20);
    knot_drawing_mode = saved_mode;
}

// A tile of imtile and a file of imgout are cut by the plane as the view is: the ring's half at
// knot x < 0 is gone from all three, and comes back in the tile once the plane is off.
TEST_F(ClipGl, ATileAndAnImageFileAreClippedAsTheViewIs) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 60; i++) pts.push_back({5 * std::cos(2 * M_PI * i / 60), 5 * std::sin(2 * M_PI * i / 60), 0});
    build_test_knot({{pts, true}});
    int saved_mode = knot_drawing_mode;
    knot_drawing_mode = 0x12;
    Matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    set_view_matrix(&identity);
    params.background = 0;
    ScratchFolder folder("clip-tile");
    ASSERT_FALSE(folder.path().empty());
    const std::string tile = folder / "tile.ppm", image = folder / "image.ppm";
    run("clip normal 1 0 0");
    run("clip on");
    pump();
    set_double_buffering(0);
    draw_view_window();
    int w = 0, h = 0, left = 0, right = 0;
    std::vector<unsigned char> rgb = read_view_pixels(&w, &h);
    set_double_buffering(1);
    count_lit_halves(rgb, w, h, &left, &right);
    EXPECT_LT(left, 20) << "view";
    EXPECT_GT(right, 200) << "view";
    for (const std::string& line : {"imtile " + tile + " 1 1", "imgout " + image}) {
        run(line.c_str());
        const std::string& path = line[1] == 'm' && line[2] == 't' ? tile : image;
        rgb = read_ppm(path, &w, &h);
        ASSERT_FALSE(rgb.empty()) << line;
        count_lit_halves(rgb, w, h, &left, &right);
        EXPECT_LT(left, 20) << line;
        EXPECT_GT(right, 200) << line;
    }
    run("clip off");
    run(("imtile " + tile + " 1 1").c_str());
    rgb = read_ppm(tile, &w, &h);
    count_lit_halves(rgb, w, h, &left, &right);
    EXPECT_GT(left, 200) << "tile without the plane";
    EXPECT_GT(right, 200) << "tile without the plane";
    knot_drawing_mode = saved_mode;
}

struct SphereGl : ::testing::Test {
    std::string saved_dir;
    ScratchFolder folder{"sphere"};
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        select_view_window();
        char buf[4096];
        saved_dir = getcwd(buf, sizeof buf) ? buf : ".";
        ASSERT_FALSE(folder.path().empty());
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
    }
    void TearDown() override {
        if (!display_ready()) return;
        secure_mode = 0;
        run("sphere reset");
        if (chdir(saved_dir.c_str()) != 0) ADD_FAILURE();
    }
};

TEST_F(SphereGl, EobjWritesTheIcosphereOnTheUnitSphere) {
    for (int refine : {0, 1, 2}) {
        std::remove("__icos-tmp.txt");
        EXPECT_EQ(run("sphere eobj"), "will write vertices\n");
        char line[64];
        std::snprintf(line, sizeof line, "sphere icos %d", refine);
        run(line);
        while (glGetError() != GL_NO_ERROR) {
        }
        std::string out;
        {
            CaptureOutput capture;
            draw_unit_icos_sphere();
            out = capture.take();
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(out, "vertices written to file `__icos-tmp.txt'\n");
        EXPECT_EQ(write_icos_vertices, 0);
        std::ifstream in("__icos-tmp.txt");
        std::string text;
        int lines = 0;
        while (std::getline(in, text)) {
            lines++;
            double v[9];
            ASSERT_EQ(std::sscanf(text.c_str(), "%lf %lf %lf|%lf %lf %lf|%lf %lf %lf", &v[0], &v[1], &v[2], &v[3],
                                  &v[4], &v[5], &v[6], &v[7], &v[8]),
                      9)
                << text;
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(std::sqrt(v[3 * k] * v[3 * k] + v[3 * k + 1] * v[3 * k + 1] + v[3 * k + 2] * v[3 * k + 2]),
                            1, 1e-5);
        }
        EXPECT_EQ(lines, 20 << (2 * refine));
    }
}

TEST_F(SphereGl, EobjIsRefusedInSecureMode) {
    std::remove("__icos-tmp.txt");
    run("sphere eobj");
    run("sphere icos 1");
    secure_mode = 1;
    std::string out;
    {
        CaptureOutput capture;
        draw_unit_icos_sphere();
        out = capture.take();
    }
    secure_mode = 0;
    EXPECT_NE(out.find("secure mode"), std::string::npos) << out;
    EXPECT_EQ(access("__icos-tmp.txt", F_OK), -1);
    EXPECT_EQ(write_icos_vertices, 0);
}

}  // namespace
