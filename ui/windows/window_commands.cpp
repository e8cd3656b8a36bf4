// Owns the window commands (cursor, winfo, enable/disable, wintest, wlayout, scissor, screen, push/pop,
// pixaspect, resize, vport, font, wincom, window, clear, fullscreen), the screen table and the
// window-size stack. Every command that moves another window makes the view window current again.
#include "ui/windows/window_commands.h"

#include <algorithm>
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/screens.h"
#include "core/runtime.h"
#include "core/screen_size.h"
#include "core/vec.h"
#include "render/colour/colour.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/pages/edit_page.h"
#include "ui/panel/panel_objects.h"
#include "ui/windows/window_stacking.h"
#include "ui/windows/windows.h"

// Text commands inspect and rearrange the program's windows, and each handler at the end reads its
// arguments and passes them to a worker further up. The workers act through GLUT and GL, which
// apply to whichever window is current, so a worker first makes the wanted slot's window current.
// Several commands are built from others: some layouts and the bare push or pop send text back
// through execute_command_line and so re-enter handlers here. Between calls the file keeps the
// screen table, a stack of view sizes and the tile mapping of vport.
std::map<int, ScreenInfo> screen_table;
int screen_count = 0;

// Width and height pairs saved by "window push" and restored last in, first out by "window pop".
// It holds sizes only, no positions, and has nothing to do with the push and pop commands, which
// change the stacking order.
static std::deque<std::pair<int, int>> window_size_stack;
// The tile mapping stays in force from one vport call to the next until map or reset changes it.
// The last tile count is what a typed count of 0 falls back on.
static int viewport_multiplier = 1, viewport_offset = 0, viewport_last_tiles = 4;
// Set after the first showing, so the pause that goes with the hint happens once per run.
static int fullscreen_hint_shown = 0;

// The largest side a window may ask for: the X protocol's limit on a window's size.
constexpr long long kLargestWindowSide = 32767;

// The cell sizes serve the console: "wincom font" copies them along with the font, while the font
// command takes the font pointer alone.
struct CommandFont {
    const char* name;
    void* font;
    double char_width, char_height, line_spacing;
};

// The index is the font number a user types, so the order is part of the commands' meaning. Both
// users check for 0 to 6 before indexing; a longer table needs those bounds changed too.
static const CommandFont command_font_table[7] = {
    {"Times Roman 10", GLUT_BITMAP_TIMES_ROMAN_10, 8, 13, 18},
    {"Times Roman 24", GLUT_BITMAP_TIMES_ROMAN_24, 8, 13, 18},
    {"Helvetica 10", GLUT_BITMAP_HELVETICA_10, 8, 13, 18},
    {"Helvetica 12", GLUT_BITMAP_HELVETICA_12, 8, 13, 18},
    {"Helvetica 18", GLUT_BITMAP_HELVETICA_18, 9, 13, 33},
    {"Fixed Width 8x13", GLUT_BITMAP_8_BY_13, 8, 13, 18},
    {"Fixed Width 9x15", GLUT_BITMAP_9_BY_15, 9, 15, 21},
};

// The range test comes before the table is indexed, so a slot number straight from a command, or
// -1, may be passed in.
static bool slot_open(int slot) { return slot >= 0 && slot < kWindowSlots && window_table[slot].open; }

// The slot must be open: a closed one has no GLUT window to make current. Each caller tests that
// first.
static void make_current(int slot) { glutSetWindow(window_table[slot].id); }

// ---- screens ---------------------------------------------------------------------------------

void getScreenInfo() {
    // The table is rebuilt on each call, so screen numbers follow the present list of displays and
    // may mean another screen after a change.
    screen_table.clear();
    screen_count = 0;
    std::vector<DisplayRect> rects;
    // When the platform gives no list, GLUT's own screen size stands in as a single screen at the
    // origin. That query needs GLUT running, so without graphics the table can stay empty.
    if (!list_display_rects(&rects) && graphics_enabled)
        rects.push_back({0, 0, glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)});
    for (const DisplayRect& r : rects) {
        ScreenInfo s{r.x, r.y, r.width, r.height, 0, 0};
        // The divisor reduces the size to its aspect ratio: 1920 x 1080 has the divisor 120, which
        // gives 16:9.
        int g = gcd(r.width, r.height);
        if (g < 0) g = -g;
        // Two zero sides have a divisor of 0; the ratio then stays 0:0 instead of being divided by
        // zero.
        if (g > 0) {
            s.aspect_width = r.width / g;
            s.aspect_height = r.height / g;
        }
        // Keys run from 0 without gaps, which is what lets "screen last" use screen_count - 1.
        screen_table[screen_count++] = s;
    }
}

