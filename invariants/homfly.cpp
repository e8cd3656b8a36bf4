// The homfly command and its settings: the crossing file, the outside HOMFLY-PT program started
// from an argument vector with the crossing file as its standard input (never a shell, never a
// command line made of names), and the reply in the chosen output format. Also the arc crossing
// file. Polynomials are in L and M with L P(L+) + L^-1 P(L-) + M P(L0) = 0.
#include "invariants/homfly.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/child_process.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "invariants/crossings.h"
#include "invariants/diagram_moves.h"
#include "invariants/invariant_services.h"
#include "io/load_save.h"
#include "core/data_record.h"
#include "model/knot_arrays.h"

static void write_gauss_crossing_file(FILE* stream, const GaussDiagram& diagram);
static void homfly_crash_cleanup();

namespace {

enum OutputFormat { kPlain = 0, kMathematica = 1, kOneLine = 2 };

bool legacy = false;
bool legacy_used = false;
std::string executable_name;
int output_format = kPlain;
bool fixed_flag = false;
bool local_program = false;
bool have_bad_prefix = false;
std::string bad_prefix;
int bad_counter = 0;

struct PushedSettings {
    int format = kPlain;
    bool fixed = false;
    int projection = kXingZ;
};
PushedSettings pushed;

constexpr double kReplySilenceSeconds = 600.0;  // a program quiet this long is stopped
// The program's time and memory grow exponentially with the crossings it is handed; past this
// many after simplification it would not answer within the silence limit on any machine.
constexpr int kMostHomflyCrossings = 160;
constexpr size_t kFirstLineLimit = 101;
constexpr size_t kReplyChunk = 2999;

// A name from a setting may not climb out of the execute folder: no "/" and no "..", unless it
// is an absolute path the user gave.
bool acceptable_program_name(const std::string& name) {
    if (name.empty()) return false;
    if (name[0] == '/') return true;
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// The program's path: the absolute name itself, "./name" with the local switch, else the first
// executable one of the home folder's execute folders (never the working directory).
std::string program_path() {
    const std::string& name = executable_name;
    if (name[0] == '/') return name;
    if (local_program) return "./" + name;
    std::string path = helper_program_path(name);
    if (access(path.c_str(), X_OK) == 0) return path;
    std::string generic = resource_dir + "/generic/" + name;
    return access(generic.c_str(), X_OK) == 0 ? generic : path;
}

void print_unknot() {
    switch (output_format) {
        case kMathematica: print_text("CForm [Factor [1\n]]\n"); break;
        case kOneLine: print_text("@1@\n"); break;
        default:
            print_text("1\n");
            if (data_recording_on) data_set_string_field('h', "1");
    }
}

// Runs the program on the crossing file and prints its reply. A program that explains itself
// (on either output) and ends with a failure status refused the diagram, and its words are
// reported as they stand; only one that died, or ended without a word, may have crashed.
void run_homfly_program(const std::string& crossing_file) {
    std::string path = program_path();
    if (params.Debug) print_std_string("Trying command:\n" + path + " -stdin -quiet -qx < " + crossing_file + "\n");
    if (secure_mode) {
        report_formatted_string("!secure mode: not running `%s'", executable_name.c_str());
        return;
    }
    if (access(path.c_str(), X_OK) != 0) {
        report_formatted_string("!can't find the HOMFLY program `%s'", path.c_str());
        return;
    }
    int input = open(crossing_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        report_message("!can't open pipe!");
        return;
    }
    ChildProcess child;
    bool started = start_child_reading_output({path, "-stdin", "-quiet", "-qx"}, &child, input, true);
    close(input);
    if (!started) {
        report_message("!can't open pipe!");
        return;
    }
    std::string line;
    ChildLineResult got = read_child_line(&child, kFirstLineLimit, kReplySilenceSeconds, &line);
    if (got == kChildSilent) {
        finish_child(&child, true, 0.0);
        report_formatted_int("!the HOMFLY program gave no answer within %d seconds", static_cast<int>(kReplySilenceSeconds));
        return;
    }
    if (got != kChildLine || line.compare(0, 8, "The poly") != 0) {
        std::string said = got == kChildLine ? line : "";
        std::string more;
        while (said.size() < kFirstLineLimit * 4 && read_child_line(&child, kFirstLineLimit, 5.0, &more) == kChildLine)
            said += more;
        const int status = finish_child(&child, false, 2.0);
        said = trim_string(said, " \t\r\n");
        for (char& c : said)
            if (c == '\n' || c == '\r') c = ' ';
        // A status from 128 up is a shell's word for a program killed by a signal.
        if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) < 128 && !said.empty())
            report_formatted_string("!%s", said.c_str());
        else
            homfly_crash_cleanup();
        return;
    }
    if (output_format == kMathematica) print_text("CForm [Factor [");
    if (output_format == kOneLine) print_text("@");
    while (read_child_line(&child, kReplyChunk, kReplySilenceSeconds, &line) == kChildLine) {
        if (output_format == kOneLine) {
            std::vector<char> text(line.begin(), line.end());
            text.push_back('\0');
            newlines_to_spaces(text.data());
            print_std_string(text.data());
        } else {
            print_std_string(line);
            if (output_format == kPlain && data_recording_on) data_set_string_field('h', line.c_str());
        }
    }
    if (output_format == kMathematica) print_text("]]\n");
    if (output_format == kOneLine) print_text("@\n");
    finish_child(&child, false, 2.0);
}

