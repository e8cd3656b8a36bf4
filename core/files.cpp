// The search lists and the one routine that opens every data file of the program through them,
// with the path and home commands. Never writes a file in secure mode.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/module_state.h"

std::string resource_dir;
std::string last_loaded_file;
int report_found_path = 0;
int complain_on_open_failure = 1;
unsigned char try_home_once = 0;
std::string temporary_location;

// Front of each vector = the newest folder = searched first.
static std::vector<std::string> read_list, write_list, execute_list;
// The longest path the open routine builds; longer ones fail as "can't open".
static constexpr size_t kPathBufferSize = 1022;
static std::string last_found_path;

static std::vector<std::string>* list_for(char mode) {
    switch (mode) {
        case 'r': return &read_list;
        case 'w':
        case 'a': return &write_list;
        case 'x': return &execute_list;
        default: return nullptr;
    }
}

void add_search_dirs(const char* text, const char* mode) {
    if (!text || !mode) return;
    std::vector<std::string>* list = list_for(mode[0]);
    if (!list || mode[0] == 'a') return;
    std::vector<std::string> parts = split_string("|", text, true);
    list->insert(list->begin(), parts.begin(), parts.end());
}

std::vector<std::string> search_list(char mode) {
    std::vector<std::string>* list = list_for(mode);
    return list ? *list : std::vector<std::string>();
}

void clear_search_lists() {
    read_list.clear();
    write_list.clear();
    execute_list.clear();
    temporary_location.clear();
}

