// Owns the user buttons: the button command, the layout cursor, the panel language and the records
// that hold each button's command line.
#include "ui/panel/user_buttons.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Turns button command lines into panel objects and keeps a doubly linked record for each
// pressable one, tying its id to the command to run. A line either changes the layout cursor,
// speaks the short panel language or places a button or label. The panel language only writes full
// button lines and runs them through the interpreter, so they return to button_command and share
// its cursor. A press comes back as user_button_pressed with the id.
UserButtonLayout user_button_layout;
UserButton* user_buttons_head = nullptr;
static UserButton* user_buttons_tail = nullptr;

static int next_button_id = 0;
static std::string panel_language_name;
static bool panel_language_section = false;
// The y written into generated lines: 275 after a panel line, then -1 once a section title is
// placed, which leaves the row to the layout cursor.
static int panel_language_row_y = 0;

constexpr double kPanelWidth = 160;
// Bit 31 alone. Pages stop at 30, so an object with this mask matches none of them.
constexpr int kNoPageMask = static_cast<int>(0x80000000u);

// Frees the records but not the panel objects they point to, which keep their masks and callbacks.
void reset_user_buttons() {
    while (UserButton* b = user_buttons_head) {
        user_buttons_head = b->next;
        delete b;
    }
    user_buttons_tail = nullptr;
    next_button_id = 0;
    user_button_layout = UserButtonLayout();
    panel_language_name.clear();
    panel_language_section = false;
    panel_language_row_y = 0;
}

static void add_user_button(const char* command, int flags, int id, PanelObject* object) {
    UserButton* b = new UserButton{nullptr, user_buttons_tail, static_cast<short>(id), static_cast<unsigned short>(flags),
                                   1, command ? command : "", object};
    if (user_buttons_tail) user_buttons_tail->next = b;
    else user_buttons_head = b;
    user_buttons_tail = b;
    if (object) object->enabled = 1;
}

// Only takes the record out of the list; the caller still has to delete it.
static void unlink_user_button(UserButton* b) {
    if (b->prev) b->prev->next = b->next;
    else user_buttons_head = b->next;
    if (b->next) b->next->prev = b->prev;
    else user_buttons_tail = b->prev;
}

void user_button_pressed(int id) {
    UserButton* b = user_buttons_head;
    while (b && b->id != id) b = b->next;
    if (!b) return;
    if (b->enabled) {
        // The record may go while its command runs (a command that resets the panel); run a copy.
        std::string line = b->command;
        std::vector<char> text(line.begin(), line.end());
        text.push_back(0);
        run_command_line(text.data());
        print_text(prompt.c_str());
        if (params.Debug) std::fprintf(stderr, "Button #%d.\n", id);
    }
    if (b->flags & USER_BUTTON_ONCE) b->enabled = 0;
    if (b->flags & (USER_BUTTON_REMOVE | USER_BUTTON_REMOVE_QUIETLY)) {
        unlink_user_button(b);
        int previous_mask = b->object ? b->object->page_mask : 0;
        // The object is hidden, not freed. The visible list changes only when a page is set again,
        // so a quiet removal stays on the shown page until then.
        if (b->object) b->object->page_mask = kNoPageMask;
        if (!(b->flags & USER_BUTTON_REMOVE_QUIETLY) && previous_mask) show_panel_page(previous_mask);
        delete b;
    }
}

static void run_generated_line(const std::string& line) {
    // run_command_line takes a writable character array, so the string is copied with its closing
    // zero.
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    run_command_line(text.data());
}

static void button_panel_line(const char* word1, const char* word2, const char* word3) {
    if (std::strcmp(word1, "panel") == 0) {
        panel_language_name = word2;
        panel_language_row_y = 275;
        return;
    }
    char line[kWordSize * 3 + 64];
    if (std::strcmp(word1, "section") == 0) {
        // The title becomes a label (flag 4), 102 wide and 10 high, at the left margin (x = -2).
        panel_language_section = true;
        std::snprintf(line, sizeof line, "button %s \"%s\" nop -2 %d 102 10 4", panel_language_name.c_str(), word2,
                      panel_language_row_y);
        run_generated_line(line);
        panel_language_row_y = -1;
        return;
    }
    // The first button after a title starts a row of its own at the left margin (-2); later ones
    // follow the cursor (-1).
    int next_x = panel_language_section ? -2 : -1;
    panel_language_section = false;
    int w = 0;
    // A word such as 2x gives w = -2, which button_command reads as two columns wide.
    if (std::strlen(word3) >= 2 && word3[1] == 'x' && word3[0] >= '0' && word3[0] <= '9') w = -(word3[0] - '0');
    std::snprintf(line, sizeof line, "button %s \"%s\" \"%s\" %d %d %d 0", panel_language_name.c_str(), word1, word2,
                  next_x, panel_language_row_y, w);
    run_generated_line(line);
}

static bool unique_command_exists(const char* command) {
    for (UserButton* b = user_buttons_head; b; b = b->next)
        if (b->command == command) return true;
    return false;
}

