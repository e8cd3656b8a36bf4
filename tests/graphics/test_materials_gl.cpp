// Materials and GL render modes under a display (Xvfb in CI): what the material commands store and
// show, the GL state the blend, depth and culling commands leave, the silhouette outline, and the
// default look of a relaxed torus knot kept as a build artefact (tubes-relaxed-trefoil.ppm).
// Without a display every test is skipped.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/command.h"
#include "tests/unit/output_capture.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/scene/draw_hooks.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/colour/materials.h"
#include "render/scene/render_modes.h"
#include "render/tubes/smooth_tubes.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

std::string run(const char* line) { return run_captured(line); }

using graphics_test::Frame;
using graphics_test::draw_frame;

// Commands under test write to global parameters, the material table and the GL context, so the
// fixture sets a known start and undoes all three afterwards. The exact listings below depend on
// the default materials being in place.
struct MaterialGl : ::testing::Test {
    Parameters saved;
    int saved_mode = 0;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        select_view_window();
        saved = params;
        saved_mode = knot_drawing_mode;
        set_draw_method("normal");
        params.background = 0x00102030;
        gl_test::use_shipped_colours();
        for (int i = 0; i < kMaterialSlots; i++) material_table[i] = default_material_table[i];
        initialize_surfaces();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped. Without this return, params would be
        // overwritten by a `saved' that was never filled.
        if (!display_ready()) return;
        params = saved;
        knot_drawing_mode = saved_mode;
        for (int i = 0; i < kMaterialSlots; i++) material_table[i] = default_material_table[i];
        initialize_surfaces();
        // Blending, depth test and culling live in the GL context, so restoring params doesn't
        // undo them; they are set back by their own calls.
        set_blending_functions("off", "", 1);
        set_depth_test(1);
        set_backface_culling(0);
        set_silhouette(0);
        set_zfunction("", 0);
        build_test_knot({});
    }
};

const char* const kBeadDefaults =
    "SPECULAR  1.00 1.00 1.00\nDIFFUSE   0.90 0.50 0.00\nAMBIENT   0.30 0.30 0.00\nSHININESS 30.00\n"
    "EMISSION  0.40 0.20 0.00\nALPHA     1.00\n";

