// The legacy L-system front end: the rule slots, the axiom and angles, the script and rules files,
// and the runs of the outside lsys constructor, whose parameters go to it word by word (never
// through a composed command line, so no rule can run other commands or break quoting).
#include "construct/legacy_lsystem.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "construct/outside_constructor.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "model/draw_mode_switch.h"

// Keeps a single L-system in a file-level object that stays between commands, and prints it, saves
// it or turns it into a word list for construct_with_words. legacy_lsys_command is the way in: its
// setters change the object and echo the value, while a plain number goes to run_generations. That
// asks the check declared here whether the axiom and rules may travel as parameters. A signed step
// such as +1 comes back through the command executor as an ordinary count, based on the one the
// last run stored. An axiom must be set before a run, a listing or a save.
static bool legacy_lsys_needs_two_pass();

namespace {

// A slot is the character code minus 33, so `A' (65) uses slot 32, and adding 33 gives the
// character back.
constexpr int kSlots = 102;  // characters 33 to 127 use slots 0 to 94
// A word array holds at most kWordSize - 1 characters before its terminator, so this limit refuses
// just that one longest length.
constexpr size_t kMaxRuleLength = kWordSize - 2;

// The has_ flags are kept apart from the texts so that an empty axiom or an empty rule still
// counts as set.
struct LegacyLsystem {
    bool has_axiom = false;
    std::string axiom;
    bool has_rule[kSlots] = {};
    std::string rules[kSlots];
    double delta = 60;
    double alpha = 90;
    int generations = 0;
    bool two_pass = false;
};
LegacyLsystem legacy;

// Leaves generations and two_pass alone, so a +1 after init still counts from the last run and the
// twopass choice holds.
void legacy_lsys_reset() {
    legacy.has_axiom = false;
    legacy.axiom.clear();
    for (int k = 0; k < kSlots; k++) {
        legacy.has_rule[k] = false;
        legacy.rules[k].clear();
    }
    legacy.delta = 60;
    legacy.alpha = 90;
}

// An empty word or a sign gives false, so a caller that passes this test hands atoi at least one
// digit and nothing else.
bool is_digits(const char* w) {
    if (!*w) return false;
    for (const char* p = w; *p; p++)
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    return true;
}

void print_rule(int slot) {
    print_std_string(std::string("rule: ") + static_cast<char>(slot + 33) + " --> " + legacy.rules[slot] + "\n");
}

// A text as one word of a script line: quoted when the executor would otherwise split it, start a
// comment or a script at it; false when it holds a quote, which no script word can carry.
bool script_word(const std::string& text, std::string* out) {
    // The characters ; and % force quotes anywhere in the text, but # and < only at its start: F%G
    // is quoted, F#G goes out bare.
    if (text.find_first_of(";%\"") == std::string::npos && text[0] != '#' && text[0] != '<') {
        *out = text;
        return true;
    }
    if (text.find('"') != std::string::npos) return false;
    *out = "\"" + text + "\"";
    return true;
}

// Printing, the script (script_form) or the rules file.
void legacy_lsys_write(const char* name, bool to_file, bool script_form) {
    if (!legacy.has_axiom) {
        report_message("!No axiom set");
        return;
    }
    if (!to_file) {
        print_std_string("axiom: " + legacy.axiom + "\n");
        print_format("delta = %f\n", legacy.delta);
        print_format("alpha = %f\n", legacy.alpha);
        for (int k = 0; k < kSlots; k++)
            if (legacy.has_rule[k]) print_rule(k);
        return;
    }
    char file_name[kWordSize];
    std::snprintf(file_name, sizeof file_name, "%s", name && *name ? name : "lsys.qxs");
    // The 5 covers the four characters of .qxs and the terminator. A name that snprintf had to cut
    // fills the buffer, so it is refused here too and never used in its shortened form.
    if (std::strlen(file_name) + 5 >= sizeof file_name) {
        report_formatted_string("!file name `%s' is too long", file_name);
        return;
    }
    add_suffix_if_missing(".qxs", file_name);
    // Read back as a script, every text must come back as the one word it is.
    std::string axiom_word, rule_words[kSlots];
    // The words are prepared before the file is opened, so a text that does not fit ends the save
    // without touching an existing file. The rules form needs no such step, as it writes the texts
    // raw.
    if (script_form) {
        bool fits = script_word(legacy.axiom, &axiom_word);
        for (int k = 0; k < kSlots && fits; k++)
            if (legacy.has_rule[k]) fits = script_word(legacy.rules[k], &rule_words[k]);
        if (!fits) {
            report_message("!a text with a quote cannot go into a script; nothing written");
            return;
        }
    }
    SafeFile file;
    if (!safe_file_open(&file, file_name, false)) return;
    FILE* f = file.stream;
    if (script_form) {
        // The leading init clears the rules in memory when the script is run, so they don't mix
        // with the saved ones. %f keeps six decimals, so an angle is rounded to that.
        std::fprintf(f, "lsys init\nlsys axiom %s\nlsys delta %f\nlsys alpha %f\n", axiom_word.c_str(), legacy.delta,
                     legacy.alpha);
        for (int k = 0; k < kSlots; k++)
            if (legacy.has_rule[k]) std::fprintf(f, "lsys %c %s\n", k + 33, rule_words[k].c_str());
    } else {
        // The rules form is the axiom alone on the first line, then one line per rule with its
        // character, a space and the text; the angles are not in it.
        std::fprintf(f, "%s\n", legacy.axiom.c_str());
        for (int k = 0; k < kSlots; k++)
            if (legacy.has_rule[k]) std::fprintf(f, "%c %s\n", k + 33, legacy.rules[k].c_str());
    }
    if (safe_file_commit(&file)) print_format("L-system written to file `%s'\n", file_name);
}

void run_generations(const char* word) {
    if (!is_digits(word)) {
        report_message("!Incorrect (and alarming) usage of command!");
        return;
    }
    if (!legacy.has_axiom) {
        report_message("!no axiom set");
        return;
    }
    const bool two_pass = legacy_lsys_needs_two_pass() || legacy.two_pass;
    const int n = std::atoi(word);
    // The flags add up: 1 for two passes, 2 for Debug, so both give 3.
    int flags = (params.Debug ? 2 : 0) + (two_pass ? 1 : 0);
    char number[64];
    // The order of the words is fixed: program, flags, caller, count, delta, alpha. Only a
    // one-pass run goes on with the axiom and then a character and a text for each rule.
    std::vector<std::string> words = {"lsys", std::to_string(flags), std::to_string(kLegacyLsysCaller),
                                      std::to_string(n)};
    std::snprintf(number, sizeof number, "%f", legacy.delta);
    words.emplace_back(number);
    std::snprintf(number, sizeof number, "%f", legacy.alpha);
    words.emplace_back(number);
    // Stored before the run and whatever its outcome; the next + or - step starts from here.
    legacy.generations = n;
    if (!two_pass) {
        words.push_back(legacy.axiom);
        for (int k = 0; k < kSlots; k++)
            if (legacy.has_rule[k]) {
                words.emplace_back(1, static_cast<char>(k + 33));
                words.push_back(legacy.rules[k]);
            }
    }
    construct_with_words(words);
}

}  // namespace