static void button_command(const char* word1, int int1, const char* label, const char* command, int flags, int subpanel,
                    int count, double value2, double x, double y, double w, double h) {
    // A command that starts with < names a file; without that file no button is made.
    if (command[0] == '<' && !file_exists_on_search_path(command + 1)) {
        if (params.Debug) std::fprintf(stderr, "file `%s' not found\n", command + 1);
        return;
    }
    if (std::strncmp(label, "BFACF ", 6) == 0) {
        std::fprintf(stderr, " *** Ignoring button with label `%s'\n", label);
        return;
    }
    UserButtonLayout& L = user_button_layout;
    if (count <= 1) {
        if (count == 1 && match_abbrev(word1, "push")) {
            L.saved_x = L.x;
            L.saved_y = L.y;
        } else if (count == 1 && match_abbrev(word1, "pop")) {
            L.x = L.saved_x;
            L.y = L.saved_y;
        } else {
            print_std_string("not enough arguments\n");
        }
        return;
    }
    const std::string w1 = word1;
    if (w1 == "vspace") { L.vspace = value2; return; }
    if (w1 == "hspace") { L.hspace = value2; return; }
    if (w1 == "Nbuttons") { L.nbuttons = value2; return; }
    if (w1 == "height") { L.height = value2; return; }
    if (w1 == "pos") {
        // Columns count from 0. With the default layout a column is (160 - 25) / 4 = 33.75 wide,
        // so pos 2 puts x at 5 + 2 * 38.75 = 82.5.
        L.x = L.hspace + value2 * (L.column_width() + L.hspace);
        return;
    }
    if (w1 == "blank") {
        L.blank = label[0];
        return;
    }
    // Two or three words are the panel language. The lines it generates have more, so they cannot
    // end up here again.
    if (count <= 3) {
        button_panel_line(word1, label, count >= 3 ? command : "");
        return;
    }
    if ((flags & USER_BUTTON_UNIQUE) && unique_command_exists(command)) {
        if (params.Debug) std::fputs("Ignoring this button addition.\n", stderr);
        return;
    }
    const double cw = L.column_width();
    if (w <= 0) {
        // A width of zero or less counts columns and includes the gaps between them: -2 gives 2 *
        // 33.75 + 5 = 72.5, and 0 gives one column.
        double k = std::fmax(-w, 1);
        w = k * cw + (k - 1) * L.hspace;
    }
    if (h < 0.0001) h = L.height;
    if (x == -2) x = L.hspace;
    if (x < 0) {
        x = L.x;
        // By default the fourth column ends at 121.25 + 33.75 + 5 = 160 exactly, so the tolerance
        // keeps rounding from wrapping it. The fifth button goes to x = 5 one row down, at a lower
        // y since y grows upwards, and a y given with it is overridden.
        if (L.hspace + w + x <= kPanelWidth + 0.0001) {
            if (y < 0) y = L.y;
        } else {
            x = L.hspace;
            y = L.y - L.vspace - h;
        }
    } else if (y < 0) {
        // An explicit x without a y opens a new row below the cursor.
        y = L.y - L.vspace - h;
    }
    L.x = x + w + L.hspace;
    L.y = y;
    int page = int1;
    if (!panel_number_from_name(word1, &page)) return;
    // The limit of 30 keeps the shifts below within a positive int and leaves bit 31 to
    // kNoPageMask.
    if (page < 0 || page > 30 || subpanel < 0 || subpanel > 30) {
        report_message("!button: page or subpanel out of range");
        return;
    }
    const int page_bits = 1 << page, sub_bits = 1 << subpanel;
    // Labels get no record and no id, and keep the blank character as written; only button texts
    // have it replaced by a space.
    if (flags & USER_BUTTON_LABEL) {
        create_label_in_subpanel(label, page_bits, sub_bits, x, y, w, h);
    } else {
        std::string text = label;
        for (char& c : text)
            if (c == L.blank) c = ' ';
        PanelObject* o = create_button_in_subpanel(nullptr, user_button_pressed, next_button_id, text.c_str(), nullptr,
                                                   button_colour, button_colour, page_bits, sub_bits, x, y, w, h);
        if (!o) return;
        add_user_button(command, flags, next_button_id, o);
        // The id moves on only after the object was made, so the callback's id and the record's id
        // agree.
        next_button_id++;
    }
    if (page_bits == current_panel_page && control_panel_exists) {
        // Sets the same page again so that the new object enters the visible list.
        show_panel_page(page_bits);
        redisplay_window(PANEL_WINDOW);
        select_view_window();
    }
}

static int button_handler(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    // The command waits in a record for a later press: a knot file's command line may not leave one.
    if (file_command_mode) {
        report_message("!button: not allowed in a command of a knot file");
        return 1;
    }
    // The value arrays start at the first argument: words 4 to 7 (x, y, w, h) are doubles[3] to
    // doubles[6], and words 8 and 9 (flags, sub-panel) are ints[7] and ints[8].
    button_command(argument_word(argv, 1, argc), ints[0], argument_word(argv, 2, argc), argument_word(argv, 3, argc),
                   ints[7], ints[8], argc, doubles[1], doubles[3], doubles[4], doubles[5], doubles[6]);
    return 1;
}

void register_user_button_commands() { register_command("button", button_handler); }
