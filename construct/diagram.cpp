// The diagram command: a knot drawn from its DT (Dowker-Thistlethwaite) code by the outside
// diagram constructor. Owns the diagram settings handed to that constructor; parses DT words
// (numbers, or letters a = 2, b = 4, ..., capitals negative) but leaves the drawing to it.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/diagram.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "invariants/dowker.h"
#include "core/command_capture.h"
#include "model/knot_arrays.h"

namespace {

bool diagram_relax = false;     // bit 0 of the constructor's flags
bool diagram_align = false;     // bit 1
int diagram_refine_level = 2;
bool diagram_credit_shown = false;

// The constructor program is built for one processor: its name carries the architecture.
#if defined(__aarch64__) || defined(__arm64__)
constexpr const char* kArchitecture = "arm64";
#elif defined(__x86_64__)
constexpr const char* kArchitecture = "x86_64";
#elif defined(__i386__)
constexpr const char* kArchitecture = "i386";
#else
constexpr const char* kArchitecture = "unknown";
#endif
// The first argument the diagram constructor expects: both sides must agree on it, so a
// constructor from another program is not fed words it would misread.
constexpr int kDiagramProtocolKey = 1733118119;

void print_usage() {
    print_text("Usage: diagram DOWKER_CODE\n");
    print_text("       for example one of\n");
    print_text("       diagram 4 6 2\n");
    print_text("       diagram bca\n");
    print_text("       for the trefoil\n");
    print_text("       or\n");
    print_text("       diagram .\n");
    print_text("       to use the currently loaded knot\n");
}

void print_setting(const char* word) {
    if (std::strcmp(word, "refine") == 0)
        print_formatted_int("refine level set to %d\n", diagram_refine_level);
    else if (std::strcmp(word, "relax") == 0)
        print_text(diagram_relax ? "relaxing on\n" : "relaxing off\n");
    else
        print_text(diagram_align ? "aligning on\n" : "aligning off\n");
}

bool is_setting_word(const char* word) {
    return std::strcmp(word, "refine") == 0 || std::strcmp(word, "relax") == 0 || std::strcmp(word, "align") == 0;
}

// The first character that keeps the word from being a signed decimal integer; 0 when it is one.
char first_non_integer_character(const char* word) {
    const char* p = word;
    if (*p == '-' || *p == '+') p++;
    if (!*p) return *word ? *word : ' ';
    for (; *p; p++)
        if (!std::isdigit(static_cast<unsigned char>(*p))) return *p;
    return 0;
}

// Runs "diagram N1 N2 ..." for the numbers (printed first when verbose is above 1).
void run_diagram_line(const std::string& numbers) {
    std::string line = "diagram" + numbers;
    if (params.verbose > 1) print_format("%s\n", line.c_str());
    execute_command_line(line.c_str());
}

// The numbers of a letter word: each letter is twice its place in the alphabet, negative for a
// capital ("bca" -> 4 6 2). False, after the message, for a word too short or not all letters.
bool letters_to_numbers(const char* word, std::string* numbers) {
    if (std::strlen(word) < 3) {
        report_formatted_string("DT code `%s' is too short", word);
        return false;
    }
    for (const char* p = word; *p; p++) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (!std::isalpha(ch) || ch > 127) {
            report_format("!bad value of `%c' in DT code", *p);
            return false;
        }
    }
    for (const char* p = word; *p; p++) {
        const int value = 2 * (std::tolower(static_cast<unsigned char>(*p)) - 'a' + 1);
        *numbers += format_to_string(" %d", std::isupper(static_cast<unsigned char>(*p)) ? -value : value);
    }
    return true;
}

