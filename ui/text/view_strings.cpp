// The view-string slot table, its position codes, hit boxes and drawing, and the string and
// nstring commands.
#include "ui/text/view_strings.h"

#include <algorithm>
#include <GL/gl.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "render/scene/three_d_options.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_window.h"
#include "ui/text/txt.h"
#include "ui/windows/windows.h"

// Keeps a fixed table of labels for the view window and fills, draws and hit-tests it. Both
// commands end in place_text_string, whose argument count selects the operation. The string
// command stores a given position as kind 0, which draw_view_strings_overlay draws under the
// camera matrix; nstring turns edge codes into pixels, unprojects them and stores kind 1, with a
// click box when an action is given. Positions and boxes are worked out when the command runs, so
// drawing and hit testing only read the table.
ViewString view_strings[kViewStringSlots];
// A hint that lets find_view_string_at skip its scan. Replacing a clickable string with a plain
// one leaves it at 1, which costs only a fruitless scan; clear_view_strings lowers it.
int any_clickable_string = 0;
// The character nstring shows as a space, 0 for none: with '_' set, "a_b" is drawn as "a b".
// Clearing the strings keeps it; the reset does not.
char blank_character = 0;

void clear_view_strings() {
    any_clickable_string = 0;
    // Only slots in use are written: start-up clears the never-used table, and writing its zeros
    // would give it pages of its own.
    for (ViewString& s : view_strings) {
        if (!s.text[0] && !s.action[0] && !s.visible && !s.clickable) continue;
        s.text[0] = 0;
        s.action[0] = 0;
        s.visible = 0;
        s.clickable = 0;
    }
}

static bool slot_in_range(int slot) { return slot >= 0 && slot < kViewStringSlots; }

// Refuses an over-long text rather than cutting it, so a script sees its mistake.
static void set_slot_text(ViewString& s, const char* text) {
    // The longest text accepted has kViewStringText - 2 characters. On refusal the slot keeps its
    // old text.
    if (std::strlen(text) >= kViewStringText - 1) {
        report_message("!text is too long");
        return;
    }
    std::strcpy(s.text, text);
}

// The count decides what is touched: 0 clears the whole table, 1 toggles visibility, 2 replaces
// only the text. From 4 on the position and kind are stored and the string is shown, and from 5 on
// the font too.
void place_text_string(int kind, int slot, const Vec3& position, int font, const char* short_text,
                       const char* long_text, int count) {
    params.dirty = 1;
    if (view_subwindows) return;
    if (count == 0) {
        clear_view_strings();
        return;
    }
    // The slot is checked here too (the table has twenty entries), with nstring's message.
    if (!slot_in_range(slot)) {
        report_message("!Parameter out of bounds.");
        return;
    }
    ViewString& s = view_strings[slot];
    if (count == 1) {
        s.visible = !s.visible;
        return;
    }
    if (count == 2) {
        set_slot_text(s, short_text ? short_text : "");
        return;
    }
    if (count >= 4) {
        s.position = position;
        s.visible = 1;
        s.kind = kind;
    }
    if (count >= 5) s.font = font;
    set_slot_text(s, long_text ? long_text : "");
}

// Base and sign follow the edge letters; the first digit ends the code with its number.
int new_place_string_aux(const char* code, int extent, char* justification) {
    // With an extent of 800, "-10" gives 790, "+10" gives 10, "m-10" gives 390 and a bare "m"
    // gives 400. A sign after 'm' keeps the middle as base, which is what the comparisons with
    // half are for.
    int base = 0, sign = 1, half = extent / 2;
    *justification = 'l';
    for (const char* p = code; *p; p++) {
        char c = *p;
        if (c == '-') {
            if (base != half) base = extent;
            sign = -1;
        } else if (c == '+') {
            if (base != half) base = 0;
            sign = 1;
        } else if (c == 'm') {
            base = half;
            sign = 1;
        } else if (c == 'l' || c == 'c' || c == 'r') {
            *justification = c;
        } else if (c == 'f') {
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Read in 64 bits and kept within 2^24 pixels: farther is as far off screen, and the
            // text's box around the place must still be computable.
            constexpr long long kFar = 1LL << 24;
            long long offset = 0;
            // Stopping once the offset reaches 2^40 keeps the product far from 64-bit overflow
            // however many digits follow; the clamp then brings the result into range.
            for (; std::isdigit(static_cast<unsigned char>(*p)) && offset < (1LL << 40); p++) offset = offset * 10 + (*p - '0');
            return static_cast<int>(std::clamp<long long>(base + sign * offset, -kFar, kFar));
        } else {
            break;
        }
    }
    return base;
}