TEST_F(MaterialGl, MaterialCommandsAndTheirListing) {
    EXPECT_EQ(run("smat b"), kBeadDefaults);
    // Without a component letter the colour goes to diffuse, and a fifth of it to ambient: green
    // 1.00 gives 0.20. Specular and emission keep their values.
    run("material b green");
    EXPECT_EQ(run("smat b"),
              "SPECULAR  1.00 1.00 1.00\nDIFFUSE   0.00 1.00 0.00\nAMBIENT   0.00 0.20 0.00\nSHININESS 30.00\n"
              "EMISSION  0.40 0.20 0.00\nALPHA     1.00\n");
    // The letter e limits the change to emission, so diffuse and ambient must still show the green
    // set before.
    run("material b rgb:1/0/0 e");
    std::string listing = run("smat b");
    EXPECT_NE(listing.find("DIFFUSE   0.00 1.00 0.00\nAMBIENT   0.00 0.20 0.00\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("EMISSION  1.00 0.00 0.00\n"), std::string::npos) << listing;
    // A colour that does not parse changes nothing.
    run("material b nosuchcolour");
    EXPECT_FLOAT_EQ(material_table[1].diffuse[1], 1.0f);
    // Channels are clamped to 0..1: 2 becomes 1.00, -1 becomes 0.00, and 0.5 stays.
    run("matrgb s 2 -1 0.5");
    EXPECT_NE(run("smat").find("DIFFUSE   1.00 0.00 0.50\n"), std::string::npos);
    // With only a hue given, saturation and value count as full, so 240 degrees is pure blue (0,
    // 0, 1).
    run("mathsv c 240");
    EXPECT_FLOAT_EQ(material_table[7].diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(material_table[7].diffuse[0], 0.0f);
    // Hue 0 at full saturation and value 0.5 is (0.5, 0, 0), and the trailing s sends it to
    // specular instead of diffuse.
    run("mathsv c 0 1 0.5 s");
    EXPECT_FLOAT_EQ(material_table[7].specular[0], 0.5f);
    struct {
        const char* line;
        const char* message;
    } messages[] = {
        {"material", "Usage: material WHICH COLOUR [MATCOMP]\n       where WHICH is one of: s b c a S C 4 q\n"
                     "       and the optional MATCOMP is one of: d s a e\nExamples:\n       material b green\n"
                     "       material c rgb:1.0/0.4/0.7\n"},
        {"material z green", " *** unknown material `z', choose from s b c a S C 4 q\n"},
        {"material b green x", "unknown material component `x', choose from: d e s a\n"},
        {"matrgb b", " *** Incorrect number of arguments.\n"},
        {"mathsv b", " *** incorrect number of arguments\n"},
        {"lmcolour 1", " *** Not implemented yet.\n"},
    };
    // Messages are compared to the letter: matrgb answers with a capital `Incorrect', mathsv with
    // a small one.
    for (const auto& m : messages) EXPECT_EQ(run(m.line), m.message) << m.line;
}

TEST_F(MaterialGl, AlphaTurnsBlendingOnEvenWhenRefused) {
    // The refused value comes first so that the blending check can't be satisfied by the valid
    // alpha given further down.
    EXPECT_EQ(run("alpha b 1.5"), " *** bad value (1.500000) for alpha\n");
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FLOAT_EQ(material_table[1].alpha, 1.0f);
    run("alpha b 0.25");
    EXPECT_FLOAT_EQ(material_table[1].alpha, 0.25f);
    EXPECT_NE(run("smat b").find("ALPHA     0.25\n"), std::string::npos);
}

TEST_F(MaterialGl, TubesShowTheirMaterialAndItsChanges) {
    // A straight open tube along the x axis passes through the middle of the view, so the centre
    // pixel lies on it.
    build_test_knot({{{{-4, 0, 0}, {4, 0, 0}}, false}});
    knot_drawing_mode = 1;
    params.sradius = 1.2;
    params.scmode = 1;  // material 0 as it stands
    struct {
        const char* line;
        int dominant;
    } cases[] = {{"matrgb s 1 0 0", 0}, {"material s green", 1}, {"mathsv s 240", 2}};
    for (const auto& c : cases) {
        run(c.line);
        Frame f = draw_frame();
        const unsigned char* p = f.centre();
        for (int k = 0; k < 3; k++) {
            if (k != c.dominant) {
                // Lighting adds specular, ambient and emission to the diffuse colour, so the test
                // asks for a clear lead of the expected channel and not for exact values.
                EXPECT_GT(p[c.dominant], p[k] + 60) << c.line;
            }
        }
    }
}

TEST_F(MaterialGl, BlendDepthAndCullingCommandsLeaveTheirGlState) {
    // The factors are read back from GL itself, so the checks cover what drawing will use and not
    // merely what the command stored.
    auto blend_factors_now = [] {
        GLint s = 0, d = 0;
        glGetIntegerv(GL_BLEND_SRC, &s);
        glGetIntegerv(GL_BLEND_DST, &d);
        return std::make_pair(s, d);
    };
    // The first word is the source factor and the second the destination. `sc' is refused as a
    // source but accepted as a destination two commands later, where it gives GL_ZERO,
    // GL_SRC_COLOR.
    EXPECT_EQ(run("blend sc zero"), " *** illegal blending function\n");
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(run("blend zero sc"), "");
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(blend_factors_now(), std::make_pair(GL_ZERO, GL_SRC_COLOR));
    EXPECT_EQ(run("blend zero"), " *** needs two parameters\n");
    EXPECT_EQ(run("blend zero what"), " *** unknown blending functions\n");
    run("blend off");
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Switching off also puts the usual transparency pair back, so `zero sc' doesn't linger for
    // the next time blending is enabled.
    EXPECT_EQ(blend_factors_now(), std::make_pair(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    run("blend sa msa");
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    params.verbose = 2;
    // A successful change is reported at verbosity 2. The numbers are the GL constants, and GL_ONE
    // has the value 1.
    EXPECT_EQ(run("blend one one"), "blending functions set to 1, 1\n");
    EXPECT_EQ(run("blend one one"), "");  // the pair in force: nothing to do
    params.verbose = 1;

    auto depth_function = [] {
        GLint f = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &f);
        return f;
    };
    EXPECT_EQ(run("zfunc geq"), "");
    EXPECT_EQ(depth_function(), GL_GEQUAL);
    // Without an argument the command returns to GL_LESS, GL's own default.
    EXPECT_EQ(run("zfunc"), "");
    EXPECT_EQ(depth_function(), GL_LESS);
    EXPECT_EQ(run("zfunction sideways"), " *** unknown option `sideways'\n");
    EXPECT_EQ(depth_function(), GL_LESS);
    run("zbuffer 0");
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    run("zbuff 1");
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    run("backface 1");
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    run("backface");
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    set_shademodel("flat", 1);
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    set_shademodel("gouraud", 1);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
}

// Black pixels appear only with the silhouette: the back faces drawn again as thick black lines.
TEST_F(MaterialGl, SilhouetteOutlinesTheTube) {
    build_test_knot({{{{-4, 0, 0}, {4, 0, 0}}, false}});
    knot_drawing_mode = 1;
    params.sradius = 1.2;
    auto black_pixels = [](const Frame& f) {
        int n = 0;
        // A pixel counts when all three channels are below 8. The background's darkest channel is
        // 0x10, or 16, so the background never counts as black.
        for (size_t i = 0; i < f.rgb.size(); i += 3) n += f.rgb[i] < 8 && f.rgb[i + 1] < 8 && f.rgb[i + 2] < 8;
        return n;
    };
    EXPECT_EQ(black_pixels(draw_frame()), 0);
    set_silhouette(1);
    EXPECT_GT(black_pixels(draw_frame()), 100);
    // A writer's method in force gets every face once: the extra pass is left out.
    static int quads;
    DrawHooks counting = default_draw_hooks;
    counting.end_quads = [] {
        // The hook counts the batch and then ends it, since a batch begun in GL must still be
        // closed for the frame to be drawn.
        quads++;
        OpenGL_end();
    };
    draw_hooks = counting;
    quads = 0;
    draw_view_window();
    int screen = quads;
    EXPECT_GT(screen, 0);
    writer_method_active = 1;
    quads = 0;
    draw_view_window();
    // With the silhouette on, the screen ends its quad batches twice, once for the faces and once
    // for the outline. If the screen count is 40, the writer's must be 20.
    EXPECT_EQ(quads * 2, screen);
    // TearDown doesn't reset this flag, so left at 1 it would suppress the outline pass in later
    // tests.
    writer_method_active = 0;
    set_draw_method("normal");
    set_silhouette(0);
}

// The look a user sees at start: a relaxed (2, 3) torus knot as smooth hue-coloured tubes with
// closed seams. The frame is kept in the build folder.
TEST_F(MaterialGl, DefaultLookOfARelaxedTorusKnot) {
    // The defaults replace what SetUp chose, so the background must be set again after this call;
    // the pixel loop below relies on its exact value.
    set_default_parameters();
    params.background = 0x00102030;
    knot_drawing_mode = 1;
    build_test_knot({});  // room for the beads, as the start-up reserves it
    run("torus 2 3");
    ASSERT_GT(knot.bead_count, 10);
    for (int i = 0; i < 200; i++) relax_knot_one_step();
    // The twist is fixed after the relaxation because the steps move the beads. The last check
    // wants the remaining best_twist below 0.05.
    run("twfix");
    Frame f = draw_frame();
    graphics_test::write_ppm("tubes-relaxed-trefoil.ppm", f.w, f.h, f.rgb);
    int lit = 0, saturated = 0;
    for (size_t i = 0; i < f.rgb.size(); i += 3) {
        const unsigned char* p = &f.rgb[i];
        // The background 0x00102030 keeps red in its low byte, so it reads back as red 0x30, green
        // 0x20, blue 0x10. Pixels equal to it are left out of both counts.
        if (p[0] == 0x30 && p[1] == 0x20 && p[2] == 0x10) continue;
        lit++;
        int hi = std::max(p[0], std::max(p[1], p[2])), lo = std::min(p[0], std::min(p[1], p[2]));
        // The spread between the strongest and weakest channel measures colourfulness: (200, 120,
        // 90) has 110 and counts, (120, 125, 140) has 20 and doesn't.
        saturated += hi - lo > 60;
    }
    // At least a fiftieth of the frame must be covered, so an empty or nearly empty picture fails:
    // in a view of 800 by 800 that is more than 12800 pixels.
    EXPECT_GT(lit, f.w * f.h / 50);
    EXPECT_GT(saturated, lit / 3);  // hue-coloured, not the grey-blue of the bare material
    EXPECT_LT(params.best_twist, 0.05);
}

}  // namespace