// Moves the windows so the view window sits 4 pixels right of screen n's left edge, keeping the
// offsets between the windows and their heights on the screen.
static void moveToScreen(int n) {
    // A lookup with find leaves the table alone for an unknown number; indexing with brackets
    // would insert an empty screen.
    auto it = screen_table.find(n);
    if (it == screen_table.end()) {
        report_format("!no screen %d found!", n);
        return;
    }
    const ScreenInfo& s = it->second;
    print_format("moving to screen %d (%d x %d at %d, %d)\n", n, s.width, s.height, s.x, s.y);
    if (!graphics_enabled) return;
    // The view's old place is read once, before any window moves, so every offset is measured from
    // the same point. With the view at x 100, the panel at 950 and a screen starting at 1920, the
    // view goes to 1924 and the panel to 2774.
    const int view_x = window_table[VIEW_WINDOW].x;
    const int order[3] = {VIEW_WINDOW, PANEL_WINDOW, COMMAND_WINDOW};
    for (int slot : order) {
        if (!slot_open(slot)) continue;
        const WindowRecord& w = window_table[slot];
        const int x = slot == VIEW_WINDOW ? s.x + 4 : s.x + 4 + w.x - view_x;
        make_current(slot);
        glutPositionWindow(x, w.y);
        glutPostRedisplay();
    }
    select_view_window();
}

// ---- listings and switches -------------------------------------------------------------------

static void print_window_info(const char* word1, const char* word2, int count) {
    if (!graphics_enabled) return;
    // The bare form for scripts: one line per open window, without labels. It prints what the
    // table already holds, since the geometry is refreshed only further down.
    if (std::strcmp(word1, "-s") == 0) {
        for (int i = 0; i < kWindowSlots; i++) {
            const WindowRecord& w = window_table[i];
            if (!w.open) continue;
            print_format("%s %d %d %d %d %d %.2f %.2f %.2f %.2f\n", w.name, w.id, w.width, w.height, w.x, w.y,
                         w.extent_min_x, w.extent_min_y, w.extent_max_x, w.extent_max_y);
        }
        return;
    }
    // A title option never falls through to the layout save, which would write "-arena.qxs".
    if (std::strcmp(word1, "-arena") == 0 || std::strcmp(word1, "-command") == 0) {
        // The title must be a single word here, or the count is not 2 and nothing is set. The
        // letter after the dash is enough to tell the two options apart.
        if (count == 2) setWindowTitle(word1[1] == 'a' ? "arena" : "command", word2);
        return;
    }
    // Brings the table up to date before the listing below reads it.
    record_window_geometry();
    const int sw = screen_width(0), sh = screen_height(0);
    if (std::strcmp(word1, "screen") == 0) {
        // With a file name the size goes to the file and is printed as well; if the file cannot be
        // opened, neither happens.
        if (count == 2) {
            FILE* f = nullptr;
            if (!open_file_on_search_path(word2, "w", &f) || !f) return;
            std::fprintf(f, "%d %d\n", sw, sh);
            std::fclose(f);
        }
        print_format("%d %d\n", sw, sh);
        return;
    }
    print_format("Screen size = (%d, %d).\n", sw, sh);
    for (int i = 0; i < kWindowSlots; i++) {
        const WindowRecord& w = window_table[i];
        if (!w.open) continue;
        print_format("%s:  ID = %d, size = (%d, %d), orig = (%d, %d), min = (%.2f, %.2f), max = (%.2f, %.2f).\n",
                     w.name, w.id, w.width, w.height, w.x, w.y, w.extent_min_x, w.extent_min_y, w.extent_max_x,
                     w.extent_max_y);
    }
    // Any word not taken above is the name of a layout to save, after the listing has been
    // printed. The copy is cut to fit kWordSize.
    if (count >= 1) {
        char name[kWordSize];
        std::snprintf(name, sizeof name, "%s", word1);
        save_window_layout(0, name, count);
    }
}

