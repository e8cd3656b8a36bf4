// Owns the window registry and the opening, reshaping and geometry of the program's GLUT windows.
// Every operation returns at once without graphics (freeglut aborts when called without a display)
// and leaves the view window current.
#include "ui/windows/windows.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

#include "core/files.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/screen_size.h"
#include "core/vec.h"
#include "render/scene/frame.h"
#include "render/stereo/accumulation.h"
#include "render/stereo/stereo.h"

// Builds the window layout from the screen size, opens the view first and the command window after
// it, and wires their GLUT callbacks. window_table is the shared state: opening a window fills its
// slot, the reshape callbacks refresh the slot's size and place, and a close clears it. The
// command words for size, title, cursor and full screen look a slot up by name, select that
// window, act on it through GLUT and select the view again. open_view_window has to run before
// open_command_window, which uses the screen size, the root window and the offsets that it leaves
// behind.
static void root_window_reshape(int width, int height);
static void gloot_monitor_window_reshape(int width, int height);

// Indexed by slot, not by GLUT window id. A slot's id is usable only while it differs from
// no_window_id, and init_window_table has to run first to put that marker in place.
WindowRecord window_table[kWindowSlots];

int root_window_mode = 0;
int tile_mode = 0, tiles_across = 0, tiles_down = 0, tile_index = -1;
int panel_wanted = 1, command_window_wanted = 1;
int control_panel_exists = 0;
int hidden_cursor = 0;
ScreenPixels screen_pixels = {0, 0, 0, 0};
// The side from which the panel and command offsets are computed, which is not always the side the
// view is opened with. A 1440x900 screen gives 899 * 827 / 1024 = 726 here, while the view opens
// at 800.
static int view_window_size = 0;
// Set by open_view_window in separate-window mode as view_window_size + 108, for example 822 + 108
// = 930 on a 1280x1024 screen. It stays 0 in root-window mode.
int panel_offset = 0;
static int command_offset = 0;
// The starting value matches no case in set_cursor_mode, so reapplying the mode before one was
// chosen leaves the pointer's shape alone unless hidden_cursor is set.
static int cursor_mode = 100;
static int saved_cursor_shape = GLUT_CURSOR_INHERIT;
int drag_cursor = GLUT_CURSOR_LEFT_RIGHT;
double view_aspect = 1.0;
double pixel_aspect_x = 1.0, pixel_aspect_y = 1.0;
// May be null, so callers test it. It receives a size but no slot, and resize_window calls it for
// whichever window changed size.
void (*resize_hook)(int width, int height) = nullptr;
// GLUT is handed these pointers by value when a window opens. They must be filled in before that,
// and a later change here does not reach a window that is already open.
WindowKeys window_keys = {};
Subscribers<> view_reshaped;
Subscribers<int> window_closed;
static int fullscreen_on = 0;
static int fullscreen_report = 0;
static int fullscreen_saved[4] = {800, 800, 20, 20}; // width, height, x, y

// Several words may share one slot. The value for "all" is a marker rather than an index, so it
// must be tested for before window_table is indexed with a result.
static const std::map<std::string, int> window_name_table = {
    {"view", 0}, {"arena", 0}, {"cpanel", 1}, {"panel", 1}, {"command", 2}, {"monitor", 2}, {"all", window_slot_all},
};

// Size of the root window, kept by open_view_window and root_window_reshape. The places of all
// three subwindows are derived from it, so it has to be current before
// compute_panel_subwindow_geometry is called.
static int root_width = 0, root_height = 0;

void init_window_table() {
    for (int i = 0; i < kWindowSlots; i++) {
        WindowRecord& w = window_table[i];
        // Clearing by bytes also sets open to 0, and is valid only while WindowRecord stays plain
        // data. A member with a constructor, such as a std::string, would be corrupted.
        std::memset(&w, 0, sizeof w);
        w.id = no_window_id;
        // A placeholder name; the functions that open the view and the command window replace it
        // with the word that windowIDfromTitle accepts, which lets a saved layout line name its
        // window.
        std::snprintf(w.name, sizeof w.name, "Window #%d", i);
    }
}

