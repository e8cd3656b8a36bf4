// The console ring that the command window shows (and the opening of that window), the text
// drawers of the windows, and the redisplay requests every module uses. No GL or GLUT call happens without graphics.
#include "ui/windows/console.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstring>

#include "core/parameters.h"
#include "core/runtime.h"
#include "ui/windows/windows.h"

// Text written here goes to standard output until the command window is opened, and from then on
// into a ring of fixed-width lines that the window's display callback paints from the bottom up.
// The writer and the input line editor both change the newest line in place and then ask for a
// repaint. Work on the command window makes it current for a moment and then selects the view
// window again, so that drawing code elsewhere finds the view current. The remaining functions
// draw or measure bitmap text and post redisplays.
char console_ring[kConsoleLines][kConsoleWidth];
// Index of the newest line. It counts down as lines are added, so (console_line + i) %
// kConsoleLines is the line i rows above the bottom.
int console_line = 0;
int console_column = 0;
int console_open = 0;
int console_column_mode = 0;
int console_drawing = 1;
int cursor_block_shown = 1;
// Cell of the cursor block, counted from the window's left edge; a negative value draws no block.
int cursor_column = -1;
// Colours are packed with red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque
// red.
unsigned int console_background_colour = 0xFF333333u;
unsigned int console_cursor_colour = 0xFF0000FFu;
unsigned int console_text_colour = 0xFFFFFFFFu;
void* console_font = GLUT_BITMAP_9_BY_15;
double console_char_width = 9.0, console_char_height = 15.0, console_line_spacing = 21.0;
void* text_font = GLUT_BITMAP_HELVETICA_12;
int text_font_number = -1;
double text_scale = 3.0;
int stroke_text_mode = 0;

static void draw_monitor_window();

void console_clear_ring() {
    for (auto& line : console_ring) line[0] = '\0';
}

static void terminate_line() { console_ring[console_line][console_column] = '\0'; }

// Steps the index back by one; adding kConsoleLines first keeps it from going negative, so 0 is
// followed by 56. The slot reached held the oldest line, which is emptied for reuse.
static void new_line() {
    terminate_line();
    console_line = (console_line + kConsoleLines - 1) % kConsoleLines;
    console_column = 0;
    console_ring[console_line][0] = '\0';
}

// GLUT calls act on the current window, hence the switch before fn and the return to the view
// window after it.
static void with_command_window(void (*fn)()) {
    if (!graphics_enabled || !window_table[COMMAND_WINDOW].open) return;
    glutSetWindow(window_table[COMMAND_WINDOW].id);
    fn();
    select_view_window();
}

void console_text_write(const char* text) {
    if (!console_open) {
        std::fputs(text, stdout);
        std::fflush(stdout);
        return;
    }
    for (const char* p = text;; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0) {
            terminate_line();
            with_command_window(glutPostRedisplay);
            return;
        }
        // Backspace only moves the column back; the character goes when the next one overwrites it
        // or the line is terminated there.
        if (c == 8 || c == 127) {
            if (console_column > 0) console_column--;
        } else if (c == '\t') {
            // A tab stores nothing: it paints the text so far at once, without waiting for the
            // event loop.
            terminate_line();
            with_command_window(draw_monitor_window);
        } else if (c == '\n') {
            // In column mode a newline pads with blanks to the next multiple of 30, so several
            // short items share a line: from column 35 it fills to 60. Padding stops at 98, and
            // from there on a newline really ends the line.
            if (!console_column_mode || console_column >= 98) {
                new_line();
            } else if (console_column % 30 != 0) {
                int target = (console_column / 30 + 1) * 30;
                while (console_column < target && console_column < 98) console_ring[console_line][console_column++] = ' ';
            }
        } else {
            // A line holds at most 128 characters, which leaves room for the terminator within
            // kConsoleWidth.
            if (console_column > 127) new_line();
            console_ring[console_line][console_column++] = static_cast<char>(c);
        }
    }
}

// Output goes to standard output again once the command window is closed.
static void console_window_closed(int slot) {
    if (slot == COMMAND_WINDOW) console_open = 0;
}

void open_monitor_window() {
    if (!graphics_enabled) return;
    window_closed.join(console_window_closed);
    console_clear_ring();
    open_command_window(draw_monitor_window);
    console_open = 1;
}

