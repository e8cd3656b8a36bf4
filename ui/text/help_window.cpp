// The help window and the help command: a text file (a command's help page, the panel page's help,
// a script's help lines, a Lua file's marked help) shown in a window of its own that scrolls by
// dragging. Without graphics the shown lines go to the console: GLUT is never called then.
#include "ui/text/help_window.h"

#include <GL/freeglut.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/preferences.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

static void close_help_window();

namespace {

constexpr double kLineStep = 17.31;           // pixels from one baseline to the next
constexpr double kTextMargins = 80;           // above the first baseline and below the last one
constexpr int kHelpLineRead = 222;            // 221 characters and the terminator per piece read
constexpr int kWhatsNewEdition = 10;
constexpr double kNearCornerSquared = 17432;  // about 132 pixels from the top-left corner
const char* const kCloseLabel = "close window";
const char* const kTopicsPage = "help/topics.txt";

std::vector<std::string> help_lines;
int help_widest = 0;

struct HelpWindow {
    bool open = false;
    int id = 0;
    int width = 0, height = 0;
    double scroll = 0;
    bool near_corner = false, over_button = false;
    double last_corner_distance = 1e30;
    int press_y = 0;
    double press_scroll = 0;
    // Set by the reshape, in centred window coordinates (origin in the middle, y up).
    double close_label_x = 0, close_label_y = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double text_x = 0, first_baseline = 0, bottom_limit = 0, top_limit = 0;
    double half_width = 0, half_height = 0;
} win;

char panel_help_file[32];
bool whats_new_flag = true;
bool handoff = false;

// Skips or shows one line of a help file by the hide and show markers, the comment blocks and,
// in Lua files, the BEGIN HELP and END HELP lines. True when the line is shown.
struct HelpFilter {
    bool lua;
    bool skip;
    bool previous_closed_block = false;
    explicit HelpFilter(bool is_lua) : lua(is_lua), skip(is_lua) {}
    bool shown(const char* line) {
        if (previous_closed_block) skip = false;
        previous_closed_block = std::strncmp(line, "*/", 2) == 0;
        if (std::strncmp(line, "/*", 2) == 0) skip = true;
        if (std::strncmp(line, "%`-", 3) == 0) skip = true;
        if (std::strncmp(line, "%`+", 3) == 0) {
            skip = false;
            return false;
        }
        if (lua) {
            std::string t = trim_string(line, " \n\r\t\f\v");
            if (t == "BEGIN HELP") {
                skip = false;
                return false;
            }
            if (t == "END HELP") {
                skip = true;
                return false;
            }
        }
        return !skip;
    }
};

// The line ends at its first control character, tab, newline or byte above 127.
std::string shown_part(const char* line) {
    std::string s;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(line); *p; p++) {
        if (*p < 32 || *p > 127) break;
        s += static_cast<char>(*p);
    }
    return s;
}

void post_help_redisplay() {
    if (!win.open || !win.id) return;
    int current = glutGetWindow();
    glutSetWindow(win.id);
    glutPostRedisplay();
    if (current) glutSetWindow(current);
}

void help_reshape(int w, int h) {
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-w / 2.0, w / 2.0, -h / 2.0, h / 2.0, 0.5, -0.5);
    glMatrixMode(GL_MODELVIEW);
    win.close_label_y = -h / 2.0 + 20;
    win.x0 = win.close_label_x - 5;
    win.x1 = -win.x0;
    win.y0 = win.close_label_y - 7;
    win.y1 = win.close_label_y + 20;
    win.bottom_limit = win.y1 + 5 + 12.5;
    win.top_limit = h / 2.0 + 10;
    glViewport(0, 0, w, h);
    win.width = w;
    win.height = h;
    win.half_width = w / 2.0;
    win.half_height = h / 2.0;
    win.text_x = 5 - w / 2.0;
    win.first_baseline = h / 2.0 - 15;
}

void filled_rect(double x0, double y0, double x1, double y1, double z) {
    glBegin(GL_POLYGON);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
    glEnd();
}

