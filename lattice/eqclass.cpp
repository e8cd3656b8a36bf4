// The eqclass command: classes of lattice knots under the corner flip (move 0), their expansion
// by random walks in the engine, and their class files ("DIR/ID.news", one member a line).
#include "lattice/eqclass.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "lattice/clk_news.h"

namespace {

// Keeps a list of classes of canonical knot strings and lets the user grow, search, load and save
// it. Locating asks the engine for its canonical string and looks it up in the classes, adding a
// new class at the end if told to; expanding walks the engine from a class's last member and
// collects strings not yet in it. The commands share this list, the remembered directory and the
// walk settings. Ids are given out consecutively from 0, so a class's id is also its position in
// the list and the number in its file name.
std::vector<EqClass> classes;
std::string last_load_directory;
std::string canonical;  // the engine's canonical string, of any length
int same_limit = 1000;  // batches in a row that must find nothing new
int batch_steps = 108;  // moves per batch
int achiral = 0;        // mirror images share a class

const char* kDefaultDirectory = "eqclass";

// Directory "eqclass" and id 3 give "eqclass/3.news".
std::string class_file_name(const std::string& dir, int id) { return dir + "/" + std::to_string(id) + ".news"; }

// Exact text comparison, so strings must be in canonical form, made with the same achiral setting,
// to be recognised. The search is linear, and its cost grows with the class.
bool is_member(const EqClass& c, const std::string& s) {
    for (const std::string& m : c.members)
        if (m == s) return true;
    return false;
}

// A line counts up to its first blank, tab, backspace, carriage return or newline.
std::string first_token(const std::string& line) {
    size_t end = line.find_first_of(" \t\b\r\n");
    return end == std::string::npos ? line : line.substr(0, end);
}

// False only when the file ended before a single character was read. A blank line therefore counts
// as a line, and so does a last line without a newline.
bool read_whole_line(FILE* f, std::string* line) {
    line->clear();
    int ch;
    bool any = false;
    while ((ch = std::fgetc(f)) != EOF) {
        any = true;
        if (ch == '\n') break;
        *line += (char)ch;
    }
    return any;
}

}  // namespace

// The list itself, not a copy: loading, init or a newly made class can invalidate references into
// it.
const std::vector<EqClass>& eqclass_classes() { return classes; }

// Returns 1 only when a class was added, which is then the last in the list; locexp depends on
// both. A knot that is already known gives 0 even with create set.
static int eqclass_locate(int create) {
    if (!clk_engine_news_canonical(canonical, achiral)) {
        report_message("!nothing in BFACF engine");
        return 0;
    }
    print_format("%s is ", canonical.c_str());
    for (const EqClass& c : classes)
        if (is_member(c, canonical)) {
            print_format("in eq class #%d\n", c.id);
            return 0;
        }
    print_text("not found in any eq class\n");
    if (!create) return 0;
    print_text("creating new eq class\n");
    EqClass c;
    // One past the last id keeps ids consecutive: after loading classes 0 to 4 the new one is 5,
    // and saving gives it a file of its own.
    c.id = classes.empty() ? 0 : classes.back().id + 1;
    c.knot_length = (int)canonical.size();
    c.members.push_back(canonical);
    classes.push_back(c);
    return 1;
}

// Walks with corner flips from the last member: every batch's end state, made canonical, is a
// sample of the class (corner flips keep the length and the knot type). The walk stops once
// same_limit batches in a row have found only known members.
static void eqclass_expand(EqClass* cls) {
    if (!cls) {
        report_message("!null pointer");
        return;
    }
    if (cls->members.empty()) {
        report_message("eq class has no knots, nothing to expand");
        return;
    }
    int counter = same_limit;
    std::string start = cls->members.back();
    if (!load_news_string(start.c_str())) return;
    execute_command_line("bfacf method move0");
    print_format("expanding with same limit of %d, bfacf steps of %d and achiral ", same_limit, batch_steps);
    print_text(achiral ? "true\n" : "false\n");
    if (counter <= 0) return;
    // A class of long knots can hold more members than any walk meets, so the walk may never see
    // same_limit known members in a row: the interrupt (taken inside a batch or between) ends it.
    const unsigned interrupts = interrupt_count();
    for (;;) {
        if (!long_loop_may_go_on("eqclass expand")) return;
        execute_formatted_command("bfacf step %d", batch_steps);
        if (interrupted_since(interrupts)) return;
        if (!clk_engine_news_canonical(canonical, achiral)) {
            report_message("!nothing in BFACF engine");
            return;
        }
        if (is_member(*cls, canonical)) {
            if (--counter <= 0) return;
            continue;
        }
        counter = same_limit;
        if ((int)canonical.size() == cls->knot_length)
            cls->members.push_back(canonical);
        else
            report_format("!bad knot length of %d seen", (int)canonical.size());
    }
}

static void eqclass_read_class(EqClass* cls, FILE* file) {
    std::string line;
    bool first = true;
    while (read_whole_line(file, &line)) {
        std::string s = first_token(line);
        // The first line sets the length for the class; later lines of another length, blank ones
        // included, are reported and skipped. Duplicates are not filtered out.
        if (first) {
            cls->members.push_back(s);
            cls->knot_length = (int)s.size();
            first = false;
        } else if ((int)s.size() != cls->knot_length) {
            report_format("!bad knot length of %d seen", (int)s.size());
        } else {
            cls->members.push_back(s);
        }
    }
    print_format("eq class #%d of knot length %d and ", cls->id, cls->knot_length);
    print_format("%d members\n", (int)cls->members.size());
}

