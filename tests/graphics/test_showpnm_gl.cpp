// showpnm in a real GL context (Xvfb in CI): P6, P5 and P4 rows drawn into the front buffer with
// the image's top-left corner at (−w/2, h/2) of the window centred on the origin, read back.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/command.h"
#include "render/scene/frame.h"
#include "render/stereo/stereo.h"
#include "scenery/blocks.h"
#include "tests/graphics/graphics_support.h"
#include "tests/scratch_folder.h"

namespace {

using namespace graphics_test;

std::string write_file(const char* tag, const std::string& bytes) {
    std::string path = scratch_base() + "/qx_showpnm_" + tag + "_" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

struct Drawn {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    // The colour of image pixel (x, y), y counted from the top row of the file.
    std::string at(int image_w, int image_h, int x, int y) const {
        const int px = w / 2 - image_w / 2 + x, py = h / 2 + image_h / 2 - y;
        const unsigned char* p = pixel_at(rgb, w, px, py);
        return std::string(reinterpret_cast<const char*>(p), 3);
    }
};

Drawn show(const std::string& path) {
    pump();
    execute_command_line(("showpnm " + path).c_str());
    Drawn d;
    d.rgb = read_view_pixels(&d.w, &d.h);
    return d;
}

TEST(ShowPnm, RowsLandTopDownFromTheCentre) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    const std::string p6 = write_file("p6", std::string("P6\n2 2\n255\n") +
                                                std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12));
    Drawn d = show(p6);
    EXPECT_EQ(d.at(2, 2, 0, 0), std::string("\xff\x00\x00", 3));
    EXPECT_EQ(d.at(2, 2, 1, 0), std::string("\x00\xff\x00", 3));
    EXPECT_EQ(d.at(2, 2, 0, 1), std::string("\x00\x00\xff", 3));
    EXPECT_EQ(d.at(2, 2, 1, 1), std::string("\xff\xff\x00", 3));
    std::remove(p6.c_str());

    const std::string p5 = write_file("p5", std::string("P5\n2 2\n255\n") + "\x10\x20\x30\x40");
    d = show(p5);
    EXPECT_EQ(d.at(2, 2, 1, 0), "\x20\x20\x20");
    EXPECT_EQ(d.at(2, 2, 0, 1), "\x30\x30\x30");
    std::remove(p5.c_str());
}

TEST(ShowPnm, BitmapSetBitsAreBlack) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // 10 pixels wide: the second byte of each row begins at the ninth pixel.
    const std::string p4 = write_file("p4", std::string("P4\n10 2\n") + std::string("\xa0\x40\x00\x80", 4));
    pump();
    // White with alpha 0 still writes its colour without blending; set bits are black.
    execute_command_line(("showpnm " + p4).c_str());
    int w, h;
    std::vector<unsigned char> rgb = read_view_pixels(&w, &h);
    auto at = [&](int x, int y) { return pixel_at(rgb, w, w / 2 - 5 + x, h / 2 + 1 - y)[0]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 0), 255);
    EXPECT_EQ(at(2, 0), 0);
    EXPECT_EQ(at(9, 0), 0);
    EXPECT_EQ(at(8, 0), 255);
    EXPECT_EQ(at(0, 1), 255);
    EXPECT_EQ(at(8, 1), 0);
    std::remove(p4.c_str());
}

// imgout after showpnm writes the picture the view shows: a 6 x 4 patch of a colour the scene
// never draws is found whole in the PPM file, not lost to a redraw of the scene.
TEST(ShowPnm, ImgoutCapturesTheShownPicture) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    std::string pixels;
    for (int k = 0; k < 24; k++) pixels += std::string("\x11\xc9\x63", 3);
    const std::string p6 = write_file("shown", "P6\n6 4\n255\n" + pixels);
    pump();
    execute_command_line(("showpnm " + p6).c_str());
    const std::string out = scratch_base() + "/qx_showpnm_out_" + std::to_string(getpid()) + ".ppm";
    execute_command_line(("imgout " + out).c_str());
    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int w = 0, h = 0, maxval = 0;
    ASSERT_EQ(std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval), 3);
    std::fgetc(f);
    std::vector<unsigned char> image(static_cast<size_t>(w) * h * 3);
    ASSERT_EQ(std::fread(image.data(), 1, image.size(), f), image.size());
    std::fclose(f);
    int found = 0;
    for (size_t k = 0; k + 2 < image.size(); k += 3) found += image[k] == 0x11 && image[k + 1] == 0xc9 && image[k + 2] == 0x63;
    EXPECT_EQ(found, 24);
    std::remove(p6.c_str());
    std::remove(out.c_str());
}

