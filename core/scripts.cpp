// Running command scripts line by line: script files, the start-up scripts and named files,
// with the read and echo commands. Every reader keeps its own line buffer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/internal_files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/module_state.h"

std::string current_script_name;
int script_being_read = 0;
int script_continue = 1;

// Each level holds a line buffer and the executor's frames, so a script that reads itself would
// otherwise run until the stack is gone.
static int script_depth = 0;

bool enter_script_level(const std::string& name) {
    if (script_depth >= kMaxScriptDepth) {
        report_format("!script `%.200s' nested more than %d deep: not read", name.c_str(), kMaxScriptDepth);
        return false;
    }
    script_depth++;
    return true;
}

void leave_script_level() { script_depth--; }

// Lines of at most 279 characters; a longer one is refused whole and the script goes on.
static constexpr int kScriptLineSize = 280;

// Runs the lines of an open stream until its end or until the executor returns 0. The exit
// command and a failed require end only this script, so the caller's line goes on.
static void run_stream_lines(FILE* f, bool check_non_ascii) {
    char line[kScriptLineSize];
    int saved_reading = script_being_read;
    script_being_read = 1;
    int got;
    while (keep_running && script_continue && (got = read_whole_line(f, line, sizeof line)) >= 0) {
        if (got == 0) continue;
        int r = execute_command_line(static_cast<const char*>(line));
        if (check_non_ascii && non_ascii_line_count >= 11) {
            report_message("File seems to contain non-ascii characters, ignoring remainder of file.");
            break;
        }
        if (r == 0) break;
    }
    script_being_read = saved_reading;
    // A stop ends every script it reached, not the ones read after them.
    if (!saved_reading) script_continue = 1;
    command_result = 1;
}

static int run_named_file(const char* folder, const char* name) {
    if (!folder || !folder[0]) return 0;
    std::string path = std::string(folder) + "/" + name;
    if (params.Debug) std::printf("Looking for `%s' ... ", path.c_str());
    bool not_regular = false;
    FILE* f = path.size() < 1022 ? open_regular_file(path, "r", &not_regular) : nullptr;
    if (not_regular) report_formatted_string("!not reading `%s': not a regular file", path.c_str());
    if (!f) {
        if (params.Debug) std::printf("not found.\n");
        return 0;
    }
    if (params.Debug) std::printf("found.\nReading file `%s' from directory `%s'.\n", name, folder);
    std::fflush(stdout);
    if (enter_script_level(name)) {
        run_stream_lines(f, false);
        leave_script_level();
    }
    std::fclose(f);
    return 1;
}

int read_script_file(const char* name_in) {
    if (!name_in) return 0;
    // Command lines from a knot file may not reach any script.
    if (file_command_mode) {
        report_formatted_string("!secure mode: not reading script `%s'", name_in);
        return 0;
    }
    std::string name = name_in;  // nested lines reuse the argument record the name may sit in
    size_t n = name.size();
    if (n >= 4 && name.compare(n - 4, 4, ".lua") == 0) {
        execute_command_line(("lua run " + name).c_str());
        return 1;
    }
    if (name[0] == ':') return execute_internal_file(name.substr(1));
    if (name[0] == '&') {
        if (name.size() == 1) return run_named_file(resource_dir.c_str(), "quixoranrc.qxs");
        return run_named_file(preferences_dir.c_str(), name.c_str() + 1);
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "r", &f)) return 0;
    current_script_name = name;
    if (params.Debug) print_std_string("Reading input from file `" + name + "'.\n");
    non_ascii_line_count = 0;
    if (enter_script_level(name)) {
        run_stream_lines(f, true);
        leave_script_level();
    }
    std::fclose(f);
    return 1;
}

static std::string local_date_text() {
    char buf[kDateTextSize];
    if (format_date(buf, 0) == 0) buf[0] = '\0';
    return buf;
}