void glut_screen_size(int* width, int* height) {
    *width = *height = 0;
    // GLUT_INIT_STATE is the one query freeglut answers before glutInit; asking for the screen
    // size that early would end the program. Callers see 0 x 0 in that case.
    if (!graphics_enabled || !glutGet(GLUT_INIT_STATE)) return;
    *width = glutGet(GLUT_SCREEN_WIDTH);
    *height = glutGet(GLUT_SCREEN_HEIGHT);
}

bool view_window_live() { return graphics_enabled && window_table[VIEW_WINDOW].open; }

void select_view_window() {
    if (view_window_live()) glutSetWindow(window_table[VIEW_WINDOW].id);
}

// Does nothing for a slot without a window, so the previously current window stays current.
// Callers that go on to move or resize must check open first, or they would act on the wrong
// window.
static void select_slot(int slot) {
    if (window_table[slot].id != no_window_id) glutSetWindow(window_table[slot].id);
}

// The view square in root-window mode: where y = x meets y = -r x + r W with r = 827 / 429.
int root_view_side(int w) { return round_to_int(w * 827.0 / 1256.0); }

static void empty_display() {}

static void debug_out(const char* text) {
    if (params.Debug) std::fputs(text, stdout);
}

// Room left for a window manager's title bar above a window, and the command window's top on a
// screen more than 776 pixels high: its 126 rows and a title bar above the bottom edge.
constexpr int kTitleBarRoom = 30;
constexpr int kCommandWindowHeight = 126;
// Valid once open_view_window has filled screen_pixels. A screen 1024 pixels high gives 1024 - 126
// - 30 = 868.
static int command_window_top() { return screen_pixels.height - kCommandWindowHeight - kTitleBarRoom; }

// GLUT makes the closing window current before this callback, so glutGetWindow identifies it. A
// window whose slot is already marked closed is ignored.
void window_closed_by_manager() {
    const int id = glutGetWindow();
    for (int slot = 0; slot < kWindowSlots; slot++) {
        WindowRecord& w = window_table[slot];
        if (!w.open || w.id != id) continue;
        // Windows the program destroys itself (a test's tear-down) pass here too: only in the
        // running program does closing the view mean leaving it.
        if ((slot == VIEW_WINDOW || slot == ROOT_WINDOW) && main_loop_entered && keep_running) {
            // The geometry is read while the windows can still be queried, before the exit begins.
            record_window_geometry();
            exit_program(0);
        }
        // The slot is cleared before the announcement, so subscribers already find the window
        // closed and select_slot can no longer pick its dead id.
        w.open = 0;
        w.id = no_window_id;
        window_closed.announce(slot);
        return;
    }
}