// Whatever part of the window the last frame or a command left the drawing to (one eye's half of
// a side-by-side frame, a viewport, a scissor box, one eye's colour mask), the picture is centred
// on the whole window in its own colours, and that state is as it was afterwards.
TEST(ShowPnm, CoversTheWholeWindowAndLeavesThePartStateAlone) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // 2 x 2: red, green / blue, yellow; and two rows wider than any window, blue on their left half
    // and green on their right..
    const std::string small = write_file(
        "whole", std::string("P6\n2 2\n255\n") + std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12));
    std::string wide_row;
    for (int x = 0; x < 4000; x++) wide_row += x < 2000 ? std::string("\x00\x00\xff", 3) : std::string("\x00\xff\x00", 3);
    const std::string wide = write_file("wide", "P6\n4000 2\n255\n" + wide_row + wide_row);
    select_view_window();
    const int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    struct Case {
        const char* name;
        void (*set)();
        void (*undo)();
    } cases[] = {
        {"side-by-side frame",
         [] {
             split_window = 1;
             set_eye_geometry(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
             set_double_buffering(0);
             draw_view_window();
             set_double_buffering(1);
         },
         [] {
             split_window = 0;
             const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
             view_window_reshape(w, h);
             set_eye_geometry(w, h);
             if (stereo_eye_hooks.restore_camera) stereo_eye_hooks.restore_camera();
         }},
        {"vport", [] { execute_command_line("vport 200 150 10 20"); }, [] { execute_command_line("vport reset"); }},
        {"scissor", [] { execute_command_line("scissor 0 0 10 10"); }, [] { execute_command_line("scissor"); }},
        {"eye mask", [] { glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE); },
         [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pump();
        select_view_window();
        c.set();
        GLint viewport[4], after[4];
        GLboolean mask[4], mask_after[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        execute_command_line(("showpnm " + wide).c_str());
        execute_command_line(("showpnm " + small).c_str());
        glGetIntegerv(GL_VIEWPORT, after);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask_after);
        for (int k = 0; k < 4; k++) EXPECT_EQ(after[k], viewport[k]) << "viewport " << k;
        for (int k = 0; k < 4; k++) EXPECT_EQ(mask_after[k], mask[k]) << "colour mask " << k;
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissor);
        c.undo();
        glFinish();
        glReadBuffer(GL_FRONT);
        std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        auto at = [&](int x, int y) { return std::string(reinterpret_cast<const char*>(pixel_at(rgb, W, x, y)), 3); };
        EXPECT_EQ(at(W / 2 - 1, H / 2 + 1), std::string("\xff\x00\x00", 3));
        EXPECT_EQ(at(W / 2, H / 2 + 1), std::string("\x00\xff\x00", 3));
        EXPECT_EQ(at(W / 2 - 1, H / 2), std::string("\x00\x00\xff", 3));
        EXPECT_EQ(at(W / 2, H / 2), std::string("\xff\xff\x00", 3));
        // The wide rows, drawn first, start far left of the window and still cover it edge to edge.
        EXPECT_EQ(at(0, H / 2 + 1), std::string("\x00\x00\xff", 3));
        EXPECT_EQ(at(W - 1, H / 2), std::string("\x00\xff\x00", 3));
    }
    std::remove(small.c_str());
    std::remove(wide.c_str());
}

TEST(Blocks, CommandBuildsTheListUnderGraphics) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    execute_command_line("block init");
    execute_command_line("block create a at 1 2 3 size 2 4 6");
    execute_command_line("block create a");
    ASSERT_EQ(block_count(), 2);
    execute_command_line("block move a by 1 0 0");
    execute_command_line("block move a by 1 0 0");
    EXPECT_EQ(block_list_head->position.x, 3.0) << "named operations act on the first";
    EXPECT_EQ(block_list_head->next->position.x, 0.0);
    execute_command_line("block create b at 1 2");
    EXPECT_EQ(block_count(), 2) << "a wrong form adds nothing";
    execute_command_line("block delete a");
    EXPECT_EQ(block_count(), 1);
    pump();
    execute_command_line("block init");
    EXPECT_EQ(block_count(), 0);
    EXPECT_EQ(blocks_shown, 0);
}

}  // namespace
