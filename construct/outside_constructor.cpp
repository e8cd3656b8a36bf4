// Runs outside constructor programs and executes the command lines they print.
//
// The protocol: the program is started as  PATH BASE ITERATION PARAM...  (an argument vector, so no
// character of a parameter is interpreted by anyone). Its first output line must begin with
// "% Quixoran"; every later line not beginning with '%' is run as a command at once, in order;
// "% run again" asks for another run (with the next iteration number) after this one ends, and
// "% no temp files" keeps the files whose names begin with BASE, which are otherwise removed.
#include "construct/outside_constructor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/platform/child_process.h"
#include "core/platform/platform.h"
#include "core/runtime.h"

namespace {

constexpr size_t kConstructorLineLimit = 554;
constexpr int kMaxNesting = 16;  // constructors whose commands start constructors

double idle_limit_seconds = 600;  // a constructor may compute for minutes between lines
long max_lines_per_run = 1000000;
int max_runs = 10000;

bool basename_kept = false;
std::string kept_basename;
int nesting = 0;

// Where a constructor program lives: the execution search list, each candidate tested by opening it.
bool find_constructor_program(const std::string& file, std::string* path) {
    FILE* f = nullptr;
    report_found_path = 1;
    if (!open_file_on_search_path_quietly(file.c_str(), "x", &f)) {
        report_found_path = 0;
        return false;
    }
    std::fclose(f);
    *path = text_buffer;
    return true;
}

bool begins_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// The next output line. A line longer than the limit is refused whole: running its cut-off tail
// as a command of its own would run text the constructor never meant as one. *refused tells the
// caller that the line was dropped (its pieces read and discarded up to the end of the line).
ChildLineResult read_constructor_line(ChildProcess* child, const std::string& path, std::string* line, bool* refused) {
    *refused = false;
    ChildLineResult r = read_child_line(child, kConstructorLineLimit, idle_limit_seconds, line);
    if (r != kChildLine || line->size() < kConstructorLineLimit || line->back() == '\n') return r;
    while ((r = read_child_line(child, kConstructorLineLimit, idle_limit_seconds, line)) == kChildLine)
        if (line->back() == '\n') break;
    report_format("!constructor `%s' printed a line longer than %zu characters; not run", path.c_str(),
                  kConstructorLineLimit - 1);
    *refused = true;
    line->clear();
    return r == kChildEnd ? kChildLine : r;
}

// The search lists hold relative folders (the working folder first), and a path is only a full
// path when it names the same file from wherever the user stands.
std::string absolute_path(std::string path) {
    if (path.empty() || path[0] == '/') return path;
    while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
    std::string here = platform_current_directory();
    if (here.empty()) return path;
    return here + (here.back() == '/' ? "" : "/") + path;
}

// One run of the constructor. Returns false when the loop must end (failure, or no further run).
struct RunResult {
    bool ran = false;        // the output began correctly and had more than the first line
    bool run_again = false;
    bool keep_files = false;
};

RunResult run_constructor_once(const std::string& path, const std::string& base, int* iteration,
                               const std::vector<std::string>& parameters) {
    RunResult result;
    std::vector<std::string> args = {path, base, std::to_string(*iteration)};
    args.insert(args.end(), parameters.begin(), parameters.end());
    ChildProcess child;
    if (!start_child_reading_output(args, &child)) {
        report_message("!can't open output pipe!");
        return result;
    }
    std::string line;
    ChildLineResult r = read_child_line(&child, kConstructorLineLimit, idle_limit_seconds, &line);
    if (r == kChildSilent) {
        report_format("!constructor `%s' printed nothing for %.0f seconds; stopped", path.c_str(), idle_limit_seconds);
        finish_child(&child, true, 0);
        return result;
    }
    if (!begins_with(line, "% Quixoran")) {
        for (char& c : line)
            if (c == '\n') c = ' ';
        report_formatted_string("!constructor failed, returning: %s", line.c_str());
        finish_child(&child, false, 2);
        return result;
    }
    bool refused = false;
    r = read_constructor_line(&child, path, &line, &refused);
    if (r != kChildLine) {
        finish_child(&child, r == kChildSilent, 2);
        return result;
    }
    result.ran = true;
    *iteration += 1;
    long lines = 0;
    bool stopped = false;
    while (r == kChildLine) {
        if (refused) {
            // already reported; nothing of the line runs
        } else if (line[0] != '%') {
            execute_command_line(line.c_str());
        } else if (begins_with(line, "% run again")) {
            result.run_again = true;
        } else if (begins_with(line, "% no temp files")) {
            result.keep_files = true;
        }
        if (!keep_running) break;
        if (++lines >= max_lines_per_run) {
            report_format("!constructor `%s' printed more than %ld lines; stopped", path.c_str(), max_lines_per_run);
            stopped = true;
            break;
        }
        r = read_constructor_line(&child, path, &line, &refused);
    }
    if (r == kChildSilent) {
        report_format("!constructor `%s' printed nothing for %.0f seconds; stopped", path.c_str(), idle_limit_seconds);
        stopped = true;
    }
    finish_child(&child, stopped || !keep_running, 2);
    if (stopped) result.run_again = false;
    return result;
}

}  // namespace

