// The entangling trials: their settings and running average, and the argument vector handed to the
// outside constructor carc. Never composes a command line from typed words: each word is one argument.
#include "construct/entangling.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/outside_constructor.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"
#include "invariants/entangling_label.h"

namespace {

// The label is plain trial bookkeeping written into -pinfo files and the code routine's output;
// it is never handed on as a credential.
constexpr const char* kDefaultTrialLabel = "Mossvelin";

struct EntanglingState {
    double tmax = 102.2;
    double thin = 0.2;
    std::string strength = "strong";
    int nvalid = 0;
    int trials = 0;
    long long total = 0;
    int current = 0;
};

EntanglingState state;

void ensure_label() {
    if (!entangling_trial_label()) set_entangling_trial_label(kDefaultTrialLabel);
}

std::string format_double(const char* fmt, double v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// The options are tried as abbreviations in this order, so "-p" is -password, "-t" -tmax and "-s"
// -setthin; -pinfo is recognised only with its file name.
void run_option(char argv[][kWordSize], const int* ints, const double* doubles, int count) {
    const char* w = argv[1];
    EntanglingState& s = state;
    if (match_abbrev(w, "-password")) {
        if (count == 2) set_entangling_trial_label(argv[2]);
        print_formatted_string("Password is `%s'\n", entangling_trial_label());
    } else if (match_abbrev(w, "-tmax")) {
        if (count >= 2) s.tmax = doubles[1];
        print_formatted_double("tmax is %f\n", s.tmax);
    } else if (match_abbrev(w, "-nvalid")) {
        if (count >= 2) s.nvalid = ints[1];
        print_formatted_int("Number of valid segmentations is %d\n", s.nvalid);
        s.trials += 1;
        s.total += s.nvalid;
    } else if (count == 2 && match_abbrev(w, "-pinfo")) {
        FILE* f = nullptr;
        if (open_file_on_search_path_quietly(argv[2], "w", &f)) {
            std::fprintf(f, "0 0\n%s\n", entangling_trial_label());
            std::fclose(f);
        }
    } else if (match_abbrev(w, "-average")) {
        if (s.trials > 0)
            print_format("Average is %f after %d trials\n", static_cast<double>(s.total) / s.trials, s.trials);
        else
            report_message("!No trials have been run.");
    } else if (match_abbrev(w, "-init")) {
        print_text("Starting new trial run.\n");
        s.trials = 0;
        s.total = 0;
    } else if (match_abbrev(w, "-thin")) {
        if (count >= 2) s.thin = doubles[1];
        print_formatted_double("Entangling `thin' value set to %.2f\n", s.thin);
    } else if (match_abbrev(w, "-setthin")) {
        set_parameter("cyl-rad", 0, s.thin);
        print_format(
            "\nTo change the `thin' value used for this session, enter the command\nentang -thin %.2f\n"
            "replacing %.2f with your preferred value.\n",
            s.thin, s.thin);
    } else if (match_abbrev(w, "-entstrength")) {
        if (count < 2) return;
        switch (argv[2][0]) {
            case 's': s.strength = "strong"; break;
            case 'w': s.strength = "weak"; break;
            case 'v': s.strength = "very strong"; break;
            default: report_formatted_string("!Unknown entangling strength `%s'", argv[2]); return;
        }
        print_formatted_string("Default entangling strength set to `%s'.\n", s.strength.c_str());
    } else if (match_abbrev(w, "-random")) {
        // Knot sizes grow geometrically with X: 102.2 beads at X = 1, a factor 1.23 per step.
        const double x = doubles[1];
        const int n = round_to_int(102.2 * std::pow(1.23, x - 1));
        char line[64];
        std::snprintf(line, sizeof line, "unknot %d", n);
        execute_command_line(line);
        read_home_script("ent-randomize.qxs");
        print_format(
            "\n\n\nEquivalent to entering the command: entang -random %f\nchange %f to some other value for "
            "different size knots.\n",
            x, x);
        print_text("Values from -3 to about 9 are reasonable, doesn't have to be an integer.\n");
    } else {
        report_formatted_string("!Unknown option `%s'", w);
    }
}

// The constructor's arguments: the caller constant, then each typed word as one argument, each
// pseudo-word replaced by the words it stands for. Nothing runs when a pseudo-word is refused.
void run_constructor(char argv[][kWordSize], const int* ints, int count) {
    EntanglingState& s = state;
    std::vector<std::string> words = {"carc", std::to_string(kCarcCaller)};
    for (int k = 1; k <= count; k++) {
        const char* w = argv[k];
        if (!std::strcmp(w, ".rand")) {
            s.current = rand_integer(0, s.nvalid);
            words.push_back(std::to_string(s.current + 1));
        } else if (!std::strcmp(w, ".first")) {
            s.current = 0;
            words.emplace_back("1");
        } else if (!std::strcmp(w, ".tmax")) {
            words.emplace_back("tmax");
            words.push_back(format_double("%.0f", s.tmax));
        } else if (!std::strcmp(w, ".nvalid")) {
            words.emplace_back("nvalid");
            words.push_back(std::to_string(s.nvalid));
        } else if (!std::strcmp(w, ".step")) {
            const int step = k + 1 <= count ? ints[k] : 0;
            k++;
            if (s.nvalid < 1) {
                report_formatted_int("!Absurd value of `%d' for number of valid segmentations.", s.nvalid);
                return;
            }
            // A floored modulo: a step back past the first segmentation wraps to the last.
            long m = (static_cast<long>(s.current) + s.nvalid + step) % s.nvalid;
            if (m < 0) m += s.nvalid;
            s.current = static_cast<int>(m);
            words.push_back(std::to_string(s.current + 1));
        } else if (!std::strcmp(w, ".buttons")) {
            words.emplace_back("buttons");
            words.push_back(format_double("%f", s.thin));
        } else if (w[0] == '.') {
            report_formatted_string("!Unknown option `%s'", w);
            return;
        } else {
            words.emplace_back(w);
        }
    }
    if (params.Debug) {
        std::string line = "construct";
        for (const std::string& word : words) line += " " + word;
        print_std_string(line + "\n");
    }
    construct_with_words(words);
}

int entangling_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int count) {
    ensure_label();
    if (argv[1][0] == '-')
        run_option(argv, ints, doubles, count);
    else
        run_constructor(argv, ints, count);
    return 1;
}

}  // namespace

void register_entangling_command() { register_command("entangling", entangling_command); }