void compute_polynomial(const char* word1, int count) {
    std::string file_name;
    FILE* f = nullptr;
    const bool temporary = count < 1;
    if (temporary) {
        file_name = make_temp_file_name();
        f = file_name.empty() ? nullptr : std::fopen(file_name.c_str(), "w");
        if (!f) {
            report_formatted_string("can't open temporary file `%s'", file_name.c_str());
            return;
        }
    } else {
        file_name = word1;
        if (!open_file_on_search_path(word1, "w", &f)) return;
    }
    if (find_crossings() < 0) {  // stopped, after its message: nothing measured
        discard_output(f);
        if (temporary) unlink(file_name.c_str());
        return;
    }
    if (data_recording_on) data_set_string_field('h', "!");
    // A named file keeps the projection's own crossings; the program is handed the same diagram
    // simplified (the polynomial is the same, the work a fraction).
    GaussDiagram diagram = gauss_diagram_of_crossings();
    free_crossing_list();
    if (!temporary) {
        write_gauss_crossing_file(f, diagram);
        const bool written = std::fclose(f) == 0;
        f = nullptr;
        if (!written) return;
    }
    bool interrupted = false;
    const int crossings = simplify_gauss_diagram(&diagram, &interrupted);
    compact_gauss_diagram(&diagram);
    if (params.Debug) print_format("%d crossings after simplification\n", crossings);
    if (interrupted) {
        if (f) std::fclose(f);
        report_message("!HOMFLY-PT interrupted");
    } else if (knot.component_count == 1 && crossings < 3) {
        if (f) std::fclose(f);
        if (params.Debug) print_text("Knot is the unknot, not calling homfly calc.\n");
        print_unknot();
    } else if (crossings > kMostHomflyCrossings) {
        if (f) std::fclose(f);
        report_format("!%d crossings after simplification: more than the HOMFLY program takes (%d)",
                                crossings, kMostHomflyCrossings);
    } else {
        std::string program_input = file_name;
        if (!f) {
            program_input = make_temp_file_name();
            f = program_input.empty() ? nullptr : std::fopen(program_input.c_str(), "w");
            if (!f) report_formatted_string("can't open temporary file `%s'", program_input.c_str());
        }
        if (f) {
            write_gauss_crossing_file(f, diagram);
            // A cut diagram read by the program is another knot's, or no knot's.
            if (close_scratch_file(f)) run_homfly_program(program_input);
            if (program_input != file_name) unlink(program_input.c_str());
        }
    }
    if (temporary) unlink(file_name.c_str());
    else print_formatted_string("crossing data written to file `%s'\n", file_name.c_str());
}

}  // namespace

static void write_gauss_crossing_file(FILE* f, const GaussDiagram& d) {
    std::fprintf(f, "%d\n\n", static_cast<int>(d.components.size()));
    for (const std::vector<GaussPassage>& seq : d.components) {
        std::fprintf(f, "%d\n\n", static_cast<int>(seq.size()));
        for (const GaussPassage& g : seq) std::fprintf(f, "%d %s", g.crossing, g.over ? "1  " : "-1  ");
        std::fprintf(f, "\n\n");
    }
    for (size_t c = 0; c < d.sign.size(); c++)
        if (d.sign[c]) std::fprintf(f, "%d %d\n", static_cast<int>(c), d.sign[c]);
}

// When the reply does not start as expected: the crash alert and the saving of the bad knot.
static void homfly_crash_cleanup() {
    if (ask_user("Auxilary program `homfly' may have crashed,                  remove core file?", "Yes", "No")) {
        if (unlink("core") == 0) print_text("File `core' removed.\n");
    } else {
        print_text("You will probably want to remove the file `core'.\n");
    }
    if (have_bad_prefix) {
        // Saved through the save worker itself, so the prefix is never read as a command line.
        std::string name = bad_prefix + std::to_string(bad_counter) + ".k";
        save_knot_to_file(name.c_str(), 1);
        bad_counter++;
    }
}

// The program a later homfly starts, where it is looked for and where its failures are saved
// stay the user's choice: none of them is taken from a knot file's command line.
static bool refuse_program_setting_from_file() {
    if (!file_command_mode) return false;
    report_message("!secure mode: no HOMFLY program settings from a knot file");
    return true;
}

