// The command executor: every command line, from any source, is cleaned, split, evaluated into the
// argument record and dispatched here. It works on its own copy of each line, so nothing a nested
// command does can corrupt the rest of a line it came from.
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <poll.h>

#include "core/interrupt_check.h"
#include "core/clock.h"
#include "core/closed_world.h"
#include "core/command.h"
#include "core/input_watch.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/vec.h"
#include "core/module_state.h"

CommandArgs command_args;
int echo_commands = 0;
int line_mode_held = 0;
int non_ascii_line_count = 0;
int repeat_enabled = 0;

static ExecutorHooks hooks = {};

void install_executor_hooks(const ExecutorHooks& replacement) { hooks = replacement; }
const ExecutorHooks& executor_hooks() { return hooks; }

static int execute_owned_line(std::string& line);

bool match_abbrev(const char* word, const char* keyword) {
    if (!word || !keyword || !*word) return false;
    size_t n = std::strlen(word);
    if (n > std::strlen(keyword)) return false;
    return std::strncmp(word, keyword, n) == 0;
}

bool match_abbrev_nocase(const char* word, const char* keyword) {
    if (!word || !keyword || !*word) return false;
    size_t n = std::strlen(word);
    if (n > std::strlen(keyword)) return false;
    return strncasecmp(word, keyword, n) == 0;
}

bool match_abbrev_min(const char* word, const char* keyword, int n) {
    return match_abbrev_nocase(word, keyword) && static_cast<int>(std::strlen(word)) >= n;
}

bool match_abbrev_warn(const char* word, const char* keyword) {
    if (!match_abbrev(word, keyword)) return false;
    size_t wl = std::strlen(word), kl = std::strlen(keyword);
    if (wl < kl && wl <= 3 && elapsed_seconds() >= 10.0) {
        std::string w = "\n\n\nlength of `" + std::string(word) + "' (" + std::to_string(wl) +
                        ") is < 4, should match length of `" + keyword + "' (" + std::to_string(kl) + ")\n\n";
        console_write(w.c_str());
    }
    return true;
}

int strip_line_end(char* s) {
    int n = static_cast<int>(std::strlen(s));
    while (n > 0 && static_cast<signed char>(s[n - 1]) <= 13) s[--n] = '\0';
    return n;
}

// The word that starts at p: quoted (to the next quote, newline or end) or plain (to a space,
// newline or end). Returns the position after the word (after a closing quote).
static size_t scan_word(const std::string& s, size_t p, std::string* out) {
    out->clear();
    if (p < s.size() && s[p] == '"') {
        p++;
        while (p < s.size() && s[p] != '"' && s[p] != '\n') out->push_back(s[p++]);
        if (p < s.size() && s[p] == '"') p++;
    } else {
        while (p < s.size() && s[p] != ' ' && s[p] != '\n') out->push_back(s[p++]);
    }
    return p;
}

static void clear_args() {
    CommandArgs& a = command_args;
    for (int i = 0; i < kMaxWords; i++) a.arg_text[i][0] = '\0';
    std::memset(a.arg_int, 0, sizeof a.arg_int);
    std::memset(a.arg_double, 0, sizeof a.arg_double);
    std::memset(a.arg_type, 0, sizeof a.arg_type);
    a.arg_count = 0;
}

static bool put_slot(int k, const std::string& w) {
    if (w.size() >= kWordSize - 1) {
        report_message("!Error on command line!");
        return false;
    }
    std::memcpy(command_args.arg_text[k], w.c_str(), w.size() + 1);
    return true;
}