static void enable_disable(int on, const char* word, int slot, int count) {
    if (!graphics_enabled) return;
    // The slot is a number typed by the user, so it has to pass this test before it indexes the
    // table below.
    if (slot < 0 || slot >= kWindowSlots) {
        report_message("!Bad value for parameter.");
        return;
    }
    if (!window_table[slot].open) {
        report_message("!Window not opened.");
        return;
    }
    if (count < 1) {
        report_message("!Needs an argument.");
        return;
    }
    if (slot != VIEW_WINDOW) {
        report_message("!only supported for View Window");
        return;
    }
    static const struct {
        const char* word;
        GLenum cap;
    } switches[] = {{"dithering", GL_DITHER}, {"normalize", GL_NORMALIZE}, {"blending", GL_BLEND},
                    {"lighting", GL_LIGHTING}};
    // The first entry that accepts the word is switched and ends the search; the message at the
    // bottom is reached only when none does.
    for (const auto& s : switches) {
        if (!match_abbrev(word, s.word)) continue;
        // glEnable and glDisable change the current context, so the view window has to be selected
        // before either is called.
        select_view_window();
        if (on) {
            glEnable(s.cap);
            // GL starts with every light off, so lighting alone would leave surfaces with ambient
            // light at most. Light 0 is not switched off again when lighting is disabled.
            if (s.cap == GL_LIGHTING) glEnable(GL_LIGHT0);
        } else {
            glDisable(s.cap);
        }
        glutPostRedisplay();
        return;
    }
    report_formatted_string("Unknown option `%s'", word);
}

// Asks each open window to take the place and size GLUT reports for it at that moment, so a
// correct round trip leaves the windows where they were.
static void wintest() {
    if (!graphics_enabled) return;
    for (int i = kWindowSlots - 1; i >= 0; i--) {
        if (!window_table[i].open) continue;
        make_current(i);
        const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
        const int x = glutGet(GLUT_WINDOW_X), y = glutGet(GLUT_WINDOW_Y);
        print_format("Resizing window %d (%s) to (%d, %d) at (%d, %d).\n", i, window_table[i].name, w, h, x, y);
        glutPositionWindow(x, y);
        glutReshapeWindow(w, h);
    }
    select_view_window();
}

// ---- layouts ---------------------------------------------------------------------------------

struct PlacedWindow {
    // The place is in screen pixels from the top left, as GLUT counts it, and slot is an index
    // into window_table.
    int slot, x, y, width, height;
};

// Taking the array by reference fixes its length at three at compile time. A window that is not
// open is passed over and the others are still placed.
static void place_windows(const PlacedWindow (&placed)[3]) {
    for (const PlacedWindow& p : placed) {
        if (!slot_open(p.slot)) continue;
        make_current(p.slot);
        glutPositionWindow(p.x, p.y);
        glutReshapeWindow(p.width, p.height);
        glutPostRedisplay();
    }
    select_view_window();
}

static void window_layout(const char* word) {
    if (!graphics_enabled) return;
    // The branches are tried in order, so an abbreviation that fits two layouts picks the earlier
    // one.
    if (match_abbrev(word, "right")) {
        // The fixed layouts are plain pixel values that end within 1280 across and are not scaled
        // to the screen. Here the view covers 4 to 983, the column beside it runs from 990 to
        // 1280, and both end at 1002 down.
        place_windows({{COMMAND_WINDOW, 990, 614, 290, 388}, {PANEL_WINDOW, 990, 23, 290, 566},
                       {VIEW_WINDOW, 4, 23, 979, 979}});
    } else if (match_abbrev(word, "standard")) {
        place_windows({{COMMAND_WINDOW, 4, 877, 1271, 126}, {PANEL_WINDOW, 843, 23, 428, 825},
                       {VIEW_WINDOW, 4, 23, 826, 826}});
    } else if (match_abbrev(word, "left")) {
        place_windows({{COMMAND_WINDOW, 4, 614, 290, 388}, {PANEL_WINDOW, 4, 23, 290, 566},
                       {VIEW_WINDOW, 298, 23, 979, 979}});
    } else if (match_abbrev(word, "fullscreen")) {
        // The pause leaves time to read the hint before the view covers the console.
        if (!fullscreen_hint_shown) {
            fullscreen_hint_shown = 1;
            print_text("\n\n\n **** Press the `End' key to return from fullscreen mode. ****\n\n");
            nap_seconds(1.02);
        }
        // The bare pop restacks the windows first, so that fullscreen starts from a known order.
        execute_command_line("pop");
        execute_command_line("fullscreen");
    } else if (match_abbrev(word, "compact")) {
        // The numbers are width, height, x and y. The view spans 6 to 406 and the panel 407 to
        // 617, which is also where the command window below them ends, so changing one size means
        // changing its neighbours.
        execute_command_line("resize command 611 165 6 499");
        execute_command_line("resize cpanel 210 400 407 76");
        execute_command_line("resize view 400 400 6 76");
    } else if (match_abbrev(word, "sstereo")) {
        read_home_script("sstereo_winfo.qxs");
    } else if (match_abbrev(word, "multiscreen")) {
        report_message("!Not implemented yet.");
    } else {
        report_message("!Unknown option, choose from: standard right left fullscreen compact");
    }
    record_window_geometry();
    select_view_window();
}

