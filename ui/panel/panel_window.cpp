// Owns the control-panel window (window slot 1), the page and sub-panel it shows and the memo
// written at exit. The pages' contents come through the four hooks; drawing is panel_drawing's.
#include "ui/panel/panel_window.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/command.h"
#include "core/files.h"
#include "core/safe_file.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/vec.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colour_table.h"
#include "ui/panel/panel_objects.h"
#include "ui/windows/windows.h"

// Opens one GLUT window, or a sub-window of the root window, and redraws it from a linked list of
// panel objects. Pages and sub-panels are held as one-bit masks; set_current_panel turns a pair of
// them into the visible list, which has to be rebuilt after objects are added or their masks
// change. The window's size reaches window_table through the reshape callback, and the font is
// chosen from that record. The handlers in panel_window_handlers must be filled in before the
// window is created. Functions that make the panel the current GLUT window give that place back
// with select_view_window.
static void control_panel_reshape(int width, int height);

PanelWindowHandlers panel_window_handlers = {};
int current_panel_page = 0;
int current_subpanel = 0;
int last_subpanel[32];
double panel_angle = 0;
int panel_visible = 1;
int panel_mouse_enabled = 1;
void* panel_font = GLUT_BITMAP_HELVETICA_12;
int panel_memo_enabled = 1;
int view_subwindows = 0;

// set_current_panel calls the other three hooks; this one is only kept here and handed out by
// page_shown_hook.
static PanelPageHook shown_hook = nullptr;
static PanelPageSubHook enter_hook = nullptr, leave_hook = nullptr, after_hook = nullptr;
// The size at the last draw. No real window measures -1, so the first draw lays out every object.
static int drawn_width = -1, drawn_height = -1;
static int aspect_calls = 0, aspect_previous_ms = 0;

void set_page_shown_hook(PanelPageHook f) { shown_hook = f; }
void set_enter_page_hook(PanelPageSubHook f) { enter_hook = f; }
void set_leave_page_hook(PanelPageSubHook f) { leave_hook = f; }
void set_after_enter_hook(PanelPageSubHook f) { after_hook = f; }
PanelPageHook page_shown_hook() { return shown_hook; }
PanelPageSubHook after_enter_hook() { return after_hook; }

static void fill_last_subpanels() {
    // Mask 1 is sub-panel 0. Page 9 starts at mask 8, sub-panel 3, so panel_memo_text has to treat
    // that page apart.
    for (int& s : last_subpanel) s = 1;
    last_subpanel[9] = 8;
}

void reset_panel_window_state() {
    control_panel_exists = 0;
    current_panel_page = current_subpanel = 0;
    fill_last_subpanels();
    panel_angle = 0;
    panel_visible = panel_mouse_enabled = 1;
    panel_memo_enabled = 1;
    visible_panel_objects = {nullptr, nullptr};
}

// 1440 x 900 is the reference screen; a low screen (at most 776 high) gets the small panel; any
// other gets 429 wide (narrower on a screen at most 1283 wide) in the proportions 827/429.
PanelGeometry panel_window_geometry(int screen_w, int screen_h, int requested_x) {
    int largest_x = screen_w - 1;
    if (screen_w == 1440 && screen_h == 900) return {813, 344, 663};
    if (screen_h <= 776) return {633, 283, 545};
    // Multiplying before dividing keeps the integer arithmetic from dropping to zero. A 1024 x 900
    // screen gives 1023 * 429 / 1280 = 342 wide and 342 * 827 / 429 = 659 high, with x at most
    // 1023 - 342 - 8 = 673.
    int width = largest_x <= 1282 ? largest_x * 429 / 1280 : 429;
    int height = width * 827 / 429;
    int x = std::min(requested_x, largest_x - width - 8);
    return {x, width, height};
}

void* panel_font_for_width(int width) {
    // The small 344-pixel panel gets Helvetica 10 and the capped 428-pixel one Helvetica 12; 18
    // needs a window widened to 517 or more.
    if (width < 387) return GLUT_BITMAP_HELVETICA_10;
    if (width < 517) return GLUT_BITMAP_HELVETICA_12;
    return GLUT_BITMAP_HELVETICA_18;
}

