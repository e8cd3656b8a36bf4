// QX-cons-KnotDistance: the outside constructor form of the rational knot distance tool. Started as
// BASE ITER GUARD a b flags [c d [n]]; prints "% Quixoran" and the tool's script, or the error script.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/preferences.h"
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

// The data sits beside the program's resource folder: <home>/resource/knot-distances.lzwe.
std::string data_path(const char* program) {
    std::string self = program;
    size_t slash = self.rfind('/');
    std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    return dir + "/../knot-distances.lzwe";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> args;
    std::string error;
    int guard = 0;
    if (argc < 6) error = "needs at least two arguments";
    else if (!parse_int(unescape_hex_argument(argv[3]), &guard) || guard != kDistanceGuard)
        error = "bad guard argument";
    for (int i = 4; error.empty() && i < argc && i < 12; ++i) {
        int v = 0;
        if (!parse_int(unescape_hex_argument(argv[i]), &v)) error = "bad argument `" + std::string(argv[i]) + "'";
        args.push_back(v);
    }
    if (error.empty()) {
        if (open_preferences_folder()) distance_scratch_dir = text_buffer;  // the folder's path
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
        if (ok) {
            if (args.size() < 3 || !(args[2] & 8)) std::printf("%% Quixoran\n%% no temp files\n");
            if (script) std::fwrite(script, 1, script_size, stdout);
            for (const std::string& line : distance_output_lines) std::printf("%s", line.c_str());
        }
        std::free(script);
        if (ok) return 0;
        error = distance_error.empty() ? "usage" : distance_error;
    }
    while (!error.empty() && error.back() == '\n') error.pop_back();
    write_distance_error_script(error, argc, argv, false, false);
    return 0;
}