void open_view_window() {
    if (!graphics_enabled) return;
    screen_pixels.width = screen_width(0);
    screen_pixels.height = screen_height(0);
    screen_pixels.width_m1 = screen_pixels.width - 1;
    screen_pixels.height_m1 = screen_pixels.height - 1;
    if (params.Debug) std::printf("screen size is (%d, %d).\n", screen_pixels.width, screen_pixels.height);
    int side;
    std::string shm_suffix = shm_mode ? " (shared memory)" : ""; // the twin child marks its titles
    if (root_window_mode) {
        debug_out("opening windows in root window\nopen_view_window : glutInitWindowPosition : ");
        int x, y, w, h;
        if (tile_mode) {
            w = tiles_across ? screen_pixels.width / tiles_across : 0;
            h = tiles_down ? screen_pixels.height / tiles_down : 0;
            int q = tiles_across ? tile_index / tiles_across : 0;
            int r = tile_index - q * tiles_across;
            x = w * q;
            y = h * r;
        } else {
            x = 15;
            y = 15;
            // Leaves a margin of 15 pixels on each side and caps the root window at 1200 x 1000. A
            // 1024x768 screen gives 1023 - 30 = 993 by 767 - 30 = 737.
            w = std::min(screen_pixels.width_m1, 1230) - 30;
            h = std::min(screen_pixels.height_m1, 1030) - 30;
        }
        glutInitWindowPosition(x, y);
        glutInitWindowSize(w, h);
        debug_out("open_view_window : glutCreateWindow : ");
        int root = glutCreateWindow("Quixoran");
        glutCloseFunc(window_closed_by_manager);
        window_table[ROOT_WINDOW].id = root;
        glutDisplayFunc(empty_display);
        glutReshapeFunc(root_window_reshape);
        glutIgnoreKeyRepeat(1);
        glutKeyboardUpFunc(window_keys.view_up);
        glutKeyboardFunc(window_keys.view_down);
        glutSpecialFunc(window_keys.special);
        // The size is read back because a window manager may grant another one than was asked for,
        // and the view's side must follow from the real width.
        root_width = glutGet(GLUT_WINDOW_WIDTH);
        root_height = glutGet(GLUT_WINDOW_HEIGHT);
        window_table[ROOT_WINDOW].width = root_width;
        window_table[ROOT_WINDOW].height = root_height;
        side = root_view_side(root_width);
        debug_out("open_view_window : glutCreateSubWindow : ");
        window_table[VIEW_WINDOW].id = glutCreateSubWindow(root, 0, 0, side, side);
    } else {
        debug_out("opening separate windows.\nopen_view_window : glutInitWindowPosition : ");
        // Scales the 827-pixel side with the screen height and never exceeds it. A screen 768
        // pixels high gives 767 * 827 / 1024 = 619, the same side the small-screen branch below
        // uses.
        view_window_size = std::min(827, screen_pixels.height_m1 * 827 / 1024);
        int x, y;
        if (unattended_run) {
            // The view takes five sixths of the shorter screen side and is centred. On 1280x1024
            // that is 853 pixels, placed at (213, 85).
            side = std::min(screen_pixels.width, screen_pixels.height) * 5 / 6;
            view_window_size = side;
            x = (screen_pixels.width - side) / 2;
            y = (screen_pixels.height - side) / 2;
        } else if (screen_pixels.width == 1440 && screen_pixels.height == 900) {
            x = 4; y = 44; side = 800;
        } else if (screen_pixels.height > 776) {
            // The command window goes below the view and the panel with room for a title bar
            // between them, so on 1280x1024 no window covers another.
            // An even side keeps the view's centre on a whole pixel.
            side = view_window_size = std::min(view_window_size, (command_window_top() - 15 - kTitleBarRoom) & ~1);
            x = 0; y = 15;
        } else {
            x = 4; y = 44; side = 619;
        }
        panel_offset = view_window_size + 108;
        command_offset = screen_pixels.height > 776 && !unattended_run ? command_window_top() : view_window_size + 175;
        glutInitWindowPosition(x, y);
        glutInitWindowSize(side, side);
        debug_out("open_view_window : glutCreateWindow\n");
        std::string title = "Quixoran Arena" + shm_suffix;
        window_table[VIEW_WINDOW].id = glutCreateWindow(title.c_str());
        glutCloseFunc(window_closed_by_manager);
    }
    WindowRecord& v = window_table[VIEW_WINDOW];
    // GLUT attaches callbacks to the current window, and creating a window makes it current. These
    // calls therefore reach the view in both modes, provided nothing selects another window in
    // between.
    glutDisplayFunc(draw_view_window);
    glutReshapeFunc(view_window_reshape);
    glutIgnoreKeyRepeat(1);
    glutKeyboardUpFunc(window_keys.view_up);
    glutKeyboardFunc(window_keys.view_down);
    glutSpecialFunc(window_keys.special);
    v.width = v.viewport_width = glutGet(GLUT_WINDOW_WIDTH);
    v.height = v.viewport_height = glutGet(GLUT_WINDOW_HEIGHT);
    set_eye_geometry(v.width, v.height);
    v.x = glutGet(GLUT_WINDOW_X);
    v.y = glutGet(GLUT_WINDOW_Y);
    glViewport(0, 0, v.width, v.height);
    if (v.height > 0) view_aspect = static_cast<double>(v.width) / v.height;
    // The vertical extent is fixed at -1 to 1 and the horizontal one follows the aspect, so one
    // unit covers the same number of pixels both ways. An 800 x 400 view runs from -2 to 2 across.
    v.extent_min_x = -view_aspect;
    v.extent_min_y = -1;
    v.extent_max_x = view_aspect;
    v.extent_max_y = 1;
    // Must come before set_cursor_mode, which does nothing until the view counts as live.
    v.open = 1;
    set_cursor_mode(0, 1);
    std::snprintf(v.name, sizeof v.name, "view");
}