// "." takes the DT code of the current knot, which must be one closed component.
void diagram_of_current_knot() {
    if (knot.component_count < 1) {
        report_message("!nothing loaded");
        return;
    }
    if (knot.component_count > 1) {
        report_message("!only works for proper knots");
        return;
    }
    if (!knot.component_table[0].closed) {
        report_message("!component must be closed");
        return;
    }
    const int messages = message_count;
    const bool was_alphabetic = set_alphabetic_dt_codes(false);
    std::string code = capture_command_output("dowker");
    set_alphabetic_dt_codes(was_alphabetic);
    if (message_count != messages) {
        // The code could not be computed: show why instead of drawing from a message.
        print_std_string(code);
        return;
    }
    std::string numbers;
    for (char& ch : code)
        if (std::isspace(static_cast<unsigned char>(ch))) ch = ' ';
    for (const std::string& word : split_string(" ", code, true)) {
        // A code that still comes in letters (the DT command may change) is read as letters.
        if (first_non_integer_character(word.c_str()) != 0) {
            if (!letters_to_numbers(word.c_str(), &numbers)) return;
        } else {
            numbers += " " + word;
        }
    }
    if (numbers.empty()) {
        report_message("!no DT code to draw: the projection has no crossings");
        return;
    }
    run_diagram_line(numbers);
}

void diagram_from_dt_words(const char* word) {
    if (std::strcmp(word, ".") == 0) {
        diagram_of_current_knot();
        return;
    }
    std::string numbers;
    if (letters_to_numbers(word, &numbers)) run_diagram_line(numbers);
}

// The construct line: the constructor's name, its key, the flags and the refinement, then the
// DT numbers. The numbers are run again as a command line, so each must be a plain integer.
std::string construct_line_head() {
    return format_to_string("construct diagram-%s %d %d %d", kArchitecture, kDiagramProtocolKey,
                            (diagram_relax ? 1 : 0) + 2 * (diagram_align ? 1 : 0), diagram_refine_level);
}

void run_construct_line(const std::string& line) {
    if (params.Debug) {
        std::fprintf(stdout, "comment: >>> %s <<<\n", line.c_str());
        std::fflush(stdout);
    }
    execute_command_line(line.c_str());
}

void construct_diagram(char argv[][kWordSize], int argc) {
    std::string line = construct_line_head();
    for (int k = 1; k <= argc; k++) {
        char bad = first_non_integer_character(argv[k]);
        if (bad != 0) {
            report_format("!bad value of `%c' in DT code", bad);
            return;
        }
        line += " ";
        line += argv[k];
    }
    run_construct_line(line);
}

}  // namespace

void build_diagram_from_code(const std::vector<int>& code) {
    if (code.empty()) {
        report_message("!no DT code to draw");
        return;
    }
    std::string line = construct_line_head();
    for (int number : code) line += format_to_string(" %d", number);
    run_construct_line(line);
}

static int diagram_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (params.verbose && !diagram_credit_shown) {
        print_text("diagram: the drawing from the DT code is made by the outside diagram constructor\n");
        diagram_credit_shown = true;
    }
    if (argc == 0) {
        print_usage();
        return 1;
    }
    const char* w1 = argv[1];
    if (argc == 1) {
        if (is_setting_word(w1)) print_setting(w1);
        else if (std::strcmp(w1, ".") == 0 || types[0] == ARG_TEXT) diagram_from_dt_words(w1);
        else construct_diagram(argv, argc);
        return 1;
    }
    if (std::strcmp(w1, "refine") == 0) {
        if (argc == 2) {
            if (ints[1] <= 1) {
                report_message("!Absurd value for refinement, ignoring request...");
                return 1;
            }
            diagram_refine_level = ints[1];
        }
        print_setting(w1);
        return 1;
    }
    if (std::strcmp(w1, "relax") == 0 || std::strcmp(w1, "align") == 0) {
        bool& flag = w1[1] == 'e' ? diagram_relax : diagram_align;
        if (argc == 2) flag = ints[1] != 0;
        print_setting(w1);
        return 1;
    }
    construct_diagram(argv, argc);
    return 1;
}

void register_diagram_commands() { register_command("diagram,diag", diagram_command); }
