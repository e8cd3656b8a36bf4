// Shell-like commands for scripts: the working directory and its stack, dates and clock texts,
// splitting a text, temporary files, finding a file, a pause and the empty command.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
#include "core/strings.h"
#include "core/switches.h"
#include "core/timespec.h"

// Where "date -info" sends the user: the C library's time-format reference.
static const char* kTimeFormatReference = "man7.org/linux/man-pages/man3/strftime.3.html";

// Folders that pushd left, the latest at the back, which is where popd returns to. In /a, "pushd
// /b" stores /a and moves to /b; popd then moves back to /a and leaves the stack empty.
static std::vector<std::string> directory_stack;

// Prints the current folder by running pwd as a command line, then just the top of the stack, or
// "empty".
static void show_directory_stack() {
    execute_command_line("pwd");
    print_std_string(directory_stack.empty() ? std::string("empty\n") : directory_stack.back() + "\n");
}

static int pwd_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_std_string(platform_current_directory() + "\n");
    return 1;
}

// The working folder decides which files the user's later relative names reach, so a knot
// file's command line may not move it.
static bool refuse_folder_change_from_file() {
    // cd, pushd and popd ask this before anything else, so a refused command leaves both the
    // folder and the stack as they were.
    if (!file_command_mode) return false;
    report_message("!secure mode: no change of folder from a knot file");
    return true;
}

static int cd_command(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    if (refuse_folder_change_from_file()) return 1;
    std::string dir = argv[1];
    // The empty name is caught before chdir and gets the same message as a folder that cannot be
    // entered.
    if (dir.empty() || chdir(dir.c_str()) != 0) report_formatted_string("!directory `%s' doesn't exists", dir.c_str());
    return 1;
}

static int pushd_command(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    if (refuse_folder_change_from_file()) return 1;
    std::string dir = argv[1];
    // The current folder has to be saved before chdir, since afterwards it is no longer known; a
    // failed change takes the entry off again, so the stack is unchanged.
    directory_stack.push_back(platform_current_directory());
    if (dir.empty() || chdir(dir.c_str()) != 0) {
        report_formatted_string("!directory `%s' doesn't exist", dir.c_str());
        directory_stack.pop_back();
        return 1;
    }
    if (params.Debug) show_directory_stack();
    return 1;
}

static int popd_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    if (refuse_folder_change_from_file()) return 1;
    if (directory_stack.empty()) {
        report_message("!directory stack empty");
        return 1;
    }
    // The entry is dropped only after the change succeeded. When the folder cannot be entered it
    // stays on the stack, which is shown instead, and popd can be tried again.
    if (chdir(directory_stack.back().c_str()) == 0)
        directory_stack.pop_back();
    else
        show_directory_stack();
    return 1;
}

static int noop_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

static int nap_command(char[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    // Waits only for a single numeric word; without one, or with a word that is no number, the
    // command returns at once.
    if (argc == 1 && (types[0] & (ARG_REAL | ARG_INT))) wait_seconds(doubles[0]);
    return 1;
}

static int date_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 1 && std::strcmp(argv[1], "-info") == 0) {
        execute_formatted_command("www %s", kTimeFormatReference);
        return 1;
    }
    std::string format = "%a %e %b %Y %T %Z";
    // The last word is the format and the first may be -u, so "date -u" keeps the default format,
    // "date -u iso" gives "%F %T %Z" in UTC, and "date %Y" gives the local year.
    if (argc > 0 && std::strcmp(argv[argc], "-u") != 0) format = std::strcmp(argv[argc], "iso") == 0 ? "%F %T %Z" : argv[argc];
    bool utc = argc > 0 && std::strcmp(argv[1], "-u") == 0;
    std::time_t now = std::time(nullptr);
    struct tm t;
    if (utc)
        gmtime_r(&now, &t);
    else
        localtime_r(&now, &t);
    char buf[102];
    size_t n = std::strftime(buf, sizeof buf, format.c_str(), &t);
    // strftime returns 0 when the text and its terminator do not fit in the 102 bytes. An empty
    // format gives 0 as well but is no error, so it passes and prints an empty line.
    if (n == 0 && !format.empty()) {
        report_message("!the date text does not fit in 101 characters");
        return 1;
    }
    buf[n] = '\0';
    std::string text = buf;
    // glibc calls the zone of gmtime_r GMT. The replacement runs over the finished text, so GMT
    // from the local zone or from the format itself is changed too.
    replace_all(text, "GMT", "UTC");
    print_std_string(text + "\n");
    return 1;
}

// Words count from 1 but the number arrays from 0, so the value of argv[2] is doubles[1]: "util
// ftime 90" formats 90. For sbd, ints[3] likewise belongs to the fourth word, after the two dates.
static int util_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int) {
    const char* word = argv[1];
    if (std::strcmp(word, "sbd") == 0) {
        std::string first = argv[2], second = argv[3];
        print_std_string(date_difference(first.c_str(), second.c_str(), ints[3] != 0) + "\n");
    } else if (std::strcmp(word, "UTC") == 0) {
        char buf[64];
        format_utc_time(buf);
        print_std_string(std::string(buf) + "\n");
    } else if (std::strcmp(word, "ftime") == 0) {
        print_std_string(format_duration(doubles[1]) + "\n");
    } else if (std::strcmp(word, "last") == 0) {
        print_std_string(last_loaded_file.empty() ? std::string("no last file loaded\n") : last_loaded_file + "\n");
    } else {
        print_std_string(std::string("unknown option `") + word + "'\nchoose from: UTC sbd ftime last\n");
    }
    return 1;
}

static int explode_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc < 2) {
        print_text("Usage: explode DELIMITER STRING [MAXLENGTH]\n");
        return 1;
    }
    // The length is taken from the third word, ints[2], only when there are exactly three words;
    // otherwise 0 is passed.
    for (const std::string& chunk : explode_string(argv[1], argv[2], argc == 3 ? ints[2] : 0))
        print_std_string(chunk + "\n");
    return 1;
}

static int tempfile_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // One word means removal and anything else means creation. The word is a prefix, so a name
    // printed earlier removes that file and any other file in its folder whose name begins the
    // same way.
    if (argc != 1) {
        print_std_string(make_temp_file_name() + "\n");
        return 1;
    }
    std::string prefix = argv[1];
    remove_temporary_files(prefix.c_str());
    return 1;
}

static int which_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc < 1) {
        print_text("Usage:\n");
        print_text("  which FILENAME\n");
        print_text("  finds where FILENAME is located\n");
        return 1;
    }
    std::string name = argv[1];
    int found = 0;
    std::string path = find_file_path(name.c_str(), &found);
    // The flag set by find_file_path decides, not whether the returned path is empty.
    if (found)
        print_std_string(path + "\n");
    else
        print_std_string("file `" + name + "' not found\n");
    return 1;
}

void register_shell_commands() {
    register_command("util", util_command);
    // show_directory_stack runs "pwd" by name, so this name has to stay registered.
    register_command("pwd,cwd", pwd_command);
    register_command("cd", cd_command);
    register_command("pushd", pushd_command);
    register_command("popd", popd_command);
    // The one command here registered with kOpenInClosedWorld, as echo is in core/scripts.cpp.
    register_command("noop,nop", noop_command, kOpenInClosedWorld);
    register_command("nap,pause", nap_command);
    register_command("date", date_command);
    register_command("explode", explode_command);
    register_command("tempfile", tempfile_command);
    register_command("which", which_command);
}