static void eqclass_load_directory(const char* dir, int nwords) {
    // The classes in memory are dropped before anything is read, so a directory without class
    // files leaves an empty list.
    classes.clear();
    // Remembered even when nothing is found there, since a later save without a name goes to this
    // directory.
    last_load_directory = nwords >= 1 && dir && dir[0] ? dir : kDefaultDirectory;
    for (int n = 0;; ++n) {
        FILE* f = nullptr;
        std::string name = class_file_name(last_load_directory, n);
        // The first missing number ends the loop, hence the quiet open. With files 0, 1 and 3 only
        // two classes are read.
        if (!open_file_on_search_path_quietly(name.c_str(), "r", &f) || !f) break;
        EqClass c;
        c.id = n;
        eqclass_read_class(&c, f);
        close_file(f);
        classes.push_back(c);
    }
    print_format("read %d equivalence classes from directory %s\n", (int)classes.size(),
                 last_load_directory.c_str());
}

static void eqclass_save_directory(const char* dir, int nwords) {
    if (classes.empty()) {
        report_message("!nothing to save");
        return;
    }
    std::string target;
    // A named directory wins, then the one last loaded from, then the default. The remembered
    // directory isn't changed by saving.
    if (nwords >= 1 && dir && dir[0]) {
        target = dir;
    } else if (!last_load_directory.empty()) {
        target = last_load_directory;
    } else {
        target = kDefaultDirectory;
        print_format("saving to the default directory %s\n", kDefaultDirectory);
    }
    // The class files go into an existing directory; one is never made on the user's behalf.
    struct stat st;
    // Checked once before any file is opened, so a mistyped name gives one clear message and
    // writes nothing.
    if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        report_formatted_string("!no directory %s", target.c_str());
        return;
    }
    for (const EqClass& c : classes) {
        std::string name = class_file_name(target, c.id);
        FILE* f = nullptr;
        if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) {
            report_formatted_string("!can't open file %s for write", name.c_str());
            // Stops at the first failure; files of earlier classes have already been replaced by
            // then.
            return;
        }
        for (const std::string& m : c.members) {
            std::fputs(m.c_str(), f);
            std::fputc('\n', f);
        }
        if (!close_file(f)) return;  // the closer said so; later classes are not written
    }
    print_format("%d equivalence classes saved to directory %s\n", (int)classes.size(), target.c_str());
}

static void eqclass_list(int with_members) {
    if (classes.empty()) {
        report_message("!nothing to list");
        return;
    }
    for (const EqClass& c : classes) {
        print_format("eq class #%d (%d members of knot length %d):\n", c.id, (int)c.members.size(), c.knot_length);
        if (with_members)
            for (const std::string& m : c.members) print_format("%s\n", m.c_str());
    }
}

static void eqclass_total() {
    int total = 0;
    for (const EqClass& c : classes) total += (int)c.members.size();
    print_format("%d knots total in %d eq classes\t\n", total, (int)classes.size());
}

// settings LIMIT STEPS ACHIRAL: each a whole number in its range (a batch of no moves, or a walk
// that stops before its first batch, is no expansion), all three checked before any is set.
static bool eqclass_settings(char argv[][kWordSize], const int* ints, const unsigned char* types) {
    struct Setting {
        const char* what;
        int lo, hi;
        int* value;
    };
    const Setting settings[3] = {{"the same limit", 1, INT_MAX, &same_limit},
                                 {"the bfacf steps", 1, INT_MAX, &batch_steps},
                                 {"achiral", 0, 1, &achiral}};
    for (int k = 0; k < 3; k++) {
        const Setting& s = settings[k];
        if (types[k + 1] != ARG_INT || ints[k + 1] < s.lo || ints[k + 1] > s.hi) {
            report_format("!bad value `%s' for %s: a whole number from %d to %d", argv[k + 2], s.what, s.lo, s.hi);
            return false;
        }
    }
    for (int k = 0; k < 3; k++) *settings[k].value = ints[k + 1];
    return true;
}

static int eqclass_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    const char* w = argument_word(argv, 1, argc);
    const char* w2 = argument_word(argv, 2, argc);
    int more = argc - 1;
    auto number = [&](int k) { return (types[k - 1] & (ARG_INT | ARG_REAL)) ? ints[k - 1] : std::atoi(argv[k]); };
    if (argc < 1) return 1;
    if (match_abbrev(w, "init")) {
        classes.clear();
    } else if (match_abbrev(w, "settings")) {
        if (more == 3 && !eqclass_settings(argv, ints, types)) return 1;  // kept as they were
        print_format("same limit is %d, bfacf steps is %d, achiral is ", same_limit, batch_steps);
        print_text(achiral ? "true\n" : "false\n");
    } else if (match_abbrev(w, "load")) {
        eqclass_load_directory(w2, more);
    } else if (match_abbrev(w, "save")) {
        eqclass_save_directory(w2, more);
    } else if (match_abbrev(w, "expand")) {
        eqclass_expand(classes.empty() ? nullptr : &classes.back());
    } else if (match_abbrev(w, "locate")) {
        eqclass_locate(more >= 1 && number(2) != 0);
    } else if (match_abbrev(w, "locexp")) {
        if (eqclass_locate(1)) eqclass_expand(&classes.back());
    } else if (match_abbrev(w, "list")) {
        eqclass_list(more >= 1 && number(2) != 0);
    } else if (match_abbrev(w, "total")) {
        eqclass_total();
    }
    return 1;
}

void register_eqclass_commands() { register_command("eqclass", eqclass_command); }
