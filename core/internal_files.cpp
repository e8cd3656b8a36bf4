// Internal files and parameterised scripts. Each run walks its own copy of the lines, so a line
// that appends to, clears or re-reads files never pulls lines out from under the run.
#include "core/internal_files.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/platform/platform.h"
#include "core/strings.h"

namespace {
// Stores named lists of command lines in memory and replays them, or a script from disk, through
// the command executor. A name leads to a number and the number to the lines, so the by-name
// functions look up the number and pass it on. Both kinds of run collect their lines first, then
// execute them between enter_script_level and leave_script_level.
struct InternalFile {
    std::string name;
    std::vector<std::string> lines;
    bool open = true;
};
std::unordered_map<std::string, int> internal_file_ids;
std::unordered_map<int, InternalFile> internal_files;
int file_counter = 0;
}  // namespace

int create_internal_file(const std::string& name) {
    int number = ++file_counter;
    // Reusing a name points it at the new file; the older one stays in the second map, reachable
    // by its number only.
    internal_file_ids[name] = number;
    internal_files[number] = InternalFile{name, {}, true};
    return number;
}

void close_internal_file(int number) {
    auto it = internal_files.find(number);
    if (it != internal_files.end()) it->second.open = false;
}

void append_to_internal_file(int number, const std::string& text) {
    auto it = internal_files.find(number);
    if (it == internal_files.end()) return;
    if (!it->second.open) {
        report_formatted_string("!internal file `%s' is closed", it->second.name.c_str());
        return;
    }
    it->second.lines.push_back(text);
}

int internal_file_number(const std::string& name) {
    auto it = internal_file_ids.find(name);
    if (it == internal_file_ids.end()) {
        report_formatted_string("!can't find internal file `%s'", name.c_str());
        // Numbers start at 1, so 0 is free to mean "not found".
        return 0;
    }
    return it->second;
}

void append_to_internal_file_by_name(const std::string& name, const std::string& text) {
    int number = internal_file_number(name);
    if (number) append_to_internal_file(number, text);
}

void close_internal_file_by_name(const std::string& name) {
    int number = internal_file_number(name);
    if (number) close_internal_file(number);
}

int execute_internal_file(const std::string& name) {
    auto id = internal_file_ids.find(name);
    auto it = id == internal_file_ids.end() ? internal_files.end() : internal_files.find(id->second);
    if (it == internal_files.end()) {
        report_formatted_string("!can't find internal file `%s'", name.c_str());
        return 0;
    }
    // A refused level still returns 1, since 0 is kept for a missing file.
    if (!enter_script_level(":" + name)) return 1;
    std::vector<std::string> lines = it->second.lines;
    for (const std::string& line : lines) execute_command_line(line.c_str());
    leave_script_level();
    return 1;
}

// Because the counter is not reset, a number handed out before the clear can't later reach a
// different file.
void clear_internal_files() {
    internal_file_ids.clear();
    internal_files.clear();
}

int read_script_with_parameters(char argv[][kWordSize], int argc) {
    if (argc < 1) return 0;
    std::string file = argv[1];
    std::vector<std::string> values;
    // argc counts the words after argv[0], so argv[argc] is the last value and the bound is
    // inclusive.
    for (int i = 2; i <= argc; i++) values.push_back(argv[i]);
    FILE* f = nullptr;
    report_found_path = 1;
    if (!open_file_on_search_path(file.c_str(), "r", &f)) return 0;
    current_script_name = file;
    std::vector<std::string> names, lines;
    std::string line;
    int c;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        // Testing the end only after the line is collected keeps a last line that has no newline.
        more = c != EOF;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty()) continue;
        if (line.compare(0, 8, "% PARAM ") == 0) {
            std::vector<std::string> pieces = split_string(" ", line, true);
            // The first two pieces are "%" and "PARAM"; the rest are the names. After "% PARAM A
            // B", a read with the values 3 and 4 pairs A with 3 and B with 4.
            names.assign(pieces.begin() + (pieces.size() > 2 ? 2 : pieces.size()), pieces.end());
        }
        // Names apply from their own line onwards; lines before it are processed with an empty
        // name list.
        replace_all_pairs(line, names, values);
        lines.push_back(line);
    }
    std::fclose(f);
    if (!enter_script_level(file)) return 1;
    // Saved rather than set to 0 afterwards, so a script read from within another one restores the
    // outer state.
    int saved_reading = script_being_read;
    script_being_read = 1;
    for (const std::string& l : lines) {
        // Unlike an internal file, a script stops at an "exit" line or at the first command that
        // returns 0.
        if (l == "exit") break;
        if (execute_command_line(l.c_str()) == 0) break;
    }
    script_being_read = saved_reading;
    leave_script_level();
    command_result = 1;  // an exit or failed require inside ends only this script
    return 1;
}
