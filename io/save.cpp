// The save command: short forms of file names (last files, index patterns, elapsed time, random
// characters, the bead count, quick saves), the format from the extension, a word or `sformat`,
// the energy and bead-count rules, and the writers. Every file is written beside its target and
// renamed into place only when complete, so a failed save leaves the old file and records nothing.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/sound_signals.h"
#include "core/strings.h"
#include "io/file_utils.h"
#include "io/knot_file_hooks.h"
#include "io/load_save.h"
#include "model/knot_memory.h"
#include "core/meta.h"
#include "model/knot_flags.h"
#include "model/auto_colour.h"
#include "io/knot_file_services.h"
#include "model/tangle_holders.h"
#include "io/native_file.h"
#include "io/printf_patterns.h"
#include "io/text_formats.h"
#include "model/knot_arrays.h"
#include "model/transform.h"
#include "model/view_matrix.h"

// Turns a save command's arguments into a file name and a layout, then writes the knot.
// save_with_options handles the energy rule, -a and -c; save_file expands names and picks the
// format; save_knot_to_file finishes the name, checks the knot and runs the writer. The chosen
// format travels in params.sformat, set before the write and put back after it, and -a travels in
// append_next_save. A quick save re-enters save_file from save_knot_to_file with a name built from
// prefix and counter.
std::string last_saved_file;
std::string last_quick_save_name = "__not_set";
std::string quick_save_saved_prefix;

// One-shot request from -a. save_knot_to_file copies and clears it just before opening the file,
// so a failed open or writer can't make a later save append.
static bool append_next_save = false;
// Must hold exactly one integer conversion, because apply_integer_pattern hands it to snprintf
// with one int; save_index_name checks a new pattern before storing it.
static std::string save_index_pattern = "%d.k";
static int save_index = 0;
static std::string quick_save_prefix;
static int quick_save_counter = 0;
static double save_time = 0;

static const char kSaveUsage[] =
    "\nUsage:\n  save KNOT_FILE\n  save KNOT_FILE FORMAT\n    where FORMAT is one of: txt vect locs locd  (general "
    "knots)\n                            news newsud clk     (lattice knots)\n    all FORMAT options are "
    "case-insenstive\n    for txt vect news and newsud, you can also save in that\n    format by specifying it as "
    "the file name extension:\n  save KNOT_FILE.FORMAT\n                          ";

static const char kRandomAlphabet[] = "1234567890poiuytrewqasdfghjklmnbvcxz";

namespace {

struct FormatWord {
    const char* word;
    int format;
};
// First match in this order, the word a prefix of the format word (case ignored).
const FormatWord kFormatWords[] = {
    {"float", 0},  {"LOCF", 0},    {"short", 1},     {"LOCS", 1},   {"char", 2},      {"LOCC", 2},  {"LOCI", 4},
    {"ascii", 3},  {"raw", 3},     {"txt", 3},       {"int", 6},    {"iraw", 6},      {"oascii", 16}, {"oraw", 16},
    {"ming", 5},   {"double", 14}, {"LOCD", 14},     {"trace", 10}, {"newsud", 18},   {"html", 12}, {"oneline", 17},
    {"vect", 19},  {"basepair", 22}, {"eobj", 20},   {"cube", 21},  {"clk", 21},      {"qhull", 100},
};

bool is_text_format(int f) {
    static const int kText[] = {3, 5, 6, 10, 12, 13, 15, 16, 17, 19, 20, 22, 100};
    for (int t : kText)
        if (t == f) return true;
    return false;
}

bool is_native_format(int f) { return f == 0 || f == 1 || f == 2 || f == 4 || f == 14 || f == 21; }



// The patterns are checked when they are stored: exactly one integer conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string apply_integer_pattern(const std::string& pattern, int value) {
    char buf[1100];
    std::snprintf(buf, sizeof buf, pattern.c_str(), value);
    return buf;
}
#pragma GCC diagnostic pop

bool refuse_pattern_in_secure_mode() {
    if (!secure_mode) return false;
    report_message("!secure mode: patterns can't be set");
    return true;
}