// Placement 0 is the view's square, 1 the strip to its right and 2 the strip below both. Another
// value leaves the outputs untouched, so the caller must have set them. A 1256 x 1000 root gives a
// side of 827: the strip on the right is 429 x 827 at (827, 0), the one below 1256 x 173 at (0,
// 827).
void compute_panel_subwindow_geometry(int placement, int* x, int* y, int* width, int* height) {
    int W = root_width, H = root_height, s = root_view_side(W);
    switch (placement) {
        case 0: *x = 0; *y = 0; *width = s; *height = s; break;
        case 1: *x = s; *y = 0; *width = W - s; *height = s; break;
        case 2: *x = 0; *y = s; *width = W; *height = H - s; break;
        default: break;
    }
}

static void root_window_reshape(int width, int height) {
    // Ignores sizes too small to divide. The tests below likewise skip a subwindow that would be
    // under 2 pixels on a side, which then keeps its former geometry.
    if (width < 3 || height < 3) return;
    root_width = width;
    root_height = height;
    window_table[ROOT_WINDOW].width = width;
    window_table[ROOT_WINDOW].height = height;
    int W = width, H = height, s = root_view_side(W);
    if (W >= 2 && H - s >= 2 && window_table[COMMAND_WINDOW].open) {
        select_slot(COMMAND_WINDOW);
        glutPositionWindow(0, s);
        glutReshapeWindow(W, H - s);
        glFinish();
    }
    if (W - s >= 2 && s >= 2 && window_table[PANEL_WINDOW].open) {
        select_slot(PANEL_WINDOW);
        glutPositionWindow(s, 0);
        glutReshapeWindow(W - s, s);
        glFinish();
    }
    if (s >= 2 && window_table[VIEW_WINDOW].open) {
        select_slot(VIEW_WINDOW);
        glutPositionWindow(0, 0);
        glutReshapeWindow(s, s);
        glFinish();
    }
    glViewport(0, 0, width, height);
    select_view_window();
}

void view_window_reshape(int width, int height) {
    // A width of 0 asks for the view's present size. The view must be current here, as GLUT
    // ensures for its callback, because both the queries and glViewport act on the current window.
    if (width == 0) {
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
    }
    glViewport(0, 0, width, height);
    if (height > 0) view_aspect = static_cast<double>(width) / height;
    // Subscribers run with the new view_aspect, while the view's record still holds the previous
    // size.
    view_reshaped.announce();
    WindowRecord& v = window_table[VIEW_WINDOW];
    v.width = v.viewport_width = width;
    v.height = v.viewport_height = height;
    v.x = glutGet(GLUT_WINDOW_X);
    v.y = glutGet(GLUT_WINDOW_Y);
    // Comes after the record has taken the new size, so a software accumulation buffer is set up
    // again with current dimensions on record.
    if (accumulation_on && !accum_hardware) accbuff_init();
    if (stereo_or_anaglyph_on()) {
        execute_command_line("anaglyph right");
        set_eye_geometry(width, height);
    }
    if (resize_hook) resize_hook(width, height);
}

void open_command_window(void (*display)()) {
    if (!graphics_enabled) return;
    if (root_window_mode) {
        // The display mode applies to windows created afterwards, so it has to be set before the
        // create call. It also stays in force for later windows until it is set again.
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
        int s = root_view_side(root_width);
        window_table[COMMAND_WINDOW].id = glutCreateSubWindow(window_table[ROOT_WINDOW].id, 0, s,
                                                              std::min(root_width, 1271),
                                                              std::min(root_height - s, 126));
    } else {
        int x, y, w, h;
        if (screen_pixels.width == 1440 && screen_pixels.height == 900) {
            x = 813; y = 731; w = 616; h = 128;
        } else if (screen_pixels.height > 776) {
            x = 0;
            y = command_offset;
            w = std::min(screen_pixels.width - 1, 1279) - 8;
            h = kCommandWindowHeight;
        } else {
            // On a small screen the window sits to the right of the view, which ends at column 4 +
            // 619 = 623.
            x = 633; y = 600; w = 648; h = 126;
        }
        glutInitWindowPosition(x, y);
        glutInitWindowSize(w, h);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
        window_table[COMMAND_WINDOW].id = glutCreateWindow("Quixoran Command Window");
        glutCloseFunc(window_closed_by_manager);
    }
    glutDisplayFunc(display);
    glutKeyboardFunc(window_keys.command_line);
    glutReshapeFunc(gloot_monitor_window_reshape);
    glutSpecialFunc(window_keys.special);
    glDisable(GL_DITHER);
    WindowRecord& c = window_table[COMMAND_WINDOW];
    std::snprintf(c.name, sizeof c.name, "command");
    c.open = 1;
    select_view_window();
}