// "#N text": runs the text N times, each from a fresh copy.
static void repeat_command_line(const std::string& line) {
    int count = 0; // a '#' without a number repeats nothing
    read_leading_int(line.c_str() + 1, &count);
    // A closed-world line repeats only within its set's budget.
    if (count > 0 && !closed_world_spend("#", count)) return;
    if (graphics_enabled && count > 10000000) {
        report_formatted_int("Repeat count too large (%d), ignoring.", count);
        return;
    }
    if (count < 1) return;
    size_t p = 1;
    while (p < line.size() && line[p] == ' ') p++;
    std::string countword;
    p = scan_word(line, p, &countword);
    // The text starts after the one character that follows the count word.
    std::string text = p + 1 < line.size() ? line.substr(p + 1) : std::string();
    if (params.verbose > 1) print_text(format_to_string("Repeating %d times: >%s<\n", count, text.c_str()).c_str());
    repeat_enabled = 1;
    const unsigned mark = interrupt_count();  // a stop that the repeated command took ends the repetition too
    for (int i = 0; i < count && keep_running && repeat_enabled && closed_world_in_time("#") && !interrupted_since(mark);
         i++) {
        std::string copy = text;
        execute_owned_line(copy);
    }
}

// "<name": runs the named script; the rest of the line is ignored.
static void run_script_prefix(const std::string& line) {
    size_t p = 1;
    while (p < line.size() && line[p] == ' ') p++;
    std::string name;
    if (p < line.size() && line[p] == '"') {
        p++;
        while (p < line.size() && line[p] != '"' && line[p] != '\n') name.push_back(line[p++]);
    } else {
        while (p < line.size() && line[p] != ' ' && line[p] != '\n') name.push_back(line[p++]);
    }
    clear_args();
    if (!put_slot(0, name)) return;
    std::string copy = name;
    read_script_file(copy.c_str());
}

// Finds the operator position of an assignment in the first 20 characters, or -1.
static int assignment_position(const std::string& s) {
    int n = static_cast<int>(s.size() < 20 ? s.size() : 20);
    int ended = 0;
    for (int j = 0; j + 1 < n; j++) {
        char c = s[j], d = s[j + 1];
        if (c == ' ' && d == '=') return j;
        if (c != ' ' && (d == '=' || d == ' ')) {
            if (ended > 0) return -1;
            ended = 1;
            if (d == '=') return j;
        }
    }
    return -1;
}

static int first_word_of(const std::string& s, size_t from, std::string* out) {
    size_t p = from;
    while (p < s.size() && s[p] == ' ') p++;
    scan_word(s, p, out);
    return 0;
}

static int run_assignment(std::string& s, int j) {
    char op = s[j];
    bool compound = op == '+' || op == '-' || op == '*' || op == '/';
    if (static_cast<int>(s.size()) <= j + 2) {
        report_message("error setting parameter");
        return 1;
    }
    std::string before = s.substr(0, j + 1);
    if (compound) before[j] = ' ';
    std::string name, value;
    first_word_of(before, 0, &name);
    first_word_of(s, j + 2, &value);
    clear_args();
    if (!put_slot(0, name) || !put_slot(1, value)) return 1;
    int iv = 0;
    double dv = 0;
    if (parse_argument_value(value.c_str(), &iv, &dv) == ARG_BAD_NUMBER) return 1;
    command_args.arg_int[0] = iv;
    command_args.arg_double[0] = dv;
    // A closed-world line sets only the parameters registered as open there, to finite values.
    if (in_closed_world()) {
        const char* resolved = nullptr;
        if (!parameter_settable_in_closed_world(name.c_str(), &resolved) || !std::isfinite(dv)) {
            report_formatted_string("!closed world: setting `%s' is not allowed here", resolved);
            return 1;
        }
    }
    if (!compound) {
        set_parameter(name.c_str(), iv, dv);
    } else {
        // Read the parameter that the setter will resolve, so "i += 1" changes i itself.
        double current = 0;
        get_param_value(name.c_str(), -1, &current);
        double result;
        switch (op) {
            case '+': result = current + dv; break;
            case '-': result = current - dv; break;
            case '*': result = current * dv; break;
            default:
                // A slip of the keyboard must not end the session and lose the knot with it.
                if (dv == 0.0) {
                    report_message("!can't divide by zero");
                    return 1;
                }
                result = current / dv;
        }
        if (!std::isfinite(result)) {
            report_formatted_string("!value of %s would be out of range", name.c_str());
            return 1;
        }
        command_args.arg_double[0] = result;
        command_args.arg_int[0] = round_to_int(result);
        set_parameter(name.c_str(), command_args.arg_int[0], result);
    }
    if (match_abbrev(name.c_str(), "background")) {
        unsigned int packed = 0;
        char spec[kWordSize];
        std::snprintf(spec, sizeof spec, "%s", value.c_str());
        if (hooks.parse_colour && hooks.parse_colour(spec, &packed)) params.background = packed;
    }
    return 1;
}