// ---- the view's scissor and viewport ---------------------------------------------------------

// Past any screen a pixel count only changes how far off the window a rectangle lies; kept to
// 2^24 the sums and differences of sizes and places cannot overflow.
constexpr int kFar = 1 << 24;

static void set_scissor(int x, int y, int w, int h, int count) {
    if (!view_window_live()) return;
    select_view_window();
    // The argument count chooses the form: none or one turns clipping off, two give margins, three
    // give x, y and a width, and four give the whole rectangle.
    if (count <= 1) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    const int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    x = std::clamp(x, -kFar, kFar);
    y = std::clamp(y, -kFar, kFar);
    w = std::clamp(w, -kFar, kFar);
    h = std::clamp(h, -kFar, kFar);
    // With two values x and y are margins on both sides: 10 and 20 in an 800 x 600 window leave
    // 780 x 560. With three, only the height comes from its margin.
    if (count == 2) {
        w = W - 2 * x;
        h = H - 2 * y;
    } else if (count == 3) {
        h = H - 2 * y;
    }
    // A size of 0 means as far as the window's edge: x 100 in a window 800 wide gives a width of
    // 700.
    if (w == 0) w = W - x;
    if (h == 0) h = H - y;
    // GL refuses a negative size and leaves the old rectangle: an empty one is what was asked.
    glScissor(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
}

// Finds the tile of an n by n grid that belongs to picture number N; n must be at least 1. With
// multiplier 1, offset 0, n 4 and an 800 x 600 window, N = 6 is row 1, column 2: x 400, y 150,
// size 200 x 150.
void viewport_tile(int N, int n, int multiplier, int offset, int W, int H, int* x, int* y, int* w, int* h) {
    // The product is formed in 64 bits because the multiplier and N are both typed numbers and
    // could overflow an int.
    long long k = static_cast<long long>(multiplier) * N + offset;
    // The remainder of a negative number is negative in C++ and would give a tile off the grid, so
    // the sign is dropped: -5 uses the same tile as 5.
    if (k < 0) k = -k;
    // Numbers past the last tile start again at the first: with n 4, N = 16 is tile 0.
    k %= static_cast<long long>(n) * n;
    // Rows count upwards, as GL's y does. Starts are multiplied before dividing so the remainder
    // is spread out: a width of 802 in 4 columns starts them at 0, 200, 401 and 601, each 200
    // wide.
    const int row = static_cast<int>(k / n), column = static_cast<int>(k % n);
    *w = W / n;
    *h = H / n;
    *x = static_cast<int>(static_cast<long long>(column) * W / n);
    *y = static_cast<int>(static_cast<long long>(row) * H / n);
}

static void set_viewport(int redisplay, const char* word, int i1, int i2, int i3, int i4, int count) {
    if (!view_window_live()) return;
    matrices_stale = 1;
    select_view_window();
    const int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    int x = 0, y = 0, w = W, h = H;
    const bool tile = match_abbrev(word, "tile"), stile = match_abbrev(word, "stile");
    // Nothing else is needed for a reset, because the rectangle already holds the whole window
    // from its initial values.
    if (match_abbrev(word, "reset")) {
        viewport_multiplier = 1;
        viewport_offset = 0;
    } else if (match_abbrev(word, "map")) {
        // The word itself takes up the first integer, so the mapping's numbers are the second and
        // third. Only later tile calls use them; the viewport does not move now.
        viewport_multiplier = i2;
        viewport_offset = i3;
        print_format("Viewport mapping set to %d N + %d.\n", viewport_multiplier, viewport_offset);
        return;
    } else if (tile || stile) {
        // Without a count the grid is 4 by 4. A typed 0 repeats the last count used: after "vport
        // tile 2 3", "vport tile 5 0" is again 3 by 3.
        int n = count < 3 ? 4 : i3;
        if (n == 0) n = viewport_last_tiles;
        if (n < 1) {
            report_message("!Bad value for number of tiles.");
            return;
        }
        viewport_last_tiles = n;
        viewport_tile(i2, n, viewport_multiplier, viewport_offset, W, H, &x, &y, &w, &h);
        // A viewport does not limit glClear, which would wipe the neighbouring tiles; the scissor
        // confines it to this one.
        if (stile) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, w, h);
        }
    } else {
        // The plain form takes the size first and then the place, the reverse of the scissor
        // command.
        if (count != 4) {
            report_message("!Needs more parameters.");
            return;
        }
        w = std::clamp(i1, -kFar, kFar);
        h = std::clamp(i2, -kFar, kFar);
        x = std::clamp(i3, -kFar, kFar);
        y = std::clamp(i4, -kFar, kFar);
    }
    // A size of zero or less reaches to the window's edge: x 100 in a window 800 wide gives 700.
    if (w <= 0) w = W - x;
    if (h <= 0) h = H - y;
    // When the start lies beyond the edge the result is still negative, as x 900 of 800 gives
    // -100. GL refuses a negative size, so it becomes 0.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    glViewport(x, y, w, h);
    // The record is kept equal to what GL was just given, for code that reads the viewport's size
    // from the table.
    window_table[VIEW_WINDOW].viewport_width = w;
    window_table[VIEW_WINDOW].viewport_height = h;
    if (redisplay) glutPostRedisplay();
    if (params.Debug) print_format("Setting view window viewport to size (%d, %d) at (%d, %d).\n", w, h, x, y);
}