static void gloot_monitor_window_reshape(int width, int height) {
    WindowRecord& c = window_table[COMMAND_WINDOW];
    c.width = width;
    c.height = height;
    c.x = glutGet(GLUT_WINDOW_X);
    c.y = glutGet(GLUT_WINDOW_Y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the lower left, so text can be placed in window
    // pixels. The matrix mode is put back to GL_MODELVIEW for the drawing code.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
}

void record_window_geometry() {
    if (!graphics_enabled) return;
    // Counting down selects slot 0, the view, last, so it is left current when it is open.
    for (int i = kWindowSlots - 1; i >= 0; i--) {
        WindowRecord& w = window_table[i];
        if (!w.open) continue;
        glutSetWindow(w.id);
        w.x = glutGet(GLUT_WINDOW_X);
        w.y = glutGet(GLUT_WINDOW_Y);
        w.width = glutGet(GLUT_WINDOW_WIDTH);
        w.height = glutGet(GLUT_WINDOW_HEIGHT);
    }
}

// Matches the whole word, case included, and name must not be null. A miss returns
// window_slot_none and, unless quiet is set, lists the known words in the map's alphabetical
// order.
int windowIDfromTitle(const char* name, int quiet) {
    auto it = window_name_table.find(name);
    if (it != window_name_table.end()) return it->second;
    if (!quiet) {
        std::string line = std::string("*** no window with name `") + name + "'\nchoose from:";
        for (const auto& kv : window_name_table) line += " " + kv.first;
        print_std_string(line + "\n");
    }
    return window_slot_none;
}

// count tells how many of the four numbers were given: 1 makes a square, 2 sets both sides, 3 uses
// x for both coordinates, 4 sets everything. A side of 0 or less keeps the present one. With 600,
// 0, 10 and count 3, the window becomes 600 wide, keeps its height and moves to (10, 10).
void resize_window(int slot, const char* keyword, int width, int height, int x, int y, int count) {
    if (!graphics_enabled || root_window_mode) return;
    if (slot < 0 || slot >= kWindowSlots || !window_table[slot].open) return;
    select_slot(slot);
    int cw = glutGet(GLUT_WINDOW_WIDTH), ch = glutGet(GLUT_WINDOW_HEIGHT);
    int cx = glutGet(GLUT_WINDOW_X), cy = glutGet(GLUT_WINDOW_Y);
    if (count == 1) height = width;
    if (count == 3) y = x;
    int nx = count >= 3 ? x : cx, ny = count >= 3 ? y : cy;
    int nw = width > 0 ? width : cw, nh = height > 0 ? height : ch;
    // The GL driver and the X library end the program on a window larger than the viewport the
    // driver can draw, so such a size is refused before the window manager sees it.
    GLint most[2] = {0, 0};
    // Needs the context that select_slot made current. If the query yields nothing, the zeros
    // remain and the size check is skipped.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    if (most[0] > 0 && most[1] > 0 && (nw > most[0] || nh > most[1])) {
        std::snprintf(message_buffer, sizeof message_buffer, "!window size %dx%d is too large, at most %dx%d", nw, nh,
                      most[0], most[1]);
        report_message(message_buffer);
        select_view_window();
        return;
    }
    if (params.Debug) {
        std::snprintf(message_buffer, sizeof message_buffer, "resizing %s to size (%d, %d) at origin (%d, %d)\n",
                      window_table[slot].name, nw, nh, nx, ny);
        print_text(message_buffer);
        // Selected again so that the calls below act on this window, whichever one printing left
        // current.
        select_slot(slot);
    }
    // Requests that change nothing are not sent, except in Debug, where both calls are made
    // regardless.
    if (nx != cx || ny != cy || params.Debug > 0) {
        glutPostRedisplay();
        glutPositionWindow(nx, ny);
    }
    if (nw != cw || nh != ch || params.Debug > 0) {
        glutPostRedisplay();
        glutReshapeWindow(nw, nh);
        if (resize_hook) resize_hook(nw, nh);
    }
    select_view_window();
}