// Rewrites the newest line as prompt plus input, cut to 128 characters. The extra 1 in the cursor
// column matches the 9 pixel left margin of the text, one cell at the default width: prompt length
// 2 and cursor 3 give column 6.
void refresh_InputLine(const char* line, int cursor) {
    if (!console_open) return;
    std::snprintf(console_ring[console_line], 129, "%s%s", prompt.c_str(), line);
    console_column = static_cast<int>(std::strlen(console_ring[console_line]));
    cursor_column = static_cast<int>(prompt.size()) + cursor + 1;
    with_command_window(glutPostRedisplay);
}

static void set_colour(unsigned int packed) {
    glColor4ub(packed & 255, (packed >> 8) & 255, (packed >> 16) & 255, (packed >> 24) & 255);
}

static void draw_monitor_window() {
    if (!console_drawing || !graphics_enabled) return;
    unsigned bg = console_background_colour;
    glClearColor((bg & 255) / 255.0f, ((bg >> 8) & 255) / 255.0f, ((bg >> 16) & 255) / 255.0f, ((bg >> 24) & 255) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    int height = glutGet(GLUT_WINDOW_HEIGHT);
    if (cursor_block_shown && cursor_column >= 0) {
        set_colour(console_cursor_colour);
        double x0 = console_char_width * cursor_column, x1 = console_char_width * (cursor_column + 1);
        glBegin(GL_QUADS);
        glVertex2d(x0, 6);
        glVertex2d(x1, 6);
        glVertex2d(x1, console_char_height + 6);
        glVertex2d(x0, console_char_height + 6);
        glEnd();
    }
    set_colour(console_text_colour);
    double y = 9.0;
    for (int i = 0; i < kConsoleLines; i++) {
        const char* line = console_ring[(console_line + i) % kConsoleLines];
        if (line[0]) {
            // The raster position takes the current colour when it is set, so the text colour must
            // be chosen before this.
            glRasterPos3f(9.0f, static_cast<float>(y), 0.0f);
            for (const char* p = line; *p; p++) glutBitmapCharacter(console_font, static_cast<unsigned char>(*p));
            // Tested after drawing, so one line beyond the top edge may still be painted before
            // the loop ends.
            if (y > height) break;
        }
        y += console_line_spacing;
    }
    glutSwapBuffers();
}

void redisplay_window(int slot) {
    // The dirty flag is raised even without graphics or an open window.
    if (slot == VIEW_WINDOW) params.dirty = 1;
    if (!graphics_enabled || slot < 0 || slot >= kWindowSlots || !window_table[slot].open) return;
    glutSetWindow(window_table[slot].id);
    glutPostRedisplay();
    if (slot != VIEW_WINDOW) select_view_window();
}

void redisplay_view_window() {
    params.dirty = 1;
    if (!view_window_live()) return;
    glutSetWindow(window_table[VIEW_WINDOW].id);
    glutPostRedisplay();
}

void post_view_redisplay() { redisplay_view_window(); }

// freeglut ends the process when asked to redisplay with no window made yet.
void postRedisplayForWindow() {
    if (view_window_live()) glutPostRedisplay();
}

static void draw_chars(void* font, const char* text) {
    for (const char* p = text; *p; p++) glutBitmapCharacter(font, static_cast<unsigned char>(*p));
}

// Without has_position the text continues at the current raster position, which each bitmap
// character advances.
void draw_text_string(int has_position, const char* text, double x, double y, double z) {
    if (stroke_text_mode || !graphics_enabled) return;
    if (has_position) glRasterPos3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    draw_chars(text_font, text);
}

void draw_string_in_font(void* font, const char* text, double x, double y, double z) {
    if (!graphics_enabled) return;
    glRasterPos3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    draw_chars(font, text);
}

void draw_string_8x13(const char* text, double x, double y, double z) {
    draw_string_in_font(GLUT_BITMAP_8_BY_13, text, x, y, z);
}

int bitmap_string_width(void* font, const char* text) {
    if (!graphics_enabled) return 0;
    int w = 0;
    for (const char* p = text; *p; p++) w += glutBitmapWidth(font, static_cast<unsigned char>(*p));
    return w;
}

int command_font_string_width(const char* text) { return bitmap_string_width(console_font, text); }

void scaled_text_stub(const char*, int, double) {}