// The energy rule: a save is allowed only when the energy is below `savenergy`, which then becomes
// the new threshold.
bool savimprove_refuses() {
    if (params.savimprove != 2) {
        report_formatted_int("!unknown value of %d for savimprove", params.savimprove);
        return true;
    }
    double e = knot_energy_for_save();
    // The negated less-than also refuses a NaN energy, as well as one equal to the threshold.
    if (!(e < params.savenergy)) {
        print_format("knot energy of %f not less than maximum of %f, not saving\n", e, params.savenergy);
        return true;
    }
    print_format("knot energy is %f\n", e);
    print_format("changing `savenergy' from %f to %f\n", params.savenergy, e);
    params.savenergy = e;
    signal_click();  // silent unless the synthesizer is open
    return false;
}

// Index names: "*++", "*--", "*f", "*f++", "*f?", "*f PATTERN", "*i N". True when a save to *name
// is wanted.
bool save_index_name(std::string* name, const char* word, int value, int count) {
    const std::string n = *name;
    bool save = false;
    if (count == 1) {
        if (n == "*++") {
            save_index++;
        } else if (n == "*--") {
            save_index--;
        } else if (n == "*f" || n == "*f++") {
            *name = apply_integer_pattern(save_index_pattern, save_index);
            // The name was built before this step: with index 5 and "%d.k" the save goes to 5.k
            // and the message below announces 6.k. Plain "*f" leaves the index alone, so repeating
            // it names the same file.
            if (n == "*f++") save_index++;
            save = true;
        } else if (n != "*f?") {
            report_message("!unknown option");
            return false;
        }
    } else if (count == 2) {
        if (n == "*f") {
            if (refuse_pattern_in_secure_mode()) return false;
            if (!word || std::strlen(word) > 200 || !printf_pattern_is_safe(word, PatternKind::Integer)) {
                report_formatted_string("!bad file name pattern `%s' (it needs one integer conversion such as %%d)",
                                        word ? word : "");
                return false;
            }
            save_index_pattern = word;
        } else if (n == "*i") {
            save_index = value;
            print_format("index set to %d\n", save_index);
        } else {
            report_message("!unknown option");
            return false;
        }
    } else {
        report_message("!bad usage of command");
    }
    print_std_string("next save will be to file `" + apply_integer_pattern(save_index_pattern, save_index) + "'\n");
    return save;
}

// Letters of the quick-save counter: a..z, then two letters.
std::string quick_save_letters(int n) {
    std::string s;
    if (n >= 0 && n <= 25) {
        s.push_back(static_cast<char>('a' + n));
    } else {
        // The 'a' - 1 makes a quotient of 1 give a: 26 becomes aa, 28 becomes ac and 52 becomes
        // ba.
        s.push_back(static_cast<char>('a' - 1 + n / 26));
        s.push_back(static_cast<char>('a' + n % 26));
    }
    return s;
}

// The prefix from the date: day of the month, month abbreviation and the year's last two digits.
std::string date_prefix() {
    char date[kDateTextSize];
    if (!format_date_locale(date)) return "";
    std::vector<std::string> f = split_string(" ", date, true);
    // Day, month and year are fields 2, 1 and 4. A shorter text gives an empty prefix, and
    // quick_save asks for the date again next time.
    if (f.size() < 5) return "";
    return to_lower(f[2] + f[1] + (f[4].size() >= 2 ? f[4].substr(f[4].size() - 2) : f[4]));
}