void resize_named_window(const char* name, int width, int height, int x, int y, int count) {
    if (!graphics_enabled || root_window_mode) return;
    int slot = windowIDfromTitle(name, 0);
    // "all" names three windows at once; resizing them all to one geometry is never wanted.
    if (slot == window_slot_none || slot == window_slot_all) return;
    // count - 1 numbers were given: one is a square's side, three place both corners at x.
    const int numbers = count - 1;
    // Applies the same shorthand as resize_window, so the range check sees the values that will be
    // used. For 600 400 50, place_y is 50 and the window goes to (50, 50).
    const int side_h = numbers == 1 ? width : height, place_y = numbers == 3 ? x : y;
    const char* which = window_table[slot].name;
    // A side below 0 is no size (0 keeps one), and the X protocol holds a place in 16 bits: such
    // numbers were silently taken as "keep" or wrapped to another place.
    auto placeable = [](int v) { return v >= -32768 && v <= 32767; };
    if (width < 0 || side_h < 0 || (numbers >= 3 && !(placeable(x) && placeable(place_y)))) {
        report_formatted_string("!numbers out of range (sides from 0, places from -32768 to 32767): the %s window is "
                                "left as it was", which);
        return;
    }
    // With a place given, two zero sides are a valid request: move the window and keep its size.
    if (numbers <= 2 && width == 0 && side_h == 0) {
        report_formatted_string("!no size or place given (0 keeps a side): the %s window is left as it was", which);
        return;
    }
    resize_window(slot, "nop", width, height, x, y, numbers);
}

// The word "d" only turns on the reports and does not toggle. Any other word switches between full
// screen and the geometry saved on entering it.
void fullScreen(const char* word) {
    if (!graphics_enabled) return;
    if (std::strcmp(word, "d") == 0) {
        fullscreen_report = 1;
        return;
    }
    select_view_window();
    if (fullscreen_on) {
        resize_window(0, "nop", fullscreen_saved[0], fullscreen_saved[1], fullscreen_saved[2], fullscreen_saved[3], 4);
        if (resize_hook) resize_hook(fullscreen_saved[0], fullscreen_saved[1]);
    } else {
        fullscreen_saved[0] = glutGet(GLUT_WINDOW_WIDTH);
        fullscreen_saved[1] = glutGet(GLUT_WINDOW_HEIGHT);
        fullscreen_saved[2] = glutGet(GLUT_WINDOW_X);
        fullscreen_saved[3] = glutGet(GLUT_WINDOW_Y);
        glutFullScreen();
    }
    fullscreen_on = !fullscreen_on;
    if (fullscreen_report) print_text(fullscreen_on ? "fullscreen is on\n" : "fullscreen is off\n");
}

// Puts the view at a fixed 827 x 827 at (5, 5), not at the geometry fullScreen saved, and asks
// each open window to redraw.
void return_from_fullscreen() {
    if (!graphics_enabled) return;
    for (int i = kWindowSlots - 1; i >= 0; i--) {
        if (!window_table[i].open) continue;
        glutSetWindow(window_table[i].id);
        glutPostRedisplay();
    }
    resize_window(0, "nop", 827, 827, 5, 5, 4);
}

void setWindowTitle(const char* name, const char* title) {
    if (!graphics_enabled) return;
    int slot = windowIDfromTitle(name, 0);
    if (slot == window_slot_none) return;
    for (int i = 0; i <= 2; i++) {
        if ((slot == window_slot_all || slot == i) && window_table[i].open) {
            glutSetWindow(window_table[i].id);
            glutSetWindowTitle(title);
        }
    }
    select_view_window();
}