void new_place_string(int slot, const char* x_code, const char* y_code, const char* text, const char* action,
                      int count) {
    if (view_subwindows) return;
    if (count == 0) {
        clear_view_strings();
        return;
    }
    if (count == 1 && x_code[0] && std::strncmp("repos", x_code, std::strlen(x_code)) == 0) return;
    if (count == 2 && std::strcmp(x_code, "blank") == 0) {
        blank_character = y_code[0];
        return;
    }
    if (count < 3) return;
    if (!slot_in_range(slot)) {
        report_message("!Parameter out of bounds.");
        return;
    }
    // Checked before the slot is touched: set_slot_text would refuse the text too, but only after
    // the action and click box had been overwritten.
    if (std::strlen(text) >= kViewStringText - 1) {
        report_message("!text is too long");
        return;
    }
    std::string shown = text;
    if (blank_character)
        for (char& c : shown)
            if (c == blank_character) c = ' ';
    // Measured after the blanks are substituted, since justification and the click box depend on
    // the width as drawn.
    int w = bitmap_string_width(text_font, shown.c_str());
    make_view_window_current();
    const WindowRecord& win = window_table[VIEW_WINDOW];
    char jx = 'l', jy = 'l';
    int x = new_place_string_aux(x_code, win.width, &jx);
    // The code names the text's right end or centre, while drawing starts at the left: "r-10" in
    // an 800 pixel window with a 60 pixel text starts at 730.
    if (jx == 'r') x -= w;
    else if (jx == 'c') x -= w / 2;
    int y = new_place_string_aux(y_code, win.height, &jy);
    ViewString& s = view_strings[slot];
    Vec3 window_point = {double(x), double(y), 0.5}, position;
    unproject_camera(&position, &window_point);
    if (count < 5) {
        // The slot may have held a clickable string before, so its old action must go.
        s.clickable = 0;
        s.action[0] = 0;
    } else {
        s.clickable = 1;
        any_clickable_string = 1;
        // Unlike the text, an overlong action is cut to fit; strncpy then writes no terminator,
        // hence the next line.
        std::strncpy(s.action, action, kViewStringAction - 1);
        s.action[kViewStringAction - 1] = 0;
        // Counter-clockwise from the lower left, y up. find_view_string_at reads its limits from
        // particular corners, so the order must stay.
        const int corners[4][2] = {{x - 10, y - 10}, {x + w + 10, y - 10}, {x + w + 10, y + 20}, {x - 10, y + 20}};
        for (int k = 0; k < 4; k++) {
            s.box_window[k][0] = corners[k][0];
            s.box_window[k][1] = corners[k][1];
            // Depth 0.6 puts the box behind the text, which sits at 0.5.
            Vec3 wp = {double(corners[k][0]), double(corners[k][1]), 0.6};
            unproject_camera(&s.box[k], &wp);
        }
    }
    // Count 6 takes the full path, storing position, kind, font and text and making the string
    // visible.
    place_text_string(1, slot, position, 0, nullptr, shown.c_str(), 6);
}

// The mouse y counts from the top and is flipped to match the boxes. Where boxes overlap the
// highest slot wins, and a point exactly on an edge misses. Returns -1 for no hit.
int find_view_string_at(int x, int y) {
    if (!any_clickable_string) return -1;
    int yy = window_table[VIEW_WINDOW].height - y, hit = -1;
    for (int i = 0; i < kViewStringSlots; i++) {
        const ViewString& s = view_strings[i];
        if (!s.clickable) continue;
        if (s.box_window[0][0] < x && x < s.box_window[1][0] && s.box_window[1][1] < yy && yy < s.box_window[2][1])
            hit = i;
    }
    return hit;
}

// Red is in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
static void set_packed_colour(unsigned int c) {
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

void draw_view_window_text_strings(int kind) {
    if (!graphics_enabled) return;
    set_packed_colour(text_colour);
    for (const ViewString& s : view_strings) {
        if (!s.visible || s.kind != kind) continue;
        void* font = txt_font_handle(s.font);
        draw_string_in_font(font ? font : text_font, s.text, s.position.x, s.position.y, s.position.z);
        if (!s.clickable) continue;
        switch (s.highlight) {
            case 0: case 3: glColor3f(0.1f, 0.7f, 0.3f); break;
            case 1: glColor3f(0.7f, 0.1f, 0.3f); break;
            case 2: glColor3f(0.1f, 0.3f, 0.7f); break;
            default: break;
        }
        glBegin(GL_POLYGON);
        for (const Vec3& p : s.box) glVertex3d(p.x, p.y, p.z);
        glEnd();
        // The box changed the current colour, which the next string's text would otherwise take.
        set_packed_colour(text_colour);
    }
}

// Camera-space positions: drawn under the camera alone, without lighting or textures.
void draw_view_strings_overlay() {
    if (!graphics_enabled) return;
    bool any = false;
    // Looks for a visible kind 0 string first, so that a frame without one leaves the GL state
    // alone.
    for (const ViewString& s : view_strings) any = any || (s.visible && s.kind == 0);
    if (!any) return;
    // Saves the lighting and texture switches and the current colour. The matrix mode is not
    // covered and stays GL_MODELVIEW afterwards.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Replaces the matrix rather than multiplying it, so transformations applied to the scene do
    // not move these strings.
    glLoadMatrixd(base_view_matrix.m);
    draw_view_window_text_strings(0);
    glPopMatrix();
    glPopAttrib();
}

// The arrays are offset by one: ints[0] and argv[1] are both the first argument, so the text of
// the two-argument form is argv[2] and that of the full form argv[6].
static int string_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    Vec3 position = {doubles[1], doubles[2], doubles[3]};
    place_text_string(0, ints[0], position, ints[4], argv[2], argc >= 6 ? argv[6] : "", argc);
    return 1;
}

static int nstring_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    new_place_string(ints[3], argv[1], argv[2], argv[3], argv[5], argc);
    return 1;
}

// The hook's value is passed through unchanged.
static uint64_t reset_view_strings(uint64_t value) {
    clear_view_strings();
    blank_character = 0;
    return value;
}

void register_view_string_commands() {
    clear_view_strings();
    register_command("string", string_command);
    register_command("nstring", nstring_command);
    register_reset_hook(reset_view_strings, "view strings");
}