// True when the L-system cannot go into the constructor's parameters: one of % & \ in the axiom
// or a rule, or more than 500 characters in all (axiom, and each rule with 3 more).
static bool legacy_lsys_needs_two_pass() {
    auto bad = [](const std::string& t) { return t.find_first_of("%&\\") != std::string::npos; };
    size_t length = legacy.axiom.size();
    if (bad(legacy.axiom)) {
        if (params.Debug) std::printf("bad character seen");
        return true;
    }
    for (int k = 0; k < kSlots; k++) {
        if (!legacy.has_rule[k]) continue;
        if (bad(legacy.rules[k])) {
            if (params.Debug) std::printf("bad character seen");
            return true;
        }
        // For the axiom F and the one rule F+F--F+F this gives 1 + 8 + 3 = 12. A total of exactly
        // 500 still passes.
        length += legacy.rules[k].size() + 3;
    }
    if (length > 500) return true;
    if (params.Debug) std::printf("lengths is %d\n", static_cast<int>(length));
    return false;
}

int legacy_lsys_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    (void)ints;
    (void)types;
    const char* w1 = argc >= 1 ? argv[1] : "";
    const bool one_char = std::strlen(w1) == 1;
    // A one-character word is never tried as a keyword, so `a' names the rule for a and cannot
    // stand for axiom or alpha.
    auto keyword = [&](const char* k) { return !one_char && argc >= 1 && match_abbrev(w1, k); };
    // Digits are kept out of the rules because a lone digit is a generation count; slots 15 to 24
    // therefore stay empty.
    if (one_char && !std::isdigit(static_cast<unsigned char>(w1[0]))) {
        unsigned char c = static_cast<unsigned char>(w1[0]);
        // Codes outside 33 to 127 have no slot: a blank would give index -1.
        if (c <= 32 || c >= 128) {
            report_format("!alarming value of `%c' seen for production LHS", w1[0]);
            return 1;
        }
        int slot = c - 33;
        if (argc >= 2) {
            if (std::strlen(argv[2]) > kMaxRuleLength) {
                report_format("!the rule for `%c' is longer than %d characters", w1[0], static_cast<int>(kMaxRuleLength));
                return 1;
            }
            legacy.rules[slot] = argv[2];
            legacy.has_rule[slot] = true;
        }
        if (legacy.has_rule[slot]) print_rule(slot);
    } else if (keyword("axiom")) {
        if (argc >= 2) {
            legacy.axiom = argv[2];
            legacy.has_axiom = true;
        }
        if (legacy.has_axiom)
            print_std_string("axiom: " + legacy.axiom + "\n");
        else
            print_text("no axiom set\n");
    } else if (keyword("delta")) {
        // The number arrays start at 0 while argv starts at 1, so doubles[1] belongs to argv[2].
        if (argc >= 2) legacy.delta = doubles[1];
        print_format("delta = %f\n", legacy.delta);
    } else if (keyword("twopass") && argc <= 2) {
        // A second word that does not match "on" switches it off.
        if (argc == 2) legacy.two_pass = match_abbrev(argv[2], "on");
        print_text("twopass is ");
        print_text(legacy.two_pass ? "on\n" : "off\n");
    } else if (keyword("alpha")) {
        if (argc >= 2) legacy.alpha = doubles[1];
        print_format("alpha = %f\n", legacy.alpha);
    } else if (keyword("save")) {
        legacy_lsys_write(argc >= 2 ? argv[2] : "", true, true);
    } else if (keyword("rules")) {
        legacy_lsys_write(argc >= 2 ? argv[2] : "", true, false);
    } else if (keyword("init")) {
        legacy_lsys_reset();
    } else if (keyword("anewsud")) {
        construct_with_words({"lsys", "8", std::to_string(kLegacyLsysCaller), std::to_string(ints[1])});
    } else if (argc == 0) {
        legacy_lsys_write("", false, false);
    } else if (argc == 1 && std::strlen(w1) >= 2 && (w1[0] == '+' || w1[0] == '-')) {
        // After a run with 3 generations, +2 gives 5, while -4 gives -1 and is refused.
        int count = std::atoi(w1 + 1) * (w1[0] == '-' ? -1 : 1) + legacy.generations;
        if (count < 0) {
            report_formatted_int("!increment would lead to negative number (%d), which would be distressing", count);
            return 1;
        }
        execute_formatted_command("lsys %d", count);
    } else if (argc == 1) {
        run_generations(w1);
    } else {
        report_message("!Incorrect (and alarming) usage of command!");
    }
    return 1;
}

int legacy_lsys_load_news(const char* name) {
    switch_smooth_tubes_to_beads();
    int ok = 0;
    std::string found = find_path_on_search_path(name, "r", true, &ok);
    if (!ok) return 0;
    // Flag 4 goes with the path that was found, in the place where a normal run has its generation
    // count.
    construct_with_words({"lsys", "4", std::to_string(kLegacyLsysCaller), found});
    execute_command_line("centre");
    execute_command_line("translate to lattice");
    return 1;
}