static bool mode_writes(const char* mode) { return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+'); }

FILE* open_regular_file(const std::string& path, const char* mode, bool* not_regular) {
    if (not_regular) *not_regular = false;
    // Non-blocking, so that a FIFO at the name answers at once instead of waiting for a writer;
    // anything but a regular file is then closed unread.
    const int access_mode = std::strchr(mode, '+') ? O_RDWR : O_RDONLY;
    int fd = open(path.c_str(), access_mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (not_regular) *not_regular = true;
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

// Set when a search met a folder of the name asked for (said in the search's complaint).
static bool open_met_folder = false;

// One attempt at one full path for reading. Returns 1 opened, 0 not opened.
static int try_open(const std::string& path, const char* open_mode, FILE** stream) {
    if (params.Debug >= 1000) std::printf("try `%s'\n", path.c_str());
    if (path.size() >= kPathBufferSize) {
        if (params.Debug >= 1000) std::printf("not found `%s'\n", path.c_str());
        return 0;
    }
    bool not_regular = false;
    *stream = open_regular_file(path, open_mode, &not_regular);
    // A folder of the name is not the file asked for: the search's complaint says so.
    struct stat st;
    if (!*stream && not_regular && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) open_met_folder = true;
    if (params.Debug >= 1000) std::printf("%s `%s'\n", *stream ? "found" : "not found", path.c_str());
    return *stream ? 1 : 0;
}

static int opened(const std::string& path) {
    last_found_path = path;
    if (report_found_path) std::snprintf(text_buffer, sizeof text_buffer, "%s", path.c_str());
    report_found_path = 0;
    complain_on_open_failure = 1;
    return 1;
}

int open_file_on_search_path(const char* name, const char* mode, FILE** stream) {
    *stream = nullptr;
    // The one more try at home belongs to this open alone, found on the lists or not: left set, it
    // sent a later open of another file (the quiet existence test before a real open) home.
    const bool home_too = try_home_once != 0;
    try_home_once = 0;
    if (!name || !mode || !mode[0]) {
        complain_on_open_failure = 1;
        return 0;
    }
    if (secure_mode && mode_writes(mode)) {
        report_formatted_string("!secure mode: not writing to `%s'", name);
        complain_on_open_failure = 1;
        report_found_path = 0;
        return 0;
    }
    std::string open_mode = mode[0] == 'x' ? std::string("r") : std::string(mode);
    bool writing = mode[0] == 'w' || mode[0] == 'a';
    if (writing) {
        // Every write goes out through the output routine: beside the target, renamed when whole.
        std::string path;
        *stream = open_output_file(name, mode[0] == 'a', complain_on_open_failure != 0, &path);
        if (*stream) return opened(path);
        complain_on_open_failure = 1;
        report_found_path = 0;
        return 0;
    }
    open_met_folder = false;
    if (!temporary_location.empty()) {
        std::string path = temporary_location + "/" + name;
        if (try_open(path, open_mode.c_str(), stream) > 0) {
            if (params.Debug) std::fprintf(stderr, "opened from temporary location `%s'\n", path.c_str());
            return opened(path);
        }
    }
    std::vector<std::string>* list = list_for(mode[0]);
    static const std::vector<std::string> working_only = {"."};
    // Before the home search has built the lists, files are found in the working directory.
    const std::vector<std::string>& folders = list && !list->empty() ? *list : working_only;
    if (list) {
        for (const std::string& folder : folders) {
            std::string path;
            if (name[0] == '/')
                path = name;
            else if (folder == ".")
                path = name;
            else
                path = folder + "/" + name;
            if (params.Debug) std::printf("looking for `%s'\n", path.c_str());
            if (try_open(path, open_mode.c_str(), stream) > 0) return opened(path);
            if (name[0] == '/') break;
        }
    }
    if (home_too) {
        std::string path = home_dir + "/" + name;
        if (try_open(path, open_mode.c_str(), stream) > 0) return opened(path);
    }
    if (complain_on_open_failure)
        report_formatted_string(open_met_folder ? "!`%s' is a folder, not a file" : "!can't open file `%s'", name);
    complain_on_open_failure = 1;
    report_found_path = 0;
    return 0;
}

int open_file_on_search_path_quietly(const char* name, const char* mode, FILE** stream) {
    complain_on_open_failure = 0;
    return open_file_on_search_path(name, mode, stream);
}

int file_exists_on_search_path(const char* name) {
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(name, "r", &f)) return 0;
    std::fclose(f);
    return 1;
}

std::string find_file_path(const char* name, int* found) { return find_path_on_search_path(name, "r", false, found); }

std::string find_path_on_search_path(const char* name, const char* mode, bool complain, int* found) {
    FILE* f = nullptr;
    report_found_path = 1;
    if (!complain) complain_on_open_failure = 0;
    int ok = open_file_on_search_path(name, mode, &f);
    report_found_path = 0;
    if (found) *found = ok;
    if (!ok) return "";
    std::fclose(f);
    return last_found_path;
}

int close_file(FILE* stream) {
    // The output routine has said why a written file could not be finished.
    if (stream && is_output_stream(stream)) return std::fclose(stream) == 0;
    if (!stream || std::fclose(stream) != 0) {
        report_message("!Error closing file");
        return 0;
    }
    return 1;
}

int copy_file_to_stream(const char* folder, const char* name, FILE* stream) {
    std::string path = folder ? std::string(folder) + "/" + name : std::string(name);
    FILE* f = path.size() < kPathBufferSize ? std::fopen(path.c_str(), "r") : nullptr;
    if (!f) {
        report_formatted_string("!can't find file %s", name);
        return 0;
    }
    char piece[200];
    while (std::fgets(piece, sizeof piece, f)) {
        if (stream == stdout)
            print_text(piece);
        else
            std::fputs(piece, stream);
    }
    std::fclose(f);
    return 1;
}

static void format_memory_size(char* buffer, size_t size, double bytes) {
    if (bytes <= 999999)
        std::snprintf(buffer, size, "%.0fk", bytes / 1e3);
    else if (bytes <= 9999999)
        std::snprintf(buffer, size, "%.2fM", bytes / 1e6);
    else if (bytes <= 99999999)
        std::snprintf(buffer, size, "%.1fM", bytes / 1e6);
    else if (bytes <= 999999999)
        std::snprintf(buffer, size, "%.0fM", bytes / 1e6);
    else
        std::snprintf(buffer, size, "%.3fG", bytes / 1e9);
}

std::string format_memory_size(double bytes) {
    char buf[64];
    format_memory_size(buf, sizeof buf, bytes);
    return buf;
}

static void print_folders(const std::vector<std::string>& list, const char* indent) {
    for (const std::string& f : list) print_std_string(indent + f + "\n");
}

static void add_folder_to_list(const std::string& folder, char mode) {
    // A folder a knot file adds would decide where the user's later commands find programs and files.
    if (file_command_mode) {
        report_message("!secure mode: no search folders from a knot file");
        return;
    }
    std::vector<std::string>* list = list_for(mode);
    if (!list) return;
    for (const std::string& f : *list)
        if (f == folder) {
            print_std_string("Directory `" + folder + "' was already in the path, adding to front.\n");
            break;
        }
    char m[2] = {mode, '\0'};
    add_search_dirs(folder.c_str(), m);
}

static int path_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 0) {
        print_text("Current execute path:\n");
        print_folders(execute_list, "   ");
        print_text("Current write path:\n");
        print_folders(write_list, "   ");
        print_text("Current read path:\n");
        print_folders(read_list, "   ");
        return 1;
    }
    if (argc == 1) {
        const char* word = argv[1];
        if (std::strcmp(word, "-home") == 0) {
            print_std_string(home_dir + "\n");
        } else if (word[0] == '-') {
            switch (word[1]) {
                case 'r': print_folders(read_list, ""); break;
                case 'w': print_folders(write_list, ""); break;
                case 'x':
                case 'X': print_folders(execute_list, ""); break;
                default: print_std_string(std::string("unknown option `") + word[1] + "'\n");
            }
        } else if (std::strcmp(word, "read") == 0) {
            std::string line;
            for (size_t i = 0; i < read_list.size(); i++) line += (i ? ":" : "") + read_list[i];
            print_std_string(line + "\n");
        } else {
            add_folder_to_list(word, 'r');
        }
        return 1;
    }
    const char* dir = argv[1];
    const char* mode = argv[2];
    if (match_abbrev(dir, "QXHOME")) {
        add_folder_to_list(home_dir + "/" + mode, 'r');
    } else if (match_abbrev(dir, "-temp")) {
        if (file_command_mode) {
            report_message("!secure mode: no search folders from a knot file");
            return 1;
        }
        temporary_location = mode;
        if (params.verbose) print_std_string("adding location `" + temporary_location + "' temporarily\n");
    } else if (std::strcmp(mode, "r") == 0 || std::strcmp(mode, "w") == 0 || std::strcmp(mode, "x") == 0) {
        add_folder_to_list(dir, mode[0]);
    } else {
        report_message("!usage: path DIRECTORY r|w|x");
    }
    return 1;
}

static int home_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_std_string(home_dir + "\n");
    return 1;
}

void register_search_path_commands() {
    register_command("path", path_command);
    register_command("home", home_command);
}

namespace {
// The search lists exactly as they were, and the temporary folder.
std::vector<std::string> kept_lists[3];
std::string kept_temporary;
const bool lists_registered = register_module_state(
    "search lists",
    [] {
        kept_lists[0] = read_list, kept_lists[1] = write_list, kept_lists[2] = execute_list;
        kept_temporary = temporary_location;
    },
    [] {
        read_list = kept_lists[0], write_list = kept_lists[1], execute_list = kept_lists[2];
        temporary_location = kept_temporary;
    });
}  // namespace
