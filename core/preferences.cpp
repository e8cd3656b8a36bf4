// The preferences folder ~/.Quixoran: opening it (0700), the scripts run from it at start, the GUI
// preferences written into it at exit, and the guipref command those preferences consist of.
// Nothing is written into it in secure mode.
#include "core/preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/safe_file.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/runtime.h"
#include "core/screen_size.h"

// Stays empty until load_preferences has opened the folder; write_gui_preferences takes an empty
// value as "no folder" and writes nothing.
std::string preferences_dir;
// The folder with blanks, '%' and '#' written as "#%02x".
static std::string escaped_preferences_dir;
// Latched: once an opening sees params.Debug set, tracing stays on even if the parameter is
// cleared later.
static int prefs_debug = 0;
static int controls_memo_loaded = 0;
int www_no_warning = 0;

// GUI preference values kept here and saved in guipref.qxs.
int grid_view_show_labels = 0;
int grid_view_scissor = 0;
// The two integers of "guipref edit A B", kept in that order when read and when saved.
static int edit_tool_settings[2] = {0, 0};

static void prefs_trace(const std::string& text) {
    if (prefs_debug) print_std_string(text);
}

// The path goes into text_buffer before the folder is tried, so the buffer is overwritten on
// failure too; only the return value tells whether the path is usable.
int open_preferences_folder() {
    prefs_debug = params.Debug ? 1 : prefs_debug;
    prefs_trace("open_preferences_folder ():");
    const char* home = std::getenv("HOME");
    if (!home) {
        prefs_trace("environment variable `HOME' not set\n");
        return 0;
    }
    std::string path = std::string(home) + "/.Quixoran";
    std::snprintf(text_buffer, sizeof text_buffer, "%s", path.c_str());
    prefs_trace("Looking for application folder `" + path + "'.\n");
    // Creating first and looking afterwards leaves no gap between a test and the mkdir. A folder
    // that already exists keeps the mode it has; 0700 applies only to a new one.
    int r = mkdir(path.c_str(), 0700);
    if (r == 0) {
        prefs_trace("Folder created successfully\n");
        return 1;
    }
    if (r == -1) {
        struct stat st;
        // EEXIST also comes back for a plain file of that name, hence the directory test. stat
        // follows links, so a link to a directory is accepted.
        if (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            prefs_trace("Folder exists\n");
            return 1;
        }
        prefs_trace(errno == ENOENT ? "Path not found\n" : "errno not expected value\n");
        return 0;
    }
    prefs_trace("mkdir() return unexpected value of " + std::to_string(r) + "\n");
    return 0;
}

// '#' is escaped along with blank and '%' because it introduces the escapes: "a b#" becomes
// "a#20b#23", which can't be confused with a name that already held "#20".
std::string escape_file_name(const char* name) {
    if (!name) {
        report_message("!impossible situation");
        exit_program(1);
    }
    std::string out;
    for (const char* p = name; *p; p++) {
        if (*p == ' ' || *p == '%' || *p == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "#%02x", static_cast<unsigned char>(*p));
            out += hex;
        } else {
            out += *p;
        }
    }
    return out;
}

static bool exists_in_preferences(const std::string& name) {
    return access((preferences_dir + "/" + name).c_str(), F_OK) == 0;
}


void load_preferences() {
    if (!open_preferences_folder()) {
        prefs_trace("Can't open preferences folder");
        return;
    }
    // Copied at once, since text_buffer is a shared scratch buffer; exists_in_preferences below
    // depends on preferences_dir being set.
    preferences_dir = text_buffer;
    escaped_preferences_dir = escape_file_name(preferences_dir.c_str());
    // Registered only after the folder opened, so a failed start leaves no exit step behind.
    set_exit_step(EXIT_GUI_PREFERENCES, write_gui_preferences);
    const char* pref = "pref.qxs";
    if (exists_in_preferences(pref)) {
        if (graphics_enabled)
            execute_formatted_command("tfunc .02 <&%s", pref);
        else
            read_script_file((std::string("&") + pref).c_str());
    } else {
        prefs_trace(std::string("Preferences file `") + pref + "' not found.");
    }
    if (!graphics_enabled) return;
    char layout[64];
    // The screen size is part of the name, so each size has its own layout: a 1920x1080 screen
    // looks for winlayout_m_1920x1080.qxs.
    std::snprintf(layout, sizeof layout, "%s_%s_%dx%d.qxs", "winlayout", "m", screen_width(0), screen_height(0));
    const std::string memos[3] = {layout, "cpanelMemo.qxs", "guipref.qxs"};
    for (const std::string& m : memos) {
        if (exists_in_preferences(m)) {
            execute_formatted_command("tfunc .02 <&%s", m.c_str());
            if (m == "cpanelMemo.qxs") controls_memo_loaded = 1;
        } else {
            prefs_trace("Memo file `" + m + "' not found.");
        }
    }
}