// ---- resize ----------------------------------------------------------------------------------

// Ratio first (A:B H): W = a H / b, H growing until a H is a multiple of b. Ratio second (W A:B):
// H = b W / a, W growing until b W is a multiple of a. a:b is A:B in lowest terms.
int aspect_resize_size(bool ratio_first, int A, int B, int given, int* W, int* H, int* a, int* b) {
    // Returns 0 with the size, 1 for values out of range, or 2 for a ratio whose terms are too
    // large. Only after 2 are a and b certain to be set while W and H are not, and the caller's
    // message uses them.
    if (A < 1 || B < 1 || given < 20) return 1;
    const int g = gcd(A, B);
    *a = A / g;
    *b = B / g;
    // The limit applies to the reduced ratio, so 1920:1080 passes as 16:9. It also keeps the
    // search below short, since a fitting size turns up within 20 steps.
    if (*a > 20 || *b > 20) return 2;
    // The given side may be any int, and up to 20 times that does not fit in 32 bits.
    long long width, height;
    if (ratio_first) {
        // For 16:9 and 1000 the height rises to 1008, the next multiple of 9, and the width
        // becomes 1792.
        height = given;
        width = *a * height / *b;
        while (width * *b != *a * height) width = *a * ++height / *b;
    } else {
        // For 1000 and 16:9 the width rises to 1008, the next multiple of 16, and the height
        // becomes 567.
        width = given;
        height = *b * width / *a;
        while (height * *a != *b * width) height = *b * ++width / *a;
    }
    // Sizes no window can have are as absurd as a zero one.
    if (width > kLargestWindowSide || height > kLargestWindowSide) return 1;
    *W = static_cast<int>(width);
    *H = static_cast<int>(height);
    return 0;
}

// Both numbers start at 0, so text such as "16:" leaves a zero term that aspect_resize_size turns
// down. That is why resize_command can ignore the result.
static bool read_ratio(const char* word, int* A, int* B) {
    *A = *B = 0;
    return std::sscanf(word, "%d:%d", A, B) == 2;
}

