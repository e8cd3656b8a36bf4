// QX-cons-KnotDistance: the outside constructor form of the rational knot distance tool. Started as
// BASE ITER GUARD a b flags [c d [n]], or as the Velmora tool calls it, BASE ITER GUARD a b
// DISTFILE PREFDIR flags [more]; prints "% Quixoran" and the tool's script, or the error script.
// Without flag 8 it answers the Velmora tool with the knots one crossing change from a/b, written
// to BASE.pairs: a "tsolver rpdata" line when expanding a tree node (flag 1, then a crossing-number
// bound), else a "tsolver distances" line.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/preferences.h"
#include "invariants/distance_neighbours.h"
#include "invariants/knot_distance.h"

namespace {

bool parse_int(const std::string& text, int* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *value = int(v);
    return true;
}

#ifndef QX_SOURCE_HOME
#define QX_SOURCE_HOME ""
#endif

// The data is the home folder's resource/knot-distances.lzwe: the home named by QUIXORAN_HOME,
// else the installed one (this program in <prefix>/libexec/quixoran, the home in
// <prefix>/share/quixoran), else the source tree's home this program was built from.
std::string data_path(const char* program) {
    const std::string file = "/resource/knot-distances.lzwe";
    if (const char* home = std::getenv("QUIXORAN_HOME")) return home + file;
    std::string self = program;
    size_t slash = self.rfind('/');
    std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    std::string installed = dir + "/../../share/quixoran" + file;
    if (access(installed.c_str(), R_OK) == 0 || !QX_SOURCE_HOME[0]) return installed;
    return QX_SOURCE_HOME + file;
}

}  // namespace

int main(int argc, char** argv) {
    // Standard output is the command stream read by the caller: the tool's diagnostics (the
    // data loader's verbose lines, its "!" messages) go to standard error instead.
    OutputSink sink{};
    sink.console_write = [](const char* text) { std::fputs(text, stderr); };
    install_output_sink(sink);
    std::vector<int> args;
    std::string error;
    int guard = 0;
    if (argc < 6) error = "needs at least two arguments";
    else if (!parse_int(unescape_hex_argument(argv[3]), &guard) || guard != kDistanceGuard)
        error = "bad guard argument";
    // The Velmora form names the distance file and the preferences folder after a and b; the
    // table here is the one beside the program, and the folder is where the scripts go.
    int probe = 0;
    bool velmora_form = argc >= 9 && !parse_int(unescape_hex_argument(argv[6]), &probe);
    std::string folder;
    for (int i = 4; error.empty() && i < argc && i < 14; ++i) {
        if (velmora_form && (i == 6 || i == 7)) {
            if (i == 7) folder = unescape_hex_argument(argv[i]);
            continue;
        }
        int v = 0;
        if (!parse_int(unescape_hex_argument(argv[i]), &v)) error = "bad argument `" + std::string(argv[i]) + "'";
        args.push_back(v);
    }
    if (error.empty()) {
        if (!folder.empty()) distance_scratch_dir = folder;
        else if (open_preferences_folder()) distance_scratch_dir = text_buffer;  // the folder's path
        std::string path = data_path(argv[0]);
        if (const char* env = std::getenv("QX_KNOT_DISTANCES")) path = env;
        // The script is held until the call succeeds, so a failure prints only the error script.
        char* script = nullptr;
        size_t script_size = 0;
        distance_script_stream = open_memstream(&script, &script_size);
        if (!distance_script_stream) distance_script_stream = stdout;
        bool ok = knot_distance_main(args, path);
        if (distance_script_stream != stdout) std::fclose(distance_script_stream);
        distance_script_stream = stdout;
        std::vector<std::pair<int, int>> pairs;
        std::string pair_file = std::string(argv[1]) + ".pairs";
        bool answer = ok && velmora_form && !(args[2] & 8);
        if (answer) {
            int bound = (args[2] & 1) && args.size() >= 4 ? args[3] : 0;
            std::string why;
            if (!distance_one_neighbours(args[0], args[1], bound, &pairs, &why) ||
                !write_fraction_pair_file(pair_file, pairs)) {
                ok = false;
                distance_error = why.empty() ? "can't write " + pair_file : why;
            }
        }
        if (ok) {
            if (args.size() < 3 || !(args[2] & 8)) std::printf("%% Quixoran\n%% no temp files\n");
            if (answer && (args[2] & 1))
                std::printf("tsolver rpdata %d %d %d \"%s\"\n", args[0], args[1], int(pairs.size()), pair_file.c_str());
            else if (answer)
                std::printf("tsolver distances \"%s\" %d\n", pair_file.c_str(), int(pairs.size()));
            if (script) std::fwrite(script, 1, script_size, stdout);
            for (const std::string& line : distance_output_lines) std::printf("%s", line.c_str());
        }
        // A refusal without an error text (the random-path usage, too many knots) is a script of
        // its own that tells the user why: it is shown instead of the error screen.
        if (!ok && distance_error.empty() && script && script_size) {
            if (std::strncmp(script, "% Quixoran", 10) != 0) std::printf("%% Quixoran\n");
            std::fwrite(script, 1, script_size, stdout);
            std::free(script);
            return 0;
        }
        std::free(script);
        if (ok) return 0;
        error = distance_error.empty() ? "usage" : distance_error;
    }
    while (!error.empty() && error.back() == '\n') error.pop_back();
    write_distance_error_script(error, argc, argv, false, false);
    return 0;
}