static int split_and_dispatch(const std::string& s) {
    clear_args();
    std::string w;
    int k = 0;
    size_t p = 0;
    bool last_empty = false;
    while (true) {
        while (p < s.size() && s[p] == ' ') p++;
        if (k == kMaxWords) {
            if (p >= s.size()) break;
            report_formatted_int("!Tooo many arguments! Maximum is %d.", kMaxWords - 1);
            return 1;
        }
        p = scan_word(s, p, &w);
        if (!put_slot(k, w)) return 1;
        last_empty = w.empty();
        k++;
        if (p >= s.size()) break;
    }
    if (k > 0 && last_empty) {
        k--;
        command_args.arg_text[k][0] = '\0';
    }
    if (k == 0) return 1;
    CommandArgs& a = command_args;
    a.arg_count = k - 1;
    for (int i = 1; i <= a.arg_count; i++) {
        unsigned char t = parse_argument_slot(a.arg_text[i], &a.arg_int[i - 1], &a.arg_double[i - 1]);
        a.arg_type[i - 1] = t;
        if (t == ARG_BAD_NUMBER) return 1;
        if (a.arg_text[i][0] == '\\' && (t & 3)) {
            if (t & 1)
                std::snprintf(a.arg_text[i], kWordSize, "%f", a.arg_double[i - 1]);
            else
                std::snprintf(a.arg_text[i], kWordSize, "%d", a.arg_int[i - 1]);
        }
    }
    std::string line_copy = s;
    return dispatch_command(&line_copy[0], a.arg_text, a.arg_int, a.arg_double, a.arg_type, a.arg_count);
}

// Steps 1 to 10 on a line the executor owns.
static int execute_owned_line(std::string& line) {
    bool was_split = false;
    while (true) {
        if (!in_closed_world() && line_mode_held == 0 && hooks.line_mode_on && hooks.line_mode_on()) {
            if (hooks.run_line) hooks.run_line(line.c_str());
            return 1;
        }
        // The line is a C string: it ends at its first NUL, then loses its trailing control bytes.
        line.resize(std::strlen(line.c_str()));
        size_t n = line.size();
        while (n > 0 && static_cast<signed char>(line[n - 1]) <= 13) n--;
        line.resize(n);

        size_t guard = line.size() < 10 ? line.size() : 10;
        bool non_ascii = false;
        for (size_t i = 0; i < guard; i++)
            if (static_cast<unsigned char>(line[i]) >= 128) non_ascii = true;
        if (non_ascii) {
            if (line[0] == '%') return 1;
            report_message("!Input line contains non-ascii characters.");
            std::printf("bad input line: %s\n", line.c_str());
            std::fflush(stdout);
            // Only an unbroken run of refused lines means the input is not text.
            if (non_ascii_line_count >= 41) panic_exit_with_reason("too many bad input lines");
            non_ascii_line_count++;
            return 1;
        }
        non_ascii_line_count = 0;

        if (!line.empty() && line[0] == '#') {
            repeat_command_line(line);
            return 1;
        }
        if (!line.empty() && line[0] == '<') {
            run_script_prefix(line);
            return 1;
        }
        if (echo_commands) print_text((line + "\n").c_str());

        bool quoted = false;
        size_t split_at = std::string::npos;
        for (size_t i = 0; i < line.size(); i++) {
            char c = line[i];
            if (c == '"') quoted = !quoted;
            else if (c == '\n' || (c == '%' && !quoted)) {
                line.resize(i);
                break;
            } else if (c == ';' && !quoted) {
                split_at = i;
                break;
            }
        }
        if (split_at != std::string::npos) {
            std::string first = line.substr(0, split_at);
            std::string rest = line.substr(split_at + 1);
            if (params.Debug) print_text(("Executing >" + first + "<\n").c_str());
            execute_owned_line(first);
            if (params.Debug) print_text(("Executing >" + rest + "<\n").c_str());
            line = rest;
            was_split = true;
            continue;
        }
        if (line.find_first_not_of(" \"") == std::string::npos) return 1;

        int result;
        int j = line.size() >= 2 ? assignment_position(line) : -1;
        if (j >= 0)
            result = run_assignment(line, j);
        else
            result = split_and_dispatch(line);
        return was_split ? 1 : result;
    }
}