static void resize_command(char argv[][kWordSize], int* ints, int argc) {
    if (!graphics_enabled) return;
    const char* w1 = argument_word(argv, 1, argc);
    const char* w2 = argument_word(argv, 2, argc);
    // A colon in either of the first two words marks the aspect form; anything else names a
    // window.
    if (std::strchr(w1, ':') || std::strchr(w2, ':')) {
        const bool ratio_first = std::strchr(w1, ':') != nullptr;
        int A = 0, B = 0, given = 0;
        if (ratio_first) {
            read_ratio(w1, &A, &B);
            // A height may follow the ratio. Without one the view's present height is the starting
            // point, so "resize 16:9" keeps it or raises it slightly.
            if (argc == 2) {
                given = ints[1];
            } else {
                select_view_window();
                given = glutGet(GLUT_WINDOW_HEIGHT);
            }
        } else {
            read_ratio(w2, &A, &B);
            given = ints[0];
        }
        int W = 0, H = 0, a = 0, b = 0;
        switch (aspect_resize_size(ratio_first, A, B, given, &W, &H, &a, &b)) {
            case 1: report_message("!one or more absurd values given"); return;
            case 2: report_format("!uncomfortable with an aspect ratio of %d:%d", a, b); return;
            default: break;
        }
        if (params.verbose) {
            const int g = gcd(W, H);
            print_format("resize view window to %dx%d (%d:%d aspect ratio)\n", W, H, W / g, H / g);
        }
        resize_window(0, "", W, H, 0, 0, 2);
        return;
    }
    // The window's name takes up the first integer, so the four values begin at ints[1]; those not
    // typed arrive as 0.
    resize_named_window(w1, ints[1], ints[2], ints[3], ints[4], argc);
}

// ---- fonts -----------------------------------------------------------------------------------

static void set_text_font(int number, double scale, int count) {
    if (!graphics_enabled) return;
    // Choosing the font already in use changes the scale at most and spares the panel a new
    // layout.
    if (number == text_font_number) {
        if (count >= 2) text_scale = scale;
        return;
    }
    // Cleared before the choice, so that leaving number 21 for a bitmap font also leaves stroke
    // text.
    stroke_text_mode = 0;
    if (number >= 0 && number <= 6) {
        text_font = command_font_table[number].font;
    } else if (number == 21) {
        stroke_text_mode = 1;
        text_scale = 16.0;
    }
    text_font_number = number;
    mark_panel_buttons_for_relayout();
    // This comes after the default of 16 set for number 21, so a scale that was typed wins.
    if (count >= 2) text_scale = scale;
}

// Each bit of sections prints one line: 1 title, 2 font, 4 text colour, 8 background, 16 cursor,
// and 31 all five. A new line needs a new bit and a new value for "all".
void windowCommandUsage(int sections) {
    static const char* const lines[5] = {
        "  wincom title|name arena|control|command|all TITLE\n", "  wincom font 4|5|6   (default is 6)\n",
        "  wincom colour|color FONT_COLOUR\n", "  wincom bgcolour|bgcolor BACKGROUND_COLOUR\n",
        "  wincom ccolour|ccolor CURSOR_COLOUR\n"};
    print_text("Usage:\n");
    for (int i = 0; i < 5; i++)
        if (sections & (1 << i)) print_text(lines[i]);
}

// The target is written only when the text parses, so a misspelt colour leaves the old one in
// place.
static void set_console_colour(const char* spec, unsigned int* target) {
    char word[kWordSize];
    std::snprintf(word, sizeof word, "%s", spec);
    PackedColour packed = 0;
    if (parse_colour_spec(word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &packed))
        *target = packed;
}

