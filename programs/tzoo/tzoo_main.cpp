// QX-cons-tzoo: the outside constructor form of the tangle-zoo enumeration, for the Velmora tool's
// legacy mode. Started as BASE ITER N INDEX; writes members INDEX .. INDEX+N-1 of the sequence to
// the pair file BASE.tzoo (little-endian 32-bit numerator, denominator) and answers with the
// tsolver tzoo line that reads it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "velmora/conway_fractions.h"
#include "velmora/tangle_zoo.h"

namespace {

bool parse_int(const char* text, int* value) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *value = int(v);
    return true;
}

// The error reaches the console as an echo line; a double quote would end its word early.
void print_error(const std::string& text) {
    std::string clean;
    for (char c : text)
        if (c != '"' && c != '\n') clean += c;
    std::printf("echo \" *** QX-cons-tzoo: %s\"\n", clean.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("%% Quixoran\n");
    int n = 0, index = 0;
    if (argc < 5 || !parse_int(argv[3], &n) || !parse_int(argv[4], &index)) {
        print_error("usage: BASE ITER N INDEX");
        return 0;
    }
    // The file name goes back as one double-quoted word of a command line.
    std::string file = std::string(argv[1]) + ".tzoo";
    for (char c : file)
        if (c == '"' || c == ';' || static_cast<unsigned char>(c) < 32) {
            print_error("unusable temporary base name");
            return 0;
        }
    bool ok = false;
    auto pairs = tzoo_fraction_list(n, index, ok);
    if (!ok) {
        print_error(tzoo_error_message());
        return 0;
    }
    if (!write_fraction_pair_file(file.c_str(), pairs)) {
        print_error("cannot write " + file);
        return 0;
    }
    std::printf("tsolver tzoo \"%s\" %d\n", file.c_str(), n);
    return 0;
}