int execute_command_line(const char* line) {
    std::string copy = line ? line : "";
    return execute_owned_line(copy);
}

int execute_command_line(char* line) { return execute_command_line(static_cast<const char*>(line)); }

int run_command_line(char* line) { return execute_command_line(static_cast<const char*>(line)); }

int execute_command_silently(const char* line) {
    int saved = params.silent;
    params.silent = 1;
    int r = execute_command_line(line);
    params.silent = saved;
    return r;
}

// Formats into a buffer of its own (never the shared text buffer a caller may pass as the argument),
// as long as the text needs: a composed line is never cut short. A composed line is the program's
// own work, not a line of the user's, so it is not echoed (what it runs later, a timed line or a
// script it schedules, is echoed when it runs).
int execute_formatted_command(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string line = vformat_to_string(fmt, ap);
    va_end(ap);
    EchoSuspended own_line;
    return execute_owned_line(line);
}

void report_line_too_long(int most) { report_formatted_int("!line too long (more than %d characters): not run", most); }

int read_whole_line(FILE* stream, char* buffer, int size) {
    if (!std::fgets(buffer, size, stream)) return -1;
    size_t n = std::strlen(buffer);
    if (n + 1 < static_cast<size_t>(size) || buffer[n - 1] == '\n') return 1;
    int c = std::getc(stream);
    if (c == EOF || c == '\n') return 1;  // the line filled the buffer exactly
    while (c != EOF && c != '\n') c = std::getc(stream);
    report_line_too_long(size - 1);
    buffer[0] = '\0';
    return 0;
}

static bool stdin_has_buffered_input() {
#ifdef __GLIBC__
    return stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
    return false;
#endif
}

// The text-mode loop. Its line buffer is its own; a line longer than 547 characters is refused
// whole (its pieces would otherwise run as lines of their own).
int read_commands_from_stdin() {
    char buffer[kMaxInputLine + 1];
    while (true) {
        print_text(prompt.c_str());
        // Whoever waits for the prompt sees it before we wait for the line; a script whose next
        // line is already there gets no write per prompt.
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, 0) != 1) flush_standard_output();
        // Watched descriptors (notifications, the OSC listener) are served while no line waits;
        // a line already in the stream's buffer is read first. What their lines printed goes out
        // at once: whoever reads our output through a pipe would otherwise see it only after the
        // next typed line.
        while (input_watches_active() && !stdin_has_buffered_input() && !service_input_watches(-1, true))
            flush_standard_output();
        const int got = read_whole_line(stdin, buffer, sizeof buffer);
        if (got == 0) continue;
        if (got > 0) {
            // A line read here is the user's typed line: it may store one undo snapshot.
            if (hooks.typed_line_read) hooks.typed_line_read();
            if (execute_command_line(static_cast<const char*>(buffer)) == 0) return 0;
            continue;
        }
        // End of input. Whatever the closing line does (even an alias that returns 1), reading ends
        // here: a closed stream would otherwise be read again and again.
        if (stdin_end_nop) {
            execute_command_line("nop");
            if (graphics_enabled) return 1; // the windows go on; only standard input is done
        }
        execute_command_line("stop");
        return 0;
    }
}

namespace {
const bool non_ascii_registered =
    register_module_state("non-ASCII line count", nullptr, [] { non_ascii_line_count = 0; }, RESET_STEP_3);
}  // namespace