// The numbers sit one place lower than the words: ints[1] and doubles[1] belong to argv[2]. Both
// arrays must hold three values whatever argc is, as they are read without a count check in
// places.
static void window_command(char argv[][kWordSize], int* ints, double* doubles, int argc) {
    if (!graphics_enabled) return;
    if (argc < 1) {
        windowCommandUsage(31);
        return;
    }
    const char* w1 = argv[1];
    auto is = [w1](const char* a, const char* b) { return std::strcmp(w1, a) == 0 || std::strcmp(w1, b) == 0; };
    if (std::strcmp(w1, "font") == 0) {
        if (argc != 2) {
            windowCommandUsage(2);
            return;
        }
        const int k = ints[1];
        if (k < 0 || k > 6) {
            print_text("Usage: wincom font WHICH\n");
            print_text("where WHICH is from 0 to 6\n");
            return;
        }
        const CommandFont& f = command_font_table[k];
        console_font = f.font;
        console_char_width = f.char_width;
        console_char_height = f.char_height;
        console_line_spacing = f.line_spacing;
        print_format("%s %.0fx%.0f %.0f\n", f.name, f.char_width, f.char_height, f.line_spacing);
    } else if (ints[0] == 2 && argc == 3) {
        console_char_width = 2.0;
        console_char_height = doubles[1];
        console_line_spacing = doubles[2];
    } else if (is("colour", "color")) {
        if (argc == 2) set_console_colour(argv[2], &console_text_colour);
        else windowCommandUsage(4);
    } else if (is("bgcolour", "bgcolor")) {
        if (argc == 2) set_console_colour(argv[2], &console_background_colour);
        else windowCommandUsage(8);
    } else if (is("ccolour", "ccolor")) {
        if (argc == 2) set_console_colour(argv[2], &console_cursor_colour);
        else windowCommandUsage(16);
    } else if (is("name", "title")) {
        // The title starts at argv[3], so fewer than three arguments would read past the words
        // given.
        if (argc <= 2) {
            windowCommandUsage(1);
            return;
        }
        std::string title = argv[3];
        // The remaining words are joined with single spaces, so "wincom title arena My knot" sets
        // "My knot" without quotes.
        for (int i = 4; i <= argc; i++) title += std::string(" ") + argv[i];
        // The usage offers "control" for the control panel, whose registry name is "cpanel".
        const char* name = std::strcmp(argv[2], "control") == 0 ? "cpanel" : argv[2];
        setWindowTitle(name, title.c_str());
    } else if (std::strcmp(w1, "cursor") == 0) {
        // A missing value arrives as 0, so "wincom cursor" alone hides the block.
        cursor_block_shown = ints[1] != 0;
    } else if (std::strcmp(w1, "size") == 0) {
        // nothing to do: the console's size follows its window
    } else {
        print_format("unknown option `%s'\n", w1);
        windowCommandUsage(31);
    }
}

// ---- the window-size stack -------------------------------------------------------------------

static void window_stack_command(const char* word, int argc) {
    if (!view_window_live() || argc != 1) return;
    // The size queries and the reshape below act on the current window, so this has to come first.
    select_view_window();
    if (std::strcmp(word, "push") == 0) {
        window_size_stack.emplace_back(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    } else if (std::strcmp(word, "pop") == 0) {
        if (window_size_stack.empty()) {
            report_message("nothing to pop");
            return;
        }
        // The saved size is used before its entry is removed, since back() refers to the entry
        // itself.
        glutReshapeWindow(window_size_stack.back().first, window_size_stack.back().second);
        window_size_stack.pop_back();
    } else {
        report_formatted_string("unknown option `%s'", word);
    }
}

static void push_pop_windows(const char* command_word, int slot, int argc) {
    if (!graphics_enabled) return;
    // Each of these lines comes back here with one argument, so the recursion is one level deep.
    // Slot 0 is last and so ends up on top.
    if (argc < 1) {
        execute_command_line("pop 1");
        execute_command_line("pop 2");
        execute_command_line("pop 0");
        return;
    }
    if (!slot_open(slot)) return;
    make_current(slot);
    // One handler serves both names, and the command's own word decides the direction: pop raises
    // the window, push lowers it.
    restack_current_window(std::strcmp(command_word, "pop") == 0);
    select_view_window();
}

// ---- the screen command ----------------------------------------------------------------------

static void screen_command(char argv[][kWordSize], int* ints, unsigned char* types, int argc) {
    // Every form starts from a fresh table, so a number typed now refers to the displays present
    // now.
    getScreenInfo();
    const char* w1 = argument_word(argv, 1, argc);
    if (std::strcmp(w1, "-n") == 0) {
        print_format("%d\n", screen_count);
        return;
    }
    record_window_geometry();
    if (argc == 0) {
        for (const auto& [n, s] : screen_table)
            print_format("%d: %d x %d (%d:%d, %.2f) at %d, %d\n", n, s.width, s.height, s.aspect_width,
                         s.aspect_height, s.height ? static_cast<double>(s.width) / s.height : 0.0, s.x, s.y);
        return;
    }
    if (std::strcmp(w1, "s") == 0) {
        for (const auto& [n, s] : screen_table) print_format("%dx%d:%d,%d|", s.width, s.height, s.x, s.y);
        // A further argument leaves out the line end, so that more output can follow on the same
        // line.
        if (argc == 1) print_text("\n");
        return;
    }
    // The type is checked because a word such as "last" also has an integer slot, which must not
    // be taken for a screen number.
    if (argc == 1 && types[0] == ARG_INT) {
        moveToScreen(ints[0]);
    } else if (std::strcmp(w1, "last") == 0) {
        // With no screens this asks for number -1, which moveToScreen reports as not found.
        moveToScreen(screen_count - 1);
    } else if (std::strcmp(w1, "main") == 0) {
        auto it = screen_table.find(0);
        // Prints the reduced ratio, not the size in pixels: a 1920 x 1080 screen gives 16x9.
        if (it != screen_table.end()) print_format("%dx%d\n", it->second.aspect_width, it->second.aspect_height);
    }
}

// ---- handlers --------------------------------------------------------------------------------

static int cursor(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (graphics_enabled) set_cursor_mode(argc >= 1 ? ints[0] : 0, argc);
    return 1;
}

static int winfo(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    print_window_info(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argc);
    return 1;
}

static int enable(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // The window slot is the second argument and is 0 when left out.
    enable_disable(1, argument_word(argv, 1, argc), argc >= 2 ? ints[1] : 0, argc);
    return 1;
}

static int disable(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    enable_disable(0, argument_word(argv, 1, argc), argc >= 2 ? ints[1] : 0, argc);
    return 1;
}

static int wintest_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    wintest();
    return 1;
}