void quick_save(const std::string& name) {
    if (name == "/?") {
        print_std_string(last_quick_save_name + "\n");
        return;
    }
    if (name.compare(0, 2, "/.") == 0) {
        if (name.size() >= 3) quick_save_prefix = name.substr(2);
        return;
    }
    if (quick_save_prefix.empty()) quick_save_prefix = date_prefix();
    if (name.size() == 2) {
        // 96 is one below 'a', so the letter given counts as already used: "/a" sets 1 and the
        // next quick save gets b.
        quick_save_counter = name[1] - 96;
        return;
    }
    if (name.size() == 3) {
        // "/ab" gives 1 * 26 + 2 = 28, which quick_save_letters turns into ac, the name after ab.
        quick_save_counter = (name[1] - 96) * 26 + (name[2] - 96);
        return;
    }
    if (name.size() > 3) {
        report_formatted_string("unknown usage `%s'", name.c_str());
        return;
    }
    int saved_noclobber = params.noclobber;
    // A quick save must not replace a file, so noclobber is forced on for the nested save and the
    // user's value is put back afterwards.
    params.noclobber = 1;
    if (command_exists("meta")) execute_command_line("meta -date");
    std::string letters = quick_save_letters(quick_save_counter);
    // The .k ending selects no format in save_file, so the nested call keeps the params.sformat
    // set by the outer one, and a format word given after "/" still applies.
    std::string file = quick_save_prefix + letters + ".k";
    last_quick_save_name = quick_save_prefix + letters;
    quick_save_saved_prefix = quick_save_prefix;
    // The name goes to the save worker as data, never through a command line.
    save_file(file.c_str(), "", 0, ARG_TEXT, 1);
    params.noclobber = saved_noclobber;
    // Steps on whatever the save returned, so a letter whose file already exists is passed over at
    // the next try.
    quick_save_counter++;
}

void record_save(const std::string& name) {
    last_saved_file = name;
    record_recent_save(name.c_str());
}

}  // namespace

// Writes the arrays as they lie in memory, in the machine's byte order: component count, first and
// last bead of each component, bead count, then all previous links, all next links and all
// positions. One component of 100 beads takes 4 + 8 + 4 + 400 + 400 bytes plus 100 times
// sizeof(Vec3), after the optional view matrix. The name is not recorded for "*s".
int write_raw_dump(const char* name_in, int count) {
    if (count < 1) {
        report_message("!Needs an argument.");
        return 0;
    }
    std::string name = name_in ? name_in : "";
    // Only a name with a '%' is a pattern: "k%d" at iteration 30 becomes k30. It must pass the
    // check first, since it is used as a printf format.
    if (name.find('%') != std::string::npos) {
        if (!printf_pattern_is_safe(name.c_str(), PatternKind::Integer)) {
            report_formatted_string("!bad file name pattern `%s' (it needs one integer conversion such as %%d)",
                                    name.c_str());
            return 0;
        }
        name = apply_integer_pattern(name, params.iteration);
    }
    if (params.HVA) {
        if (knot_file_services.save_graph) return knot_file_services.save_graph(name.c_str());
        report_message("!no writer for graph mode files");
        return 0;
    }
    if (refuse_out_of_range_knot()) return 0;
    SafeFile file;
    if (!safe_file_open(&file, name.c_str(), false)) return 0;
    FILE* f = file.stream;
    if (params.sview) {
        const char head[8] = {'V', 'i', 'e', 'w', '-', 'M', 0, 0};
        std::fwrite(head, 1, 8, f);
        std::fwrite(view_matrix.m, 1, sizeof view_matrix.m, f);
        print_text("\nView matrix saved.\n\n");
    }
    int32_t nc = knot.component_count;
    std::fwrite(&nc, 4, 1, f);
    for (int c = 0; c < nc; c++) {
        std::fwrite(&knot.component_table[c].first_bead, 4, 1, f);
        std::fwrite(&knot.component_table[c].last_bead, 4, 1, f);
    }
    int32_t nb = knot.bead_count;
    std::fwrite(&nb, 4, 1, f);
    std::fwrite(knot.prev_bead, 4, static_cast<size_t>(nb), f);
    std::fwrite(knot.next_bead, 4, static_cast<size_t>(nb), f);
    std::fwrite(knot.bead_positions, sizeof(Vec3), static_cast<size_t>(nb), f);
    // The fwrite results above are not looked at one by one: a failed write sets the stream's
    // error flag, which the commit tests before it renames.
    if (!safe_file_commit(&file)) return 0;
    if (params.verbose) print_format("%s saved to `%s'.\n", knot_or_link_word(), name.c_str());
    return 1;
}