void help_display() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (win.over_button) glColor3d(1, 0.8, 0.6);
    else glColor3d(1, 0.6, 0.4);
    filled_rect(win.x0, win.y0, win.x1, win.y1, 0);
    if (win.near_corner) {
        glColor3d(1, 0, 0);
        filled_rect(win.x0 - 5, win.y0 - 5, win.x1 + 5, win.y1 + 5, 0.2);
    }
    glColor3d(1, 1, 1);
    double y = win.first_baseline + win.scroll;
    for (const std::string& line : help_lines) {
        if (y < win.bottom_limit) {
            draw_string_8x13("More....", win.text_x, y - kLineStep, 0);
            draw_string_8x13("(click and drag text)", win.text_x, y - 2 * kLineStep, 0);
            break;
        }
        if (y < win.top_limit) draw_string_in_font(GLUT_BITMAP_9_BY_15, line.c_str(), win.text_x, y, 0);
        y -= kLineStep;
    }
    glColor3d(0, 0, 0);
    draw_string_in_font(GLUT_BITMAP_HELVETICA_18, kCloseLabel, win.close_label_x, win.close_label_y, -0.2);
    glutSwapBuffers();
}

void help_mouse(int, int state, int, int y) {
    if (state == GLUT_DOWN) {
        win.press_y = y;
        win.press_scroll = win.scroll;
    }
    if (win.over_button) close_help_window();
}

void help_motion(int, int y) {
    double s = win.press_scroll + (win.press_y - y);
    win.scroll = s > 0 ? s : 0;
    post_help_redisplay();
}

void help_passive_motion(int x, int y) {
    double mx = x - win.width / 2.0, my = (win.height - y) - win.height / 2.0;
    double dx = mx + win.width / 2.0, dy = my - win.height / 2.0;
    double d2 = dx * dx + dy * dy;
    bool near = d2 < kNearCornerSquared && d2 < win.last_corner_distance;
    win.last_corner_distance = d2;
    bool over = win.x0 < mx && mx < win.x1 && win.y0 < my && my < win.y1;
    bool changed = near != win.near_corner || over != win.over_button;
    win.near_corner = near;
    win.over_button = over;
    if (changed) post_help_redisplay();
    if (near)
        print_formatted_string("\n\n\n\n *** Use the `%s' button to close the help window.\n"
                               "     The close window gadget will close Quixoran!\n",
                               kCloseLabel);
}

void help_special_key(int key, int x, int y) {
    if (handoff) {
        if (window_keys.special) window_keys.special(key, x, y);
        return;
    }
    if (key != GLUT_KEY_F1 || !whats_new_flag || preferences_dir.empty()) return;
    write_whats_new_marker(preferences_dir.c_str());
}

// The window manager's close gadget closes this window alone (the start-up lets freeglut go on
// after any window is closed). freeglut makes the closing window current; a window we destroyed
// ourselves (closed, or replaced by a new load) is no longer win.id when its late notice arrives.
void help_window_destroyed() {
    if (!win.id || glutGetWindow() != win.id) return;
    win.open = false;
    win.id = 0;
}

uint64_t clear_handoff(uint64_t value) {
    handoff = false;
    return value;
}

}  // namespace

bool write_whats_new_marker(const char* folder) {
    std::string path = std::string(folder) + "/whatsnew.dat";
    FILE* f = open_output_path(path, false, false);
    if (!f) return false;
    std::fprintf(f, "%d\n", kWhatsNewEdition);
    if (std::fclose(f) != 0) return false;
    print_std_string("\n\nNot showing `What's New' upon next startup.\n\n");
    return true;
}

HelpWindowSize help_window_size(int lines, int max_width, int close_width, int screen_w, int screen_h) {
    int width = close_width + 20 > max_width + 10 ? close_width + 20 : max_width + 10;
    if (width >= screen_w - 10) width = screen_w - 10;
    if (width < 487) width = 487;
    // Room for every line between the first baseline (15 below the top) and the bottom limit
    // (57.5 above the bottom, over the close button), and a little more: a page of ordinary
    // length shows whole without a drag.
    double h = (lines - 1) * kLineStep + kTextMargins;
    if (h < 122.0) h = 122.0;
    int height = static_cast<int>(h);
    if (height > screen_h - 110) height = screen_h - 110;
    return {width, height};
}

