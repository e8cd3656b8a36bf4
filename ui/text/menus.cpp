// The GLUT pop-up menus of the control-panel and command windows and what their entries do, the
// menu command that registers companion programs, and the colour-scheme entries of panel colmenu.
// Every action ends in a command line, a page switch or a file written here (Create Local).
#include "ui/text/menus.h"

#include <GL/freeglut.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

namespace {

// Builds a tree of GLUT menus once and turns the integer that GLUT passes to a callback into an
// action. Link entries become a key that is looked up in a table read on first use, then run as a
// www command; panel pages, layouts and colour schemes mostly end in command lines too.
// Colour-scheme entries may arrive before or after init_menus, but companion programs must be
// announced by the menu command before it, because the Extras menu is decided while building.
constexpr int kMaxColourSchemes = 20;

// The position in this vector is also the value of the GLUT entry, so it grows in step with the
// labels and entries must not be removed or reordered.
std::vector<std::string> colour_scheme_commands;
std::vector<std::string> colour_scheme_labels;  // kept for entries made before the menus exist

// Filled by menu_command and read by init_menus, which makes the Extras menu only when count is at
// least 1.
struct CompanionPrograms {
    bool facetmond = false, pictrovan = false;
    int count = 0;
} companions;

bool menus_built = false;
int colour_scheme_menu = 0;

// The addresses behind the link entries are settings: lines "KEY ADDRESS" of the resource file
// "menu_links.txt" (web1 .. web21, video1, video2, lua0 .. lua4), read at the first link chosen.
std::map<std::string, std::string> link_addresses;
bool links_read = false;

void read_link_addresses() {
    // Set before the open, so a file that can't be opened is reported once and not tried again;
    // later link choices then report a lacking address.
    links_read = true;
    std::string path = resource_dir + "/menu_links.txt";
    FILE* f = open_regular_file(path, "r");  // read at start: never a FIFO, never waiting
    if (!f) {
        report_formatted_string("!can't open file `%s'", path.c_str());
        return;
    }
    char line[600];
    while (std::fgets(line, sizeof line, f)) {
        char key[64], address[512];
        if (line[0] == '%' || line[0] == '#') continue;
        // The widths leave room for the terminator in key[64] and address[512]. A line with fewer
        // than two words is skipped, further words are ignored, and a repeated key takes the
        // address of its last line.
        if (std::sscanf(line, "%63s %511s", key, address) == 2) link_addresses[key] = address;
    }
    std::fclose(f);
}

void open_link(const std::string& key) {
    if (!links_read) read_link_addresses();
    auto it = link_addresses.find(key);
    if (it == link_addresses.end()) {
        report_formatted_string("!no address for the menu entry `%s'", key.c_str());
        return;
    }
    execute_command_line(("www " + it->second).c_str());
}

// GLUT adds to the current menu, which is the one last created or chosen with glutSetMenu. In
// init_menus the entries must therefore follow their own glutCreateMenu call directly.
void add_entry(const char* label, int value) { glutAddMenuEntry(label, value); }

}  // namespace

std::string menu_link_address(const char* key) {
    if (!links_read) read_link_addresses();
    auto it = link_addresses.find(key);
    return it == link_addresses.end() ? "" : it->second;
}

static void main_menu_selected(int v) {
    if (v == 1022) exit_program(0);
    if (v == 1) {
        execute_command_line("reset all");
        redisplay_view_window();
    }
}

// Three menus share this callback (the Velmora manuals, the manuals and WWW), so their values must
// not overlap. A value in the list becomes a settings key, for example 14 gives web14; a new entry
// needs its number here as well, or choosing it does nothing.
void web_menu_selected(int v) {
    static const int known[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 17, 18, 19, 20, 21};
    for (int k : known)
        if (k == v) {
            open_link("web" + std::to_string(v));
            if (v == 11) print_text("\n *** Warning: Super out of date and sometimes incorrect!\n");
            return;
        }
}

void video_menu_selected(int v) {
    if (v == 1 || v == 2) open_link("video" + std::to_string(v));
}

void script_menu_selected(int v) {
    if (v >= 0 && v <= 4) open_link("lua" + std::to_string(v));
}