int save_knot_to_file(const char* name_in, int count) {
    std::string name = name_in ? name_in : "";
    // A name starting with a slash is a quick-save command unless it has 10 characters or more,
    // when it is an absolute path. This test must precede the '?' replacement below, which would
    // change "/?".
    if (!name.empty() && name[0] == '/' && name.size() < 10) {
        quick_save(name);
        return 1;
    }
    if (params.HVA) return write_raw_dump(name.c_str(), count);
    if (count < 1 && params.sformat != 11) {
        report_message("!needs an argument (save)");
        return 0;
    }
    if (knot.component_count == 0 && !owned_section_active("CELT")) {
        report_message("!nothing to save");
        return 0;
    }
    if (refuse_out_of_range_knot()) return 0;
    if (name == "*" || name == "*l") {
        if (last_loaded_file.empty()) {
            report_message("!no last file loaded, not saving");
            return 0;
        }
        name = last_loaded_file;
    } else if (name == "*s") {
        if (last_saved_file.empty()) {
            report_message("!no last file saved, not saving");
            return 0;
        }
        name = last_saved_file;
    } else if (name == "*t") {
        int s = round_to_int(elapsed_seconds());
        char buf[32];
        // 125 seconds give 02m05s. Minutes are not folded into hours, so 3700 seconds give 61m40s.
        std::snprintf(buf, sizeof buf, "%02dm%02ds", s / 60, s % 60);
        name = buf;
    }
    for (char& c : name)
        if (c == '?') c = kRandomAlphabet[rand_integer(0, 36)];
    if (knot.bead_count < params.savlow || knot.bead_count > params.savhigh) {
        if (params.verbose)
            print_format("number of beads (%d) outside of range [%d, %d], not saving\n", knot.bead_count, params.savlow,
                         params.savhigh);
        return 0;
    }
    if (params.sformat == 11) {
        report_message("sformat 11 is obsolete, use something like `save |tmp'");
        return 0;
    }
    size_t hash = name.find("\\#");
    // Only the first \# is replaced: "k\#.k" with 40 beads becomes k40.k.
    if (hash != std::string::npos) name.replace(hash, 2, std::to_string(knot.bead_count));
    if (params.sformat == 12 && !ends_with_nocase(name, ".html")) name += ".html";

    const int format = params.sformat;
    bool append = append_next_save;
    append_next_save = false;
    // The integer formats put the knot on the lattice first.
    if (format == 6 || format == 21) translate_to_cubic_lattice();
    SafeFile file;
    // This creates the temporary file, so each way out from here must commit or abort, or that
    // file stays behind.
    if (!safe_file_open(&file, name.c_str(), append)) return 0;
    save_time = elapsed_seconds();
    int written;
    if (format == 18) written = write_newsud_file(file.stream);
    else if (is_text_format(format)) written = write_text_knot_file(file.stream);
    else written = write_native_knot_file(file.stream);
    // The abort leaves the old target with its contents, and returning here skips record_save, so
    // "*s" still means the last completed file.
    if (!written) {
        safe_file_abort(&file);
        return 0;
    }
    if (!safe_file_commit(&file)) return 0;
    record_save(name);
    if (format == 18) {
        if (params.verbose) print_format("%s saved to `%s' as NEWSUD\n", knot_or_link_word(), name.c_str());
    } else if (is_text_format(format)) {
        if (params.verbose) print_format("%s saved to `%s' as plain text\n", knot_or_link_word(), name.c_str());
    } else {
        if (params.verbose) print_format("%s saved to `%s'\n", knot_or_link_word(), name.c_str());
        if (params.verbose >= 2) {
            std::string list;
            for (int n = 0; n < kRecentSaves; n++) {
                std::string s = recent_save_name(n);
                if (!s.empty()) list += std::to_string(n) + "|" + s + " ";
            }
            print_std_string(list + "\n");
        }
    }
    return 1;
}