// The user's own start-up script, made once in the preferences folder and never changed after.
static void create_user_startup_script() {
    std::string path = preferences_dir + "/quixoranrc.qxs";
    if (access(path.c_str(), F_OK) == 0) return;
    if (secure_mode) {
        report_formatted_string("!secure mode: not writing to `%s'", path.c_str());
        return;
    }
    // Through the output routine: a start cut short by a full disk leaves no half a script to be
    // run at every later start (it is made only when missing).
    FILE* f = open_output_path(path, false, false);
    if (!f) return;
    std::fprintf(f, "%% This is your User Quixoran Resource file `quixoranrc.qxs'\n");
    std::fprintf(f, "%% created on %s\n", local_date_text().c_str());
    std::fprintf(f, "%% and located in the folder %s\n", preferences_dir.c_str());
    std::fputs("%\n"
               "% Put your own customisations of the defaults here: this file is read every time\n"
               "% Quixoran starts, and upgrades of Quixoran never change it.\n"
               "%\n"
               "% USER CUSTOMIZATIONS\n"
               "%\n"
               "% The alias .user-reset is called after every reset or \"reset all\"; it is\n"
               "% initially the noop command. For example:\n"
               "%   alias .user-reset \"hstart = 77\"\n"
               "alias .user-reset \"noop\"\n"
               "% The alias may set one parameter or run any script.\n"
               "%\n"
               "% IMAGES\n"
               "%\n"
               "% The converters used by the pdfout and lximgout commands:\n"
               "%   pdfout path /usr/bin/ps2pdf\n"
               "%   lximgout path /usr/bin/convert\n",
               f);
    std::fputs("\nsilent = false\n", f);
    finish_output(f, !std::ferror(f));
}

// The user's home folder and the program's home are the user's own; any other working folder may
// have been filled by someone else.
bool working_folder_is_a_home() {
    // The kernel's name of the working folder has every link followed already, as realpath's has.
    std::string here = platform_current_directory();
    if (here.empty()) return false;
    for (const char* folder : {home_env, home_dir.c_str()})
        if (folder && *folder && resolved_path(folder) == here) return true;
    return false;
}

int run_working_folder_script(const char* name) {
    if (working_folder_is_a_home()) return run_named_file(".", name);
    if (access(name, F_OK) != 0) return 0;
    print_format("running `%s' of the working folder in the closed world\n", name);
    ClosedWorldScope closed;
    return run_named_file(".", name);
}

std::string home_script_path(const char* name) {
    if (!name || !*name || std::strstr(name, "..")) return "";
    for (const char* folder : {"basic", "special", "demos", "utilities", "resource", "resource/generic"}) {
        std::string path = home_dir + "/" + folder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return "";
}

int read_home_script(const char* name) {
    std::string path = home_script_path(name);
    if (path.empty()) {
        report_formatted_string("!can't open file `%s'", name);
        return 0;
    }
    return read_script_file(path.c_str());
}

std::string home_script_line(const char* name) {
    std::string path = home_script_path(name);
    // A missing file is named where it belongs: the script reader then says it cannot open it.
    return "<" + (path.empty() ? home_dir + "/basic/" + name : path);
}

void read_startup_scripts(const char*) {
    if (params.Debug) std::printf("\nLooking for `quixoranrc.qxs' files...\n");
    if (!run_named_file(resource_dir.c_str(), "quixoranrc.qxs"))
        std::fprintf(stderr, "\n  *** `quixoranrc.qxs' file not found!\n  *** Quixoran may not be properly installed.\n");
    if (!preferences_dir.empty()) create_user_startup_script();
    run_working_folder_script("quixoranrc.qxs");
}

static int read_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 0) return 1;
    if (argc == 1) {
        std::string name = argv[1];
        read_script_file(name.c_str());
    } else if (argc == 2 && std::strcmp(argv[2], "silent") == 0) {
        std::string name = argv[1];
        int saved = params.silent;
        params.silent = 1;
        read_script_file(name.c_str());
        params.silent = saved;
    } else {
        read_script_with_parameters(argv, argc);
    }
    command_result = 1;
    return 1;
}

static int echo_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 1 && std::strcmp(argv[1], "-f") == 0) {
        print_text("\t");
        return 1;
    }
    if (argc == 1 && std::strcmp(argv[1], "-p") == 0) {
        print_std_string(prompt);
        return 1;
    }
    bool no_newline = argc >= 1 && std::strcmp(argv[1], "-n") == 0;
    std::string line;
    bool first = true;
    for (int i = no_newline ? 2 : 1; i <= argc; i++) {
        if (!first) line += " ";
        first = false;
        line += std::strcmp(argv[i], "\\f") == 0 ? current_script_name : std::string(argv[i]);
    }
    if (!no_newline) line += "\n";
    print_std_string(line);
    return 1;
}

void register_script_commands() {
    register_command("read", read_command);
    register_command("echo", echo_command, kOpenInClosedWorld);
}

namespace {
const bool continue_registered =
    register_module_state("script continue", nullptr, [] { script_continue = 1; }, RESET_STEP_15);
}  // namespace
