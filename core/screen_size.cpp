// Owns the screen-size overrides and the hook through which the window layer tells the real size.
#include "core/screen_size.h"

static int width_override = 0, height_override = 0;
static void (*screen_size_reader)(int* width, int* height) = nullptr;

void set_screen_size_reader(void (*read)(int* width, int* height)) { screen_size_reader = read; }

static void read_screen_size(int* width, int* height) {
    *width = *height = 0;
    if (screen_size_reader) screen_size_reader(width, height);
}

int screen_width(int n) {
    if (n != 0) {
        width_override = n;
        return 0;
    }
    if (width_override) return width_override;
    int w, h;
    read_screen_size(&w, &h);
    return w;
}

int screen_height(int n) {
    if (n != 0) {
        height_override = n;
        return 0;
    }
    if (height_override) return height_override;
    int w, h;
    read_screen_size(&w, &h);
    return h;
}