static int windowLayout(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    window_layout(argument_word(argv, 1, argc));
    return 1;
}

static int scissor(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // Values beyond the argument count are replaced by 0 and never read from the array.
    auto value = [&](int k) { return argc >= k ? ints[k - 1] : 0; };
    set_scissor(value(1), value(2), value(3), value(4), argc);
    return 1;
}

static int screen(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    screen_command(argv, ints, types, argc);
    return 1;
}

static int push_pop(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    push_pop_windows(argv[0], argc >= 1 ? ints[0] : -1, argc);
    return 1;
}

static int pixaspect(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    set_pixel_aspect(argc, argc >= 1 ? doubles[0] : 0.0, argc >= 2 ? doubles[1] : 0.0);
    return 1;
}

static int resize(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // resize_command reads up to ints[4] without looking at the count, so the missing values are
    // filled with zeros here.
    int values[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < 5 && k < argc; k++) values[k] = ints[k];
    resize_command(argv, values, argc);
    return 1;
}

static int vport(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    auto value = [&](int k) { return argc >= k ? ints[k - 1] : 0; };
    set_viewport(1, argument_word(argv, 1, argc), value(1), value(2), value(3), value(4), argc);
    return 1;
}

static int font(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    set_text_font(argc >= 1 ? ints[0] : 0, argc >= 2 ? doubles[1] : 0.0, argc);
    return 1;
}

static int windowCommand(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    int values[3] = {0, 0, 0};
    double reals[3] = {0, 0, 0};
    for (int k = 0; k < 3 && k < argc; k++) {
        values[k] = ints[k];
        reals[k] = doubles[k];
    }
    window_command(argv, values, reals, argc);
    return 1;
}

static int window(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    window_stack_command(argument_word(argv, 1, argc), argc);
    return 1;
}

static int clear(char[][kWordSize], int*, double*, unsigned char*, int) {
    if (graphics_enabled) execute_command_line("#102 echo");
    return 1;
}

static int fullscreen(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    fullScreen(argument_word(argv, 1, argc));
    return 1;
}

// Names joined by a comma share one handler, so a handler that must tell them apart, such as
// push_pop, looks at argv[0].
void DISPATCH_window() {
    register_command("cursor", cursor);
    register_command("winfo", winfo);
    register_command("enable", enable);
    register_command("disable", disable);
    register_command("wintest", wintest_command);
    register_command("wlayout,wlay", windowLayout);
    register_command("scissor", scissor);
    register_command("screen,screens", screen);
    register_command("push,pop", push_pop);
    register_command("pixaspect", pixaspect);
    register_command("resize", resize);
    register_command("vport", vport);
    register_command("font", font);
    register_command("wincom", windowCommand);
    register_command("window", window);
    register_command("clear", clear);
    register_command("fullscreen,full", fullscreen);
}