void choose_panel_font() {
    if (stroke_text_mode) return;
    panel_font = panel_font_for_width(window_table[PANEL_WINDOW].width);
}

static void record_panel_window() {
    WindowRecord& p = window_table[PANEL_WINDOW];
    // glutGet answers for the current GLUT window, so the panel must be current here. The extents
    // must be set too, since the units per pixel come from them; a zero size keeps the old scale
    // instead of dividing by zero.
    p.width = glutGet(GLUT_WINDOW_WIDTH);
    p.height = glutGet(GLUT_WINDOW_HEIGHT);
    p.x = glutGet(GLUT_WINDOW_X);
    p.y = glutGet(GLUT_WINDOW_Y);
    if (p.width > 0) p.unit_per_pixel_x = (p.extent_max_x - p.extent_min_x) / p.width;
    if (p.height > 0) p.unit_per_pixel_y = (p.extent_max_y - p.extent_min_y) / p.height;
}

void create_control_panel_window(int requested_x) {
    if (control_panel_exists || !graphics_enabled) return;
    control_panel_exists = 1;
    fill_last_subpanels();
    int x, width, height;
    if (root_window_mode) {
        int y;
        compute_panel_subwindow_geometry(1, &x, &y, &width, &height);
    } else {
        PanelGeometry g = panel_window_geometry(screen_pixels.width, screen_pixels.height, requested_x);
        x = g.x;
        width = g.width;
        height = g.height;
    }
    WindowRecord& p = window_table[PANEL_WINDOW];
    p.open = 1;
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    // Panel units per pixel, the same both ways so that shapes are not distorted: a 344 x 663
    // window spans 160 x 308.4 units.
    double s = 160.0 / width;
    if (root_window_mode) {
        p.id = glutCreateSubWindow(window_table[ROOT_WINDOW].id, x, 0, width, height);
    } else {
        glutInitWindowPosition(x, 15);
        // One side over the limit replaces both, so 429 x 827 opens as 428 x 825.
        if (width > 428 || height > 825) {
            width = 428;
            height = 825;
        }
        glutInitWindowSize(width, height);
        p.id = glutCreateWindow("Quixoran Control Panel");
        glutCloseFunc(window_closed_by_manager);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, s * width, 0, s * height, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    glutDisplayFunc(draw_control_panel);
    glutReshapeFunc(control_panel_reshape);
    // The input handlers are read once, here, so changing them later does not affect an open
    // window. The two drawing handlers are looked up at each draw.
    glutMouseFunc(panel_window_handlers.mouse);
    glutMotionFunc(panel_window_handlers.motion);
    glutKeyboardFunc(panel_window_handlers.keyboard);
    glutSpecialFunc(panel_window_handlers.special);
    p.extent_min_x = p.extent_min_y = 0;
    p.extent_max_x = s * width;
    p.extent_max_y = s * height;
    record_panel_window();
    if (!view_subwindows) {
        std::snprintf(p.name, sizeof p.name, "cpanel");
        choose_panel_font();
    }
    glutPostRedisplay();
    panel_font = GLUT_BITMAP_HELVETICA_12;
    select_view_window();
    execute_formatted_command("tfunc .2 \"%s\"", home_script_line("interface/init.qxs").c_str());
    // These are masks: page 0, sub-panel 0. With no page shown before, the leave hook is skipped
    // and the enter hooks run.
    set_current_panel(1, 1);
}

// The projection is kept: the panel stretches with its window.
static void control_panel_reshape(int width, int height) {
    if (view_subwindows) return;
    if (width >= 1 && height >= 1) glViewport(0, 0, width, height);
    record_panel_window();
    std::snprintf(window_table[PANEL_WINDOW].name, sizeof window_table[PANEL_WINDOW].name, "cpanel");
    choose_panel_font();
}

// A = 827/429 (height over width); a window within 10 % of it stays; otherwise the smaller of the
// two corrected windows (width kept or height kept) is taken.
void panel_aspect_correction(int w, int h, int* new_w, int* new_h) {
    const double A = 827.0 / 429.0;
    *new_w = w;
    *new_h = h;
    // An empty window goes back unchanged, which also keeps the ratio below from dividing by zero.
    if (w <= 0 || h <= 0) return;
    double r = (static_cast<double>(h) / w) / A;
    if (r >= 0.9090909090909091 && r <= 1.1) return;
    int h1 = static_cast<int>(w * A + 0.5), w1 = static_cast<int>(h / A + 0.5);
    // Compares the areas of the two candidates, in double so that large sizes cannot overflow an
    // int. For 600 x 800 they are 415 x 800 and 600 x 1157, so the width shrinks to 415; for 429 x
    // 1000 the height drops to 827.
    if (static_cast<double>(h) * w1 < static_cast<double>(w) * h1) *new_w = w1;
    else *new_h = h1;
    if (*new_w < 40) {
        *new_w = 40;
        *new_h = 77;
    }
}

void fix_control_panel_aspect() {
    if (!control_panel_exists || !graphics_enabled) return;
    int t = glutGet(GLUT_ELAPSED_TIME);
    // Calls are counted until more than 20 seconds pass between two of them. With Debug on, the
    // fifth and later calls of such a run are ignored, and each ignored call still renews the
    // time.
    if (t - aspect_previous_ms > 20000) aspect_calls = 0;
    aspect_calls++;
    if (params.Debug) {
        std::printf("iii: %d %d %d\n", t, aspect_previous_ms, aspect_calls);
        if (aspect_calls >= 5) {
            std::printf("Ignoring fix_control_panel_aspect ().\n");
            aspect_previous_ms = t;
            return;
        }
    }
    aspect_previous_ms = t;
    glutSetWindow(window_table[PANEL_WINDOW].id);
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT), nw, nh;
    panel_aspect_correction(w, h, &nw, &nh);
    if (nw != w || nh != h) {
        if (params.Debug) std::printf("Reshaping control panel to (%d, %d).\n", nw, nh);
        // Only a request: the new size is recorded and the font chosen when GLUT calls
        // control_panel_reshape.
        glutReshapeWindow(nw, nh);
    }
    select_view_window();
}