void colour_scheme_menu_selected(int i) {
    if (i < 0 || i >= static_cast<int>(colour_scheme_commands.size())) return;
    // The entry runs from its own stored copy; the executor copies it once more.
    std::string command = colour_scheme_commands[i];
    execute_command_line(command.c_str());
}

int colour_scheme_entry_count() { return static_cast<int>(colour_scheme_commands.size()); }

void add_colour_scheme_entry(const char* label, const char* command) {
    // The test comes before the insertion: the twentieth entry is still accepted and the
    // twenty-first is reported and dropped.
    if (static_cast<int>(colour_scheme_commands.size()) >= kMaxColourSchemes) {
        report_message("!Too many entries in menu");
        return;
    }
    int index = static_cast<int>(colour_scheme_commands.size());
    colour_scheme_commands.emplace_back(command ? command : "");
    colour_scheme_labels.emplace_back(label ? label : "");
    // Before the menus exist the entry is only stored, and init_menus adds it later under the same
    // index. Afterwards it must be appended to the live menu here.
    if (menus_built && graphics_enabled) {
        // Adding an entry needs the colour-scheme menu to be current, so the caller's current menu
        // is put back afterwards. glutGetMenu gives 0 when there is none, and 0 is no menu that
        // could be set.
        int current = glutGetMenu();
        glutSetMenu(colour_scheme_menu);
        add_entry(colour_scheme_labels.back().c_str(), index);
        if (current) glutSetMenu(current);
    }
}

void control_panel_menu_selected(int v) {
    if (!window_table[PANEL_WINDOW].open) return;
    if (v == -1025) {
        read_home_script("cpanel_in_view.qxs");
        return;
    }
    if (v == -1024) {
        execute_command_line("panel memo");
        return;
    }
    // The blank and heading entries carry -1: they get as far as this redraw and the return to the
    // view window, but send no page command.
    redisplay_window(PANEL_WINDOW);
    select_view_window();
    // The value packs two numbers: 309 gives "panel set 9 3", 119 gives "panel set 19 1", and a
    // plain page such as 12 gives "panel set 12 0".
    if (v >= 0) execute_formatted_command("panel set %d %d", v % 100, v / 100);
}

static void window_layout_menu_selected(int v) {
    char name[kWordSize] = "";
    switch (v) {
        case 1: save_window_layout(0, name, 0); break;
        case 2: read_home_script("QXwinfo.qxs"); break;
        case 3: execute_command_line("wlay stan"); break;
        case 4: execute_command_line("wlay left"); break;
        case 5: execute_command_line("wlay right"); break;
        case 6: execute_command_line("wlay full"); break;
        case 7: execute_command_line("wlay compact"); break;
        case 9: save_window_layout(1, name, 0); break;
        default: break;
    }
}

// Create Local: a copy of the template (F with "-template" before its first ".") in the working
// folder, made with O_EXCL so an existing file (or one made meanwhile) is never overwritten.
void create_local_file(int v) {
    static const char* const names[] = {"quixoranrc.qxs", "DemoA.qxs", "DemoB.qxs"};
    if (v < 0 || v > 2) return;
    std::string file = names[v];
    // Tested before a file is opened or created, so in secure mode the function has no effect
    // beyond the message.
    if (secure_mode) {
        report_formatted_string("!secure mode: not writing to `%s'", file.c_str());
        return;
    }
    std::string tmpl = file;
    // Only the first dot is replaced: DemoA.qxs is read from DemoA-template.qxs.
    tmpl.replace(tmpl.find('.'), 1, "-template.");
    // The template is the program's own, from its home.
    const std::string own = home_script_path(tmpl.c_str());
    FILE* in = own.empty() ? nullptr : std::fopen(own.c_str(), "r");
    if (!in) {
        report_formatted_string("!can't open file `%s'", tmpl.c_str());
        return;
    }
    // The user's own file is never replaced: an existing name (or a link planted there) is refused.
    struct stat st;
    // lstat looks at the name itself and does not follow a link, so even a link whose target is
    // gone counts as existing.
    if (lstat(file.c_str(), &st) == 0) {
        report_formatted_string("!file `%s' already exists", file.c_str());
        std::fclose(in);
        return;
    }
    FILE* out = open_output_path(file);
    if (!out) {
        std::fclose(in);
        return;
    }
    char date[kDateTextSize];
    // A date that can't be formatted leaves the text empty; the header line is still written.
    if (!format_date(date, 0)) date[0] = '\0';
    std::fprintf(out, "%% created file %s\n", date);
    // A line longer than 101 characters is copied in several pieces. Nothing is lost or split in
    // the output, because fgets keeps the newline and fputs adds none.
    char piece[102];
    while (std::fgets(piece, sizeof piece, in)) std::fputs(piece, out);
    std::fclose(in);
    // Buffered output may fail only when it is flushed here, so success is announced after the
    // close has reported no error.
    if (std::fclose(out) != 0) return;
    print_formatted_string("created `%s' in current working directory\n", file.c_str());
    print_text("open this file in an editor suitable for writing code\n");
    print_text("you may have to rerun Quixoran after editing the file\n");
}