static void open_help_window(int lines, int max_width) {
    if (win.open) close_help_window();
    int close_width = bitmap_string_width(GLUT_BITMAP_HELVETICA_18, kCloseLabel);
    win.close_label_x = -close_width / 2.0;
    win.open = true;
    HelpWindowSize size = help_window_size(lines, max_width, close_width, screen_pixels.width, screen_pixels.height);
    glutInitWindowSize(size.width, size.height);
    glutInitWindowPosition((screen_pixels.width - size.width) / 2, (screen_pixels.height - size.height) / 2);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    win.id = glutCreateWindow("Quixoran Help");
    glutDisplayFunc(help_display);
    glutMouseFunc(help_mouse);
    glutMotionFunc(help_motion);
    glutPassiveMotionFunc(help_passive_motion);
    glutReshapeFunc(help_reshape);
    glutSpecialFunc(help_special_key);
    glutCloseFunc(help_window_destroyed);
    glutPostRedisplay();
    glEnable(GL_DEPTH_TEST);
    win.near_corner = win.over_button = false;
    win.last_corner_distance = 1e30;
    win.scroll = 0;
    select_view_window();
}

static void close_help_window() {
    win.open = false;
    int id = win.id;
    win.id = 0;
    if (id && graphics_enabled) glutDestroyWindow(id);
    select_view_window();
}

bool help_window_open() { return win.open; }

std::vector<std::string> read_help_lines(FILE* f, bool script_file) {
    std::vector<std::string> lines;
    HelpFilter filter(script_file);
    char piece[kHelpLineRead];
    while (std::fgets(piece, sizeof piece, f))
        if (filter.shown(piece)) lines.push_back(shown_part(piece));
    return lines;
}

// In the window with graphics, on the console without; an empty text shows nothing.
static void show_help_lines(std::vector<std::string> lines) {
    help_lines = std::move(lines);
    help_widest = 0;
    if (help_lines.empty()) return;
    if (graphics_enabled) {
        for (const std::string& l : help_lines) {
            int w = bitmap_string_width(GLUT_BITMAP_9_BY_15, l.c_str());
            if (w > help_widest) help_widest = w;
        }
        open_help_window(static_cast<int>(help_lines.size()), help_widest);
    } else {
        std::string all;
        for (const std::string& l : help_lines) all += l + "\n";
        print_std_string(all);
    }
}

static bool read_help_file(const char* path, bool quiet, std::vector<std::string>* lines) {
    FILE* f = nullptr;
    try_home_once = 1;
    int opened = quiet ? open_file_on_search_path_quietly(path, "r", &f) : open_file_on_search_path(path, "r", &f);
    if (!opened || !f) return false;
    *lines = read_help_lines(f, has_suffix_nocase(".lua", path));
    std::fclose(f);
    return true;
}

// Reads the file (search path, then the home folder) and shows its lines: in the help window with
// graphics, on the console without. False only when the file cannot be opened.
static bool load_help_text(const char* path) {
    std::vector<std::string> lines;
    if (!read_help_file(path, false, &lines)) return false;
    show_help_lines(std::move(lines));
    return true;
}

// Every synonym shows the page of its list's first word, followed by the other names; any other
// word shows its own file on the read path (a topic page, or the user's own). The messages are "!"
// ones so that a second request in a run is printed as well.
static void show_command_help_page(const char* word) {
    std::string list = command_synonyms(word);
    std::vector<std::string> names = split_string(",", list.empty() ? std::string(word) : list, false);
    // A word names a file in a help folder, never a path elsewhere.
    bool plain = !names.empty() && names[0].find('/') == std::string::npos;
    std::string page = plain ? "help/" + names[0] + ".txt" : "";
    std::vector<std::string> lines;
    if (!plain || !read_help_file(page.c_str(), true, &lines)) {
        if (list.empty())
            report_formatted_string("!No help for command `%s' available yet: \"help\" lists the commands by topic",
                                    std::string(word).substr(0, 11).c_str());
        else
            report_formatted_string("!no help page for `%s'", names[0].c_str());
        return;
    }
    if (names.size() > 1) {
        std::string line = pluralize(static_cast<int>(names.size()) - 1, "alternate name") + ": ";
        for (const std::string& n : names)
            if (n != word) line += n + " ";
        lines.push_back(line);
    }
    show_help_lines(std::move(lines));
}