// A count of 0 reapplies the stored mode, which is how a change of hidden_cursor can take effect.
// Modes 0 and 1 show the left-right cursor during a drag; mode 2 hides the pointer then too.
void set_cursor_mode(int mode, int count) {
    if (!view_window_live()) return;
    select_view_window();
    if (count >= 1) cursor_mode = mode;
    int shape = -1;
    switch (cursor_mode) {
        case 0: shape = saved_cursor_shape; drag_cursor = GLUT_CURSOR_LEFT_RIGHT; break;
        case 1: shape = GLUT_CURSOR_NONE; drag_cursor = GLUT_CURSOR_LEFT_RIGHT; break;
        case 2: shape = GLUT_CURSOR_NONE; drag_cursor = GLUT_CURSOR_NONE; break;
        default: break;
    }
    // Overrides the mode's shape without changing cursor_mode, so the mode's own shape returns
    // once the flag is cleared and the mode is reapplied.
    if (hidden_cursor) shape = GLUT_CURSOR_NONE;
    if (shape >= 0) glutSetCursor(shape);
}

void set_pixel_aspect(int count, double x, double y) {
    if (count == 0) {
        std::snprintf(message_buffer, sizeof message_buffer,
                      "Current pixel aspect ratio is %f = %f / %f, (x / y).\n", pixel_aspect_x / pixel_aspect_y,
                      pixel_aspect_x, pixel_aspect_y);
        print_text(message_buffer);
        return;
    }
    if (count == 1) y = 1.0;
    // The projection divides by both: zero, a negative or an infinite side would leave no view.
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y)) {
        const double bad = x > 0 && std::isfinite(x) ? y : x;
        report_formatted_double("!pixel aspect sides must be positive numbers, not something like %f", bad);
        return;
    }
    pixel_aspect_x = x;
    pixel_aspect_y = y;
    // The values are stored even without a view, so they are in place when one opens. With a live
    // view, the reshape is run at its present size to make the change take effect.
    if (!view_window_live()) return;
    select_view_window();
    view_window_reshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

// Writes the geometry held in window_table without asking GLUT, so positions are only as fresh as
// the last reshape or record_window_geometry. In mode 1 name is also an output and must have room
// for kWordSize characters; it receives the path, cut to fit.
void save_window_layout(int mode, char* name, int count) {
    if (!graphics_enabled) return;
    std::string file;
    if (mode == 1) {
        const char* home = std::getenv("HOME");
        std::string prefs = std::string(home ? home : "") + "/.Quixoran";
        struct stat st;
        if (!home || stat(prefs.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            report_message("!Can't find preferences folder.");
            return;
        }
        char buf[1200];
        // The start-up reads "winlayout_<build suffix>_WxH.qxs": the same name, or the layout is lost.
        std::snprintf(buf, sizeof buf, "%s/%s_%s_%dx%d.qxs", prefs.c_str(), "winlayout", build_suffix.c_str(),
                      screen_width(0), screen_height(0));
        file = buf;
        std::snprintf(name, kWordSize, "%s", buf);
    } else {
        file = count < 1 ? "QXwinfo" : name;
        // The length test comes first because size() - 4 would wrap around on a shorter name.
        // "desk" becomes "desk.qxs", while "desk.qxs" stays as it is.
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".qxs") != 0) file += ".qxs";
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(file.c_str(), "w", &f) || !f) return;
    for (int i = kWindowSlots - 1; i >= 0; i--) {
        const WindowRecord& w = window_table[i];
        if (!w.open) continue;
        std::fprintf(f, "resize %s %d %d %d %d\n", w.name, w.width, w.height, w.x, w.y);
    }
    // Buffered text may reach the disk only at the close, so a failure here means the layout may
    // be incomplete and no success message is printed.
    if (std::fclose(f) != 0) return;
    if (mode == 0)
        print_formatted_string("Window layout saved to file `%s'.\n", file.c_str());
    else
        print_text("Window layout saved!\nQuixoran will use this window layout upon next run.\n");
}