// The companion programs start through the platform's launcher from an argument vector (the
// stand-in for "open -a NAME"); a missing program is reported by the launcher.
static void extras_menu_selected(int v) {
    const char* name = v == 11 ? "Fcmdr" : v == 12 ? "Pct00r" : nullptr;
    if (!name) return;
    // Both notify commands are issued before the launch, so listening and the name are requested
    // ahead of the program's start.
    execute_command_line("notify listen on");
    execute_formatted_command("notify name %s", name);
    spawn_detached({v == 11 ? "Facetmond" : "pictrovan"});
}

// Menus are made from the leaves to the root, because glutAddSubMenu needs the id of a submenu
// that already exists. Changing the order of the blocks would use ids before they are set.
void init_menus() {
    if (menus_built || !graphics_enabled || unattended_run) return;
    // This return leaves menus_built false, so a later call can still build the menus once one of
    // the two windows is open.
    if (!window_table[PANEL_WINDOW].open && !window_table[COMMAND_WINDOW].open) return;
    if (params.Debug) {
        std::fputs("Initializing menus.\n", stdout);
        std::fflush(stdout);
    }
    menus_built = true;
    int velmora = glutCreateMenu(web_menu_selected);
    add_entry("Tangle Primer", 5);
    add_entry("Velmora-X Manual", 6);
    add_entry("Velmara-X Examples", 7);
    add_entry("Velmora-R Manual", 8);
    add_entry("Velmara-R Examples", 9);

    int manuals = glutCreateMenu(web_menu_selected);
    add_entry("An introduction to Quixoran (arXiv PDF)", 19);
    add_entry("Quixoran Manual (PDF)", 10);
    add_entry("Rough Guide to the Quixoran Demos (PDF)", 16);
    add_entry("Quixoran Manual (HTML)", 11);
    add_entry("Quixoran new commands (HTML)", 14);
    glutAddSubMenu("Velmora (PDF)", velmora);
    add_entry("Knot types from the HOMFLY-PT polynomial (arXiv PDF)", 20);

    colour_scheme_menu = glutCreateMenu(colour_scheme_menu_selected);
    // Entries registered earlier are added with their vector index, the value
    // colour_scheme_menu_selected uses to find the command.
    for (size_t i = 0; i < colour_scheme_labels.size(); i++)
        add_entry(colour_scheme_labels[i].c_str(), static_cast<int>(i));

    int panel = glutCreateMenu(control_panel_menu_selected);
    glutAddSubMenu("Colour scheme", colour_scheme_menu);
    // Values are decoded by control_panel_menu_selected as page plus 100 times the second number:
    // Velmora-X and Velmora-R are both page 9, with 3 and 2.
    static const struct {
        const char* label;
        int value;
    } pages[] = {{"Main", 0},         {"Dynamics", 12},
                 {"Sketch", 2},       {"Celtic Knotting", 23},
                 {"Edit", 7},         {"4D", 1},
                 {"Surface", 3},      {"Computations", 22},
                 {"Constructions", 19}, {"Export", 21},
                 {"Cubic Lattice Knots", 18}, {"Tangle Calculator", 14},
                 {"Velmora-X", 309},  {"Velmora-R", 209},
                 {"DemoA", 8},        {"DemoB", 11},
                 {"Benchmarks", 13},  {"   ", -1},
                 {"   ", -1},         {"---- Experimental: ----", -1},
                 {"   ", -1},         {"Proximity Maps", 20},
                 {"DNA Looping", 119}, {"Lorenz", 15},
                 {"Paint", 10},       {"???", 6}};
    for (const auto& p : pages) add_entry(p.label, p.value);
    // Decided once at build time; turning the memo on later does not take the entry out of the
    // menu.
    if (!panel_memo_enabled) {
        add_entry("  ", -1);
        add_entry("Remember Control Panel Settings", -1024);
    }
    add_entry("  ", -1);
    add_entry("Control Panel in View Window", -1025);

    int layout = glutCreateMenu(window_layout_menu_selected);
    add_entry("standard", 3);
    add_entry("left", 4);
    add_entry("right", 5);
    add_entry("compact", 7);
    add_entry("fullscreen", 6);
    add_entry("----", 0);
    add_entry("Save layout", 1);
    add_entry("Restore layout", 2);
    add_entry("Save this layout as default", 9);

    int www = glutCreateMenu(web_menu_selected);
    add_entry("Quixoran Site", 1);
    add_entry("Quixoran Download Site", 2);
    add_entry("PostScript Examples", 4);
    add_entry("Knotting Tools", 17);
    add_entry("Quixoran Users Group on Facebook", 21);
    add_entry("Thesis: Computing with knotted curves", 18);

    int video = glutCreateMenu(video_menu_selected);
    add_entry("Create a Project Directory", 2);
    add_entry("Setup a Default Window Layout", 1);

    int local = glutCreateMenu(create_local_file);
    add_entry("quixoranrc.qxs", 0);
    add_entry("DemoA.qxs", 1);
    add_entry("DemoB.qxs", 2);

    int lua = glutCreateMenu(script_menu_selected);
    add_entry("Lua (programming language) - Wikipedia", 3);
    add_entry("The Programming Language Lua (lua.org)", 0);
    add_entry("Documentation", 1);
    add_entry("Reference Manual (Lua 5.5)", 2);
    add_entry("Lua Tutorial - Tutorials Point", 4);

    // GLUT numbers menus from 1, so 0 can stand for no Extras menu when the main menu is put
    // together.
    int extras = 0;
    if (companions.count >= 1) {
        extras = glutCreateMenu(extras_menu_selected);
        if (companions.facetmond) add_entry("Facetmond", 11);
        if (companions.pictrovan) add_entry("pictrovan", 12);
    }

    int main_menu = glutCreateMenu(main_menu_selected);
    glutAddSubMenu("Window Layout", layout);
    glutAddSubMenu("Control Panel", panel);
    glutAddSubMenu("WWW", www);
    glutAddSubMenu("YouTube", video);
    glutAddSubMenu("Manuals", manuals);
    glutAddSubMenu("Create Local", local);
    glutAddSubMenu("Lua", lua);
    if (extras) glutAddSubMenu("Extras", extras);
    add_entry("reset all", 1);
    add_entry("exit", 1022);

    // glutAttachMenu ties the current menu to the current window, so both are set on each pass. A
    // closed window, or one without a valid id, is skipped.
    for (int slot : {PANEL_WINDOW, COMMAND_WINDOW}) {
        const WindowRecord& w = window_table[slot];
        if (!w.open || w.id == no_window_id || w.id <= 0) continue;
        glutSetWindow(w.id);
        glutSetMenu(main_menu);
        glutAttachMenu(GLUT_RIGHT_BUTTON);
    }
    // The loop changed GLUT's current window; the view window is made current again for the
    // drawing code that follows.
    select_view_window();
}

int companion_program_count() { return companions.count; }

// The word must match exactly, capitals included. Any other word changes nothing, and the result
// is 1 in either case.
static int menu_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    const char* w = argument_word(argv, 1, argc);
    if (std::strcmp(w, "Facetmond") == 0) {
        companions.facetmond = true;
        companions.count++;
    } else if (std::strcmp(w, "Pictrovan") == 0) {
        companions.pictrovan = true;
        companions.count++;
    }
    return 1;
}

void register_menu_commands() {
    register_command("menu", menu_command);
    // Installs the function as a hook, so the panel code can add colour schemes without calling
    // this file directly.
    panel_services.add_colour_menu_entry = add_colour_scheme_entry;
}