// The names a knot theorist gives a code or an action in two words ("help gauss code", "help
// planar diagram") lead to the page of the command or topic; so does any first word with a page of
// its own, whatever follows it ("help braid word", "help alexander polynomial").
static void show_phrase_help(const char* w1, const char* w2) {
    static const struct {
        const char* first;
        const char* second;
        const char* page;
    } phrases[] = {
        {"planar", "diagram", "pd"},     {"dowker", "thistlethwaite", "dt"}, {"dowker", "code", "dt"},
        {"dt", "code", "dt"},            {"pd", "code", "pd"},               {"knot", "table", "id"},
        {"mirror", "image", "mirror"},   {"knot", "name", "id"},             {"gauss", "code", "gauss"},
        {"braid", "word", "braid"},      {"braid", "closure", "braid"},
    };
    for (const auto& p : phrases)
        if (to_lower(w1) == p.first && to_lower(w2) == p.second) {
            show_command_help_page(p.page);
            return;
        }
    std::string list = command_synonyms(w1);
    std::string first = list.empty() ? std::string(w1) : split_string(",", list, false)[0];
    std::vector<std::string> lines;
    std::string page = "help/" + first + ".txt";
    if (first.find('/') == std::string::npos && read_help_file(page.c_str(), true, &lines)) {
        show_command_help_page(w1);
        return;
    }
    std::string phrase = std::string(w1).substr(0, 31) + " " + std::string(w2).substr(0, 31);
    report_formatted_string("!no help for `%s': \"help WORD\" shows the page of one word, \"help\" the topics",
                            phrase.c_str());
}

// "help" alone: the commands by topic, from "help/topics.txt".
static void show_help_topics() {
    std::vector<std::string> lines;
    if (!read_help_file(kTopicsPage, false, &lines)) return;
    show_help_lines(std::move(lines));
}

void show_panel_help() {
    if (!graphics_enabled) return;
    whats_new_flag = false;
    panel_help_file[0] = '\0';
    read_home_script("cpanel_help.qxs");
    if (std::strlen(panel_help_file) < 2 || !load_help_text(panel_help_file))
        report_message("!no help file available");
}

const char* panel_help_file_name() { return panel_help_file; }

static void set_panel_help_file(const char* name) { std::snprintf(panel_help_file, sizeof panel_help_file, "%s", name); }

// help panel FILE | help panel PAGE FILE | help panel PAGE SUB FILE: the file for the page (and
// sub-panel) on show; help popup FILE [handoff] | help popup close.
static void help_command(const char* w1, const char* w2, const char* w3, const char* w4, int int2, int int3, int count) {
    if (count == 0) {
        show_help_topics();
        return;
    }
    if (count == 1) {
        show_command_help_page(w1);
        return;
    }
    bool window_form = match_abbrev_nocase(w1, "panel") || match_abbrev_nocase(w1, "popup");
    if (!window_form) {
        show_phrase_help(w1, w2);
        return;
    }
    if (!graphics_enabled) return;
    if (match_abbrev_nocase(w1, "panel")) {
        if (count == 2) {
            set_panel_help_file(w2);
        } else if (count == 3 || count == 4) {
            int page = int2;
            panel_number_from_name(w2, &page);
            if (page < 0 || page > 31 || (1 << page) != current_panel_page) return;
            if (count == 3) {
                set_panel_help_file(w3);
            } else if (int3 >= 0 && int3 <= 30 && (1 << int3) == current_subpanel) {
                set_panel_help_file(w4);
            }
        }
    } else if (match_abbrev_nocase(w1, "popup")) {
        bool hand = std::strcmp(w3, "handoff") == 0;
        if (!hand && match_abbrev_nocase(w2, "close")) {
            close_help_window();
            return;
        }
        handoff = hand;
        load_help_text(w2);
    } else {
        report_message("!unknown option");
    }
}

static int help_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    help_command(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argument_word(argv, 3, argc),
                 argument_word(argv, 4, argc), ints[1], ints[2], argc);
    return 1;
}

// "?" alone: where help is.
static int question_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_text("Type \"help\" for the commands by topic, \"help WORD\" or \"WORD ?\" for the page of one\n"
               "command (what it does, its forms, an example and related commands).\n");
    return 1;
}

void register_help_commands() {
    register_command("help", help_handler);
    register_command("?", question_handler);
    install_command_help(show_command_help_page);
    register_reset_hook(clear_handoff, "help window");
}
