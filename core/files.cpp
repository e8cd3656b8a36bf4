// Home folder, search paths and script files.
#include <cstdio>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/files.h"
#include "core/runtime.h"

int open_file_on_search_path(const char* name, const char* mode, FILE** stream) {
    *stream = std::fopen(name, mode);
    if (!*stream) {
        report_formatted_string("!can't open file `%s'", name);
        return 0;
    }
    return 1;
}

int read_script_file(const char* name) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "r", &f)) return 0;
    char line[kMaxInputLine + 1];
    while (std::fgets(line, sizeof line, f)) {
        if (execute_command_line(static_cast<const char*>(line)) == 0) break;
    }
    std::fclose(f);
    return 1;
}

std::string resource_dir;

int find_Quixoran_home() {
    resource_dir = home_dir + "/resource";
    return 1;
}

void read_startup_scripts(const char*) {}