void draw_control_panel() {
    if (!panel_wanted || !graphics_enabled || !window_table[PANEL_WINDOW].open) return;
    glutSetWindow(window_table[PANEL_WINDOW].id);
    if (glIsEnabled(GL_LIGHTING)) {
        std::printf("draw_control_panel(): lighting got enabled!!  turning it off...");
        glDisable(GL_LIGHTING);
    }
    if (!control_panel_exists || !panel_visible || view_subwindows) {
        select_view_window();
        return;
    }
    const WindowRecord& p = window_table[PANEL_WINDOW];
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    if (w != drawn_width || h != drawn_height) {
        for (PanelObject* o = panel_object_list.first; o; o = o->next) o->needs_layout = 1;
        drawn_width = w;
        drawn_height = h;
    }
    last_clear_colour = panel_colours.bgcolour;
    PackedColour c = panel_colours.bgcolour;
    // The packed colour holds red in its low byte, then green, blue and alpha: 0xFF000080 is a
    // half-bright red with alpha 1.
    glClearColor((c & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f, ((c >> 16) & 0xff) / 255.0f,
                 ((c >> 24) & 0xff) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    if (panel_angle != 0) {
        double cx = (p.extent_min_x + p.extent_max_x) / 2, cy = (p.extent_min_y + p.extent_max_y) / 2;
        // GL applies these to a point in reverse order: the panel's centre goes to the origin, the
        // turn is made in degrees, and the centre goes back. Without the two moves the panel would
        // swing about its lower left corner.
        glTranslated(cx, cy, 0);
        glRotated(panel_angle * 57.29577951308232, 0, 0, 1);
        glTranslated(-cx, -cy, 0);
    }
    if (panel_window_handlers.draw_objects) panel_window_handlers.draw_objects();
    glPopMatrix();
    // Drawn after the matrix is popped, so the portals do not turn with panel_angle.
    if (panel_window_handlers.draw_portals) panel_window_handlers.draw_portals(current_panel_page);
    glutSwapBuffers();
    select_view_window();
}

void set_current_panel(int page, int sub) {
    // Hooks run only on a change, in the order leave, enter, after, while the current page and
    // sub-panel still hold the old values. Calling with the pair already shown just rebuilds the
    // visible list, which is how user_buttons.cpp brings in a new button.
    if (page != current_panel_page || sub != current_subpanel) {
        if (current_panel_page != 0 && leave_hook) leave_hook(current_panel_page, current_subpanel);
        if (page != 0) {
            if (enter_hook) enter_hook(page, sub);
            if (after_hook) after_hook(page, sub);
        }
    }
    int index = single_bit_index(page);
    last_subpanel[index] = sub;
    current_panel_page = page;
    current_subpanel = sub;
    // Built after the enter hooks, so objects they create are included. An object shows when both
    // its masks share a bit with the current ones: page mask 5 shows on pages 0 and 2. The visible
    // list keeps the order of the full list.
    visible_panel_objects = {nullptr, nullptr};
    for (PanelObject* o = panel_object_list.first; o; o = o->next) {
        o->next_visible = nullptr;
        if (!(o->page_mask & page) || !(o->subpanel_mask & sub)) continue;
        if (visible_panel_objects.last) visible_panel_objects.last->next_visible = o;
        else visible_panel_objects.first = o;
        visible_panel_objects.last = o;
    }
    redisplay_window(PANEL_WINDOW);
}

int get_last_subpanel(int page) { return last_subpanel[single_bit_index(page)]; }

void show_panel_page(int page) { set_current_panel(page, get_last_subpanel(page)); }

void set_panel_angle_degrees(double degrees) { panel_angle = degrees * 0.017453292519943295; }

// Takes the size from the caller instead of asking GLUT. The extents stay, so only the scale, the
// font and the objects' layout follow the new size.
void set_view_panel_size(double width, double height) {
    for (PanelObject* o = panel_object_list.first; o; o = o->next) o->needs_layout = 1;
    WindowRecord& p = window_table[PANEL_WINDOW];
    p.width = round_to_int(width);
    p.height = round_to_int(height);
    if (p.width > 0) p.unit_per_pixel_x = (p.extent_max_x - p.extent_min_x) / p.width;
    if (p.height > 0) p.unit_per_pixel_y = (p.extent_max_y - p.extent_min_y) / p.height;
    choose_panel_font();
}

// The pages whose state is a passing mode (sketch, edit, benchmarks, tangle calculator, map,
// Celtic) are not reopened by the memo.
std::string panel_memo_text() {
    std::string text;
    char line[96];
    std::snprintf(line, sizeof line, "require cPanelTabLayout %d\n\n", 7);
    text += line;
    for (int page = 0; page < 32; page++) {
        // Mask 1 is what a fresh panel starts with, so it needs no line. Page 9 is written
        // whatever its value, because its start value differs.
        if (page != 9 && last_subpanel[page] == 1) continue;
        // The state holds masks but the command takes numbers: mask 8 is written as 3.
        std::snprintf(line, sizeof line, "panel lastsubpanel %d %d\n", page, single_bit_index(last_subpanel[page]));
        text += line;
    }
    int page = single_bit_index(current_panel_page);
    if (page != 2 && page != 7 && page != 13 && page != 14 && page != 20 && page != 23) {
        std::snprintf(line, sizeof line, "panel set %d %d\n", page, single_bit_index(current_subpanel));
        text += line;
    }
    text += "panel memo 1\n";
    return text;
}

void write_panel_memo(const char* folder) {
    if (!graphics_enabled || !control_panel_exists || !folder || !*folder || !panel_memo_enabled) return;
    // Through the output routine: the next start runs it, and a failed write keeps the old one.
    FILE* f = open_output_path(std::string(folder) + "/cpanelMemo.qxs");
    if (!f) return;
    std::string text = panel_memo_text();
    finish_output(f, std::fputs(text.c_str(), f) >= 0);
}