Subscribers<FILE*> gui_preference_writers;

struct GuiPreferenceKeyword {
    // The pointer is kept, not the text, so the string must live as long as the program; a literal
    // does.
    const char* keyword;
    GuiPreferenceReader read;
};
// The list is a local static, built on first call, so a module may join from a static initializer
// whatever the order in which files are initialized.
static std::vector<GuiPreferenceKeyword>& gui_preference_keywords() {
    static std::vector<GuiPreferenceKeyword> keywords;
    return keywords;
}
// The first reader to join a keyword keeps it; a later join of the same spelling is ignored.
void join_gui_preference_keyword(const char* keyword, GuiPreferenceReader read) {
    for (const GuiPreferenceKeyword& k : gui_preference_keywords())
        if (std::strcmp(k.keyword, keyword) == 0) return;
    gui_preference_keywords().push_back({keyword, read});
}

void write_gui_preferences() {
    if (preferences_dir.empty()) return;
    // Through the output routine: the old file stays whole when the new one cannot be written.
    FILE* f = open_output_path(preferences_dir + "/guipref.qxs");
    if (!f) return;
    // Packs both switches into one number: scissor on with labels off gives 2, both on give 3.
    // guipref_command unpacks the same bits.
    std::fprintf(f, "guipref %s %d\n", "zoo", 2 * (grid_view_scissor ? 1 : 0) + (grid_view_show_labels ? 1 : 0));
    std::fprintf(f, "guipref %s %d %d\n", "edit", edit_tool_settings[0], edit_tool_settings[1]);
    // WWW carries no value: the line's presence means 1, and its absence leaves the variable at
    // its initial 0.
    if (www_no_warning) std::fprintf(f, "guipref %s\n", "WWW");
    gui_preference_writers.announce(f);
    finish_output(f, true);
}

// ints and reals run one behind argv: the value of argv[2] is ints[1]. For "guipref edit 3 5" that
// makes ints[1] 3 and ints[2] 5.
static int guipref_command(char argv[][kWordSize], int* ints, double* reals, unsigned char*, int argc) {
    if (argc < 1) return 1;
    const char* word = argv[1];
    if (match_abbrev_nocase(word, "zoo")) {
        grid_view_show_labels = ints[1] & 1;
        grid_view_scissor = (ints[1] >> 1) & 1;
    } else if (match_abbrev_nocase(word, "edit")) {
        edit_tool_settings[0] = ints[1];
        edit_tool_settings[1] = ints[2];
    } else {
        // Joined keywords are tried in joining order and before WWW, so the first one that the
        // word abbreviates takes the command.
        for (const GuiPreferenceKeyword& k : gui_preference_keywords())
            if (match_abbrev_nocase(word, k.keyword)) {
                k.read(argv[2], ints[2], ints[3], reals[2], reals[3]);
                return 1;
            }
        if (match_abbrev_nocase(word, "WWW")) www_no_warning = 1;
    }
    return 1;
}

void run_pasteboard_lines(int) {
    int number = 0;
    for (const std::string& text : pasteboard_strings()) {
        size_t start = 0;
        // "<=" lets an empty string, or the end after a final newline, count as one empty line:
        // "a\nb\n" runs "a", "b" and "".
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            std::printf("%d: %s\n", ++number, line.c_str());
            // Flushed so that the echoed line appears before whatever its command prints or does.
            std::fflush(stdout);
            execute_command_line(line.c_str());
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
}

void copy_to_pasteboard(int) {}

void register_preference_commands() { register_command("guipref", guipref_command); }
