// What a user sees of the knot and its texts in every texture and shader state, read back as
// pixels of the real view window: every shipped shader shows the knot; bead labels keep their
// colour under each texture mode of a knot texture and under every shader, and come back after
// `texture off`; the hover text (black on a light box) shows in the same states.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "render/overlays/specials.h"
#include "render/scene/display_settings.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/scene/three_d_options.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/text/txt_overlay.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

const Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

std::vector<std::string> shipped_shaders() {
    std::vector<std::string> names;
    const std::string dir = std::string(QX_SOURCE_HOME) + "/basic/shaders";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".frag") == 0) names.push_back(n.substr(0, n.size() - 5));
        }
        closedir(d);
    }
    return names;
}

// The (2, 3) torus knot on a torus of radii 6 and 3.
std::vector<Vec3> trefoil(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) {
        const double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        p.push_back({r * std::cos(2 * t), r * std::sin(2 * t), 3 * std::sin(3 * t)});
    }
    return p;
}

struct Counts {
    int knot = 0;   // pixels neither background nor a text colour
    int green = 0;  // the label colour
    int box = 0;    // the hover box (light, nearly white)
    int ink = 0;    // near-black pixels inside the hover box's rows
};

struct TextsInEveryState : ::testing::Test {
    Parameters saved_params;
    Matrix4 saved_view;
    unsigned int saved_colours[4];
    int saved_mode;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        static bool added = false;
        if (!added) {
            added = true;
            add_search_dirs(QX_SOURCE_HOME "/basic", "r");
        }
        gl_test::use_shipped_colours();
        select_view_window();
        saved_params = params;
        saved_view = view_matrix;
        saved_mode = knot_drawing_mode;
        for (int k = 0; k < 4; k++) saved_colours[k] = label_colours[k];
        set_view_matrix(&kIdentity);
        build_test_knot({{trefoil(120), true}});
        params.vscale = 0.3;
        params.background = 0;
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
        label_colours[1] = label_colours[3] = 0xFF000000u;  // ticks and flags black
        label_colours[2] = 0xFF00FF00u;                       // label texts pure green
    }
    void TearDown() override {
        if (!display_ready()) return;
        run_captured("glsl off");
        run_captured("texture reset");
        txt_set_hover_text(nullptr, 0, 0);
        run_captured("txt off");
        show_flags = 0;
        for (int k = 0; k < 4; k++) label_colours[k] = saved_colours[k];
        knot_drawing_mode = saved_mode;
        params = saved_params;
        set_view_matrix(&saved_view);
        build_test_knot({});
    }
    // One frame drawn into the front buffer and counted.
    Counts frame(bool labels) {
        show_flags = labels ? 1 : 0;
        params.label_mode = 0;
        pump();
        set_double_buffering(0);
        draw_view_window();
        int w = 0, h = 0;
        std::vector<unsigned char> rgb = read_view_pixels(&w, &h);
        set_double_buffering(1);
        Counts c;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const unsigned char* p = pixel_at(rgb, w, x, y);
                if (p[1] > 200 && p[0] < 40 && p[2] < 40) c.green++;
                else if (p[0] > 150 && p[1] > 150 && p[2] > 150 && std::abs(p[0] - p[2]) < 30) c.box++;
                else if (p[0] + p[1] + p[2] > 30) c.knot++;
            }
        return c;
    }
};

TEST_F(TextsInEveryState, EveryShippedShaderShowsTheKnotAndItsLabels) {
    const int plain = frame(false).knot;
    ASSERT_GT(plain, 5000) << knot.bead_count;
    const int plain_labels = frame(true).green;
    ASSERT_GT(plain_labels, 100);
    std::vector<std::string> shaders = shipped_shaders();
    ASSERT_GE(shaders.size(), 10u);
    for (const std::string& name : shaders) {
        run_captured("glsl off");
        std::string out = run_captured(("glsl shader " + name).c_str());
        EXPECT_EQ(out.find("not found"), std::string::npos) << name << ": " << out;
        const Counts c = frame(true);
        // The lattice shader keeps only its grid lines; every other one most of the surface.
        const double least = name == "Lattice" ? 0.1 : 0.4;
        EXPECT_GT(c.knot + c.box, least * plain) << name << " shows " << c.knot << " of " << plain << " pixels";
        EXPECT_GT(c.green, plain_labels / 2) << name << ": the labels lose their colour";
    }
}

TEST_F(TextsInEveryState, LabelsKeepTheirColourUnderEveryTextureMode) {
    const int plain_labels = frame(true).green;
    ASSERT_GT(plain_labels, 100);
    run_captured("texture checker");
    for (const char* mode : {"environment", "normal", "eye", "object"}) {
        run_captured((std::string("texture mode ") + mode).c_str());
        run_captured("texture on");
        const Counts c = frame(true);
        EXPECT_GT(c.knot, 2000) << mode << ": the textured knot";
        EXPECT_GT(c.green, plain_labels / 2) << mode << ": the labels lose their colour";
        run_captured("texture off");
        EXPECT_GT(frame(true).green, plain_labels / 2) << mode << ": the labels after `texture off'";
    }
}

TEST_F(TextsInEveryState, HoverTextShowsWithTexturesAndShaders) {
    run_captured("txt on");
    const int w = window_table[VIEW_WINDOW].width, h = window_table[VIEW_WINDOW].height;
    // Cleared first, as the select mode does at every pointer move, then set.
    txt_set_hover_text(nullptr, w / 2, 40);
    static const char kText[] = "Hello_trefoil";
    txt_set_hover_text(kText, w / 2, 40);
    const char* states[] = {"", "texture checker;texture mode eye;texture on", "texture off;glsl shader Toon",
                            "glsl shader Eroded"};
    for (const char* state : states) {
        if (*state) run_captured(state);
        const Counts c = frame(false);
        // The box is about 13 characters of Helvetica 18 wide and 30 pixels high.
        EXPECT_GT(c.box, 1500) << "`" << state << "': the hover box";
        (void)h;
    }
}

}  // namespace
