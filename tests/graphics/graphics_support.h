// Pixel read-back and screenshots for the graphics tests, on the shared display set-up.
#pragma once
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"
#include "ui/windows/windows.h"
#include "tests/graphics/gl_display.h"

namespace graphics_test {

using gl_test::close_windows;
using gl_test::display_ready;
using gl_test::pump;

// The view window's front buffer as RGB rows, bottom row first.
inline std::vector<unsigned char> read_view_pixels(int* w, int* h) {
    select_view_window();
    glFinish();
    glReadBuffer(GL_FRONT);
    // Never past the window as the display has it: one shrunk whose reshape has not come yet
    // still has the old size in the table, and the GL driver crashes on a front read beyond it.
    *w = std::min(window_table[VIEW_WINDOW].width, glutGet(GLUT_WINDOW_WIDTH));
    *h = std::min(window_table[VIEW_WINDOW].height, glutGet(GLUT_WINDOW_HEIGHT));
    std::vector<unsigned char> rgb(static_cast<size_t>(*w) * *h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, *w, *h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// y counts from the bottom row: with w = 100, pixel (2, 3) starts at byte 906. The pointer lasts
// only while rgb is neither resized nor destroyed.
inline const unsigned char* pixel_at(const std::vector<unsigned char>& rgb, int w, int x, int y) {
    return &rgb[(static_cast<size_t>(y) * w + x) * 3];
}

inline void write_ppm(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        // PPM stores the top row first, so the bottom-first rows go out in reverse.
        for (int y = h - 1; y >= 0; y--)
            std::fwrite(&rgb[static_cast<size_t>(y) * w * 3], 1, static_cast<size_t>(w) * 3, f);
        std::fclose(f);
    }
}

// One frame of the view window: drawn single-buffered after the pending events, read back.
struct Frame {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return pixel_at(rgb, w, x, y); }
    const unsigned char* centre() const { return at(w / 2, h / 2); }
    int count(bool (*is)(const unsigned char*)) const {
        int n = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) n += is(at(x, y));
        return n;
    }
};

inline Frame draw_frame() {
    pump();
    set_double_buffering(0);
    draw_view_window();
    Frame f;
    f.rgb = read_view_pixels(&f.w, &f.h);
    set_double_buffering(1);
    return f;
}

}  // namespace graphics_test