// The option form: reset, push, pop, fixed, mathematica, oneline, local, savebad.
static void homfly_options(const char* word, const char* second, int count) {
    if (count >= 1 && (match_abbrev(word, "local") || match_abbrev(word, "savebad")) &&
        refuse_program_setting_from_file())
        return;
    if (count < 1 || match_abbrev(word, "reset")) {
        output_format = kPlain;
        fixed_flag = false;
    } else if (match_abbrev(word, "push")) {
        pushed.format = output_format;
        pushed.fixed = fixed_flag;
        pushed.projection = xing_projection_index();
    } else if (match_abbrev(word, "pop")) {
        output_format = pushed.format;
        fixed_flag = pushed.fixed;
        set_xing_projection_index(pushed.projection);
    } else if (match_abbrev(word, "fixed")) {
        fixed_flag = true;
    } else if (match_abbrev(word, "mathematica")) {
        output_format = kMathematica;
    } else if (match_abbrev(word, "oneline")) {
        output_format = kOneLine;
    } else if (match_abbrev(word, "local")) {
        local_program = !local_program;
        if (!local_program) print_text("not ");
        print_text("using `homfly' program from local directory (enter command again to toggle this option)\n");
    } else if (match_abbrev(word, "savebad")) {
        have_bad_prefix = count >= 2;
        bad_prefix = have_bad_prefix ? second : "";
        bad_counter = 0;
        if (!have_bad_prefix) print_text("not saving bad knots\n");
        else print_formatted_string("bad knots causing `homfly' to crash will be saved as `%s*.k'\n", bad_prefix.c_str());
    } else {
        report_formatted_string("!unknown option `%s' (1)", word);
    }
}

void homfly_command(const char* word1, const char* word2, const char* word3, int count) {
    if (!word1) word1 = "";
    if (count >= 1 && word1[0] == '-') return;
    if (knot.component_count == 0) {
        print_text("nothing loaded\n");
        return;
    }
    if (std::strcmp(word1, "legacy") == 0) {
        if (refuse_program_setting_from_file()) return;
        legacy = !legacy;
        if (!legacy) print_text("not ");
        print_text("using legacy HOMFLY calculation\n");
        return;
    }
    if (!check_knot_for_crossings(kMostRawHomflyCrossings)) return;
    // The scripts read the command's words from their table `arg`; where Lua may not run (secure
    // mode) the outside program's path gives its own refusal.
    if (!legacy && invariant_scripts_available()) {
        const char* words[3] = {word1, word2 ? word2 : "", word3 ? word3 : ""};
        set_invariant_script_words("zovaru", words, count < 0 ? 0 : count > 3 ? 3 : count);
        EchoSuspended script_lines;
        if (!run_invariant_script("zovaruSettings", "zovaru")) return;
        const char* script = "QX-flypmoth";
        if (std::strcmp(word1, "az") == 0) script = "QX-flypmoth-az";
        else if (std::strcmp(word1, "mm") == 0) script = "QX-flypmoth-mm";
        run_invariant_script(script, "zovaru");
        return;
    }
    if (!legacy_used) {
        legacy_used = true;
        executable_name = "homfly";
    }
    if (match_abbrev(word1, "option")) {
        homfly_options(word2 ? word2 : "", word3 ? word3 : "", count - 1);
    } else if (match_abbrev(word1, "projection")) {
        set_xing_projection(word2 ? word2 : "", count - 1);
    } else if (match_abbrev(word1, "executable")) {
        if (count == 2) {
            if (refuse_program_setting_from_file()) return;
            if (!acceptable_program_name(word2)) {
                report_formatted_string("!not a program name or absolute path: `%s'", word2);
                return;
            }
            executable_name = word2;
            if (params.verbose) print_formatted_string("HOMFLY executable set to `%s'\n", word2);
        }
    } else {
        compute_polynomial(word1, count);
    }
}

bool write_arc_crossing_file(const char* name, bool* unknot_out) {
    *unknot_out = false;
    if (knot.component_count != 1) {
        report_message("!must be a proper knot");
        return false;
    }
    if (!knot.component_table[0].closed) {
        report_message("not defined for open-ended knots");
        return false;
    }
    if (!check_knot_for_crossings()) return false;
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f)) return false;
    if (find_crossings() < 0) {  // stopped, after its message
        discard_output(f);
        return false;
    }
    GaussDiagram diagram = gauss_diagram_of_crossings();
    free_crossing_list();
    const int crossings = simplify_gauss_diagram(&diagram);
    compact_gauss_diagram(&diagram);
    if (crossings < 3) {
        *unknot_out = true;
        std::fclose(f);
        return true;
    }
    const std::vector<GaussPassage>& seq = diagram.components[0];
    const int n = static_cast<int>(seq.size());
    // Number the crossings in the order of their under passages along the knot.
    std::vector<int> number(static_cast<size_t>(crossings), 0);
    int numbered = 0;
    for (const GaussPassage& g : seq)
        if (!g.over) number[g.crossing] = ++numbered;
    if (numbered != crossings) {
        report_message("!This can't happen!");
        discard_output(f);
        return false;
    }
    std::fprintf(f, "\n%d\n", crossings);
    for (int i = 0; i < n; i++) {
        if (seq[i].over) continue;
        // The arc over this crossing ends at the first under passage after its over passage.
        int at = 0;
        while (!(seq[at].over && seq[at].crossing == seq[i].crossing)) at++;
        do at = (at + 1) % n;
        while (seq[at].over);
        std::fprintf(f, "%d %d\n", number[seq[at].crossing], diagram.sign[seq[i].crossing]);
    }
    return std::fclose(f) == 0;
}