void set_constructor_limits(double idle_seconds, long lines, int runs) {
    idle_limit_seconds = idle_seconds;
    max_lines_per_run = lines;
    max_runs = runs;
}

int construct_command(char argv[][kWordSize], int argc) {
    if (argc < 1) {
        report_message("!needs some parameters");
        return 1;
    }
    // The printed command lines reuse the argument record, so the words are copied first.
    std::vector<std::string> words;
    for (int k = 1; k <= argc; k++) words.emplace_back(argv[k]);
    return construct_with_words(words);
}

int construct_with_words(const std::vector<std::string>& words) {
    const size_t argc = words.size();
    if (argc < 1) {
        report_message("!needs some parameters");
        return 1;
    }
    if (argc == 2 && match_abbrev(words[0].c_str(), "-whereis")) {
        std::string file = "QX-cons-" + words[1], path;
        if (!find_constructor_program(file, &path)) {
            report_formatted_string("!constructor `%s' not found in path", file.c_str());
            return 1;
        }
        path = absolute_path(path);
        print_format("Constructor `%s' executable is `%s'\n", words[1].c_str(), path.c_str());
        std::string standard = absolute_path(helper_program_path(file));
        if (path != standard) print_format("Standard location is `%s'.\n", standard.c_str());
        return 1;
    }
    if (argc == 2 && match_abbrev(words[0].c_str(), "-basename")) {
        // The base name is a path every later constructor writes under and keeps.
        if (file_command_mode) {
            report_message("!secure mode: no constructor base name from a knot file");
            return 1;
        }
        kept_basename = words[1];
        basename_kept = true;
        return 1;
    }
    std::string file = "QX-cons-" + words[0], path;
    if (!find_constructor_program(file, &path)) {
        report_formatted_string("!constructor `%s' not found in path", file.c_str());
        return 1;
    }
    if (secure_mode) {
        report_formatted_string("!secure mode: not running constructor `%s'", file.c_str());
        return 1;
    }
    if (nesting >= kMaxNesting) {
        report_formatted_int("!constructors nested more than %d deep; not running another", kMaxNesting);
        return 1;
    }
    std::string base = basename_kept ? kept_basename : make_temp_file_name();
    bool remove_files = !basename_kept;
    std::vector<std::string> parameters(words.begin() + 1, words.end());
    nesting++;
    int iteration = 0;
    for (int run = 1; keep_running; run++) {
        RunResult r = run_constructor_once(path, base, &iteration, parameters);
        if (r.keep_files) remove_files = false;
        if (!r.ran || !r.run_again) break;
        if (run >= max_runs) {
            report_format("!constructor `%s' asked to run again more than %d times; stopped", file.c_str(), max_runs);
            break;
        }
    }
    nesting--;
    if (remove_files)
        remove_temporary_files(base.c_str());
    else if (basename_kept)
        execute_command_line("echo *** not removing temporary files");
    return 1;
}

// whereis NAME: where NAME is found on the read search path.
static int whereis_command(char argv[][kWordSize], int argc) {
    std::string name = argv[1];
    FILE* f = nullptr;
    report_found_path = 1;
    if (!open_file_on_search_path(name.c_str(), "r", &f)) {  // reports "can't open file" itself
        report_found_path = 0;
        return 1;
    }
    std::fclose(f);
    print_std_string(std::string(text_buffer) + "\n");
    return 1;
}

static int construct_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    return construct_command(argv, argc);
}

static int whereis_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    return whereis_command(argv, argc);
}

void register_outside_constructor_commands() {
    register_command("construct,cons", construct_handler);
    register_command("whereis", whereis_handler);
}