// The count covers the words from the name on: 1 is a name alone, and with 2 or more, word, value
// and type describe a format.
int save_file(const char* name_in, const char* word, int value, unsigned char type, int count) {
    std::string name = name_in ? name_in : "";
    if (count < 1 || name.empty()) {
        print_trimmed_line(kSaveUsage);
        append_next_save = false;
        return 0;
    }
    if (name[0] == '&') {
        if (!preferences_file_name(&name)) return 0;
    } else if (name[0] == '*' && name.size() >= 2 && !std::strchr("lst", name[1])) {
        if (!save_index_name(&name, word, value, count)) return 0;
        count = 1;
    }
    // A doubled dash loses one and skips the memory test, so "--abc" goes to a file called -abc.
    if (name.compare(0, 2, "--") == 0) {
        name.erase(0, 1);
    } else if (internal_enabled && is_memory_knot_name(name)) {
        append_next_save = false;
        return save_knot_to_memory(name.c_str() + 1);
    }
    if (name == ".name") {
        if (!knot_name) {
            report_message("!knot is not named");
            return 0;
        }
        name = std::string(knot_name) + ".k";
    }
    replace_all(name, "!", std::to_string(knot.bead_count));

    const int remembered = params.sformat;
    int format = remembered;
    // The extension gives a starting format that an explicit word or number replaces below:
    // "a.txt" alone is saved in format 3, "a.txt vect" in format 19. The last test has no dot, so
    // a name merely ending in newsud counts too.
    if (ends_with_nocase(name, ".txt")) format = 3;
    else if (ends_with_nocase(name, ".vect")) format = 19;
    else if (ends_with_nocase(name, ".news") || ends_with_nocase(name, "newsud")) format = 18;
    if (count >= 2) {
        if (type == ARG_INT) {
            format = value;
        } else {
            bool found = false;
            for (const FormatWord& w : kFormatWords) {
                // The typed word may be shorter than the table word but not longer, and the
                // table's order settles ties: "c" stops at char (2), so clk needs at least "cl",
                // and "loc" gives LOCF (0).
                if (word && *word && std::strlen(word) <= std::strlen(w.word) &&
                    strncasecmp(word, w.word, std::strlen(word)) == 0) {
                    format = w.format;
                    found = true;
                    break;
                }
            }
            if (!found) {
                report_message("!unknown option, nothing saved");
                append_next_save = false;
                return 0;
            }
        }
    }
    if (format != 11 && format != 18 && !is_text_format(format) && !is_native_format(format)) {
        report_formatted_int("!bad value (%d) for save format", format);
        append_next_save = false;
        return 0;
    }
    if (format != remembered && params.verbose >= 2)
        print_format("using save format %d instead of default specified by `sformat' (%d)\n", format, remembered);
    // save_knot_to_file and the text writers read the layout from params.sformat, so the choice is
    // lent to them for one save and the user's default returns on success and failure alike.
    params.sformat = format;
    int result = save_knot_to_file(name.c_str(), count);
    params.sformat = remembered;
    return result;
}

static int save_with_options(const char* w1, const char* w2, const char* w3, int value2, unsigned char type2,
                             int value3, unsigned char type3, int count) {
    // The energy rule runs before the options are looked at, so a refusal also stops -c.
    if (params.savimprove && savimprove_refuses()) return 0;
    if (!std::strcmp(w1, "-a")) {
        append_next_save = true;
        // Everything moves one place left: for "-a f.k vect" the count 3 becomes 2, w2 is the
        // name, and w3 with value3 and type3 is the format.
        return save_file(w2, w3, value3, type3, count - 1);
    }
    if (!std::strcmp(w1, "-c")) {
        if (count >= 2 && !refuse_pattern_in_secure_mode() && !set_coordinate_format(w2))
            report_formatted_string("!bad coordinate format `%s' (it needs one real conversion such as %%.6f)", w2);
        print_format("coordinate output format set to `%s'\n", coordinate_format);
        return 1;
    }
    return save_file(w1, w2, value2, type2, count);
}

// ints and types are indexed one lower than argv, so ints[1] and types[1] go with argv[2]. The
// result is 1 on each path; the outcome of a save shows in its messages.
static int save_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (!std::strcmp(argv[1], "..newsud")) {
        newsud_new_method = !newsud_new_method;
        print_text("changed NEWSUD save to ");
        print_text(newsud_new_method ? "new" : "old");
        print_text(" method\n");
        return 1;
    }
    if (internal_memory_switch(argv[1], ints[1], argc)) return 1;
    save_with_options(argv[1], argv[2], argv[3], ints[1], types[1], ints[2], types[2], argc);
    return 1;
}

void register_save_commands() { register_command("save", save_command); }
