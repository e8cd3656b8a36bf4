// The outside diagram constructor: builds the knot or link of a DT or PD code as closed polygons
// and prints the command lines that load them. Called as
//   QX-cons-diagram-ARCH BASE ITERATION KEY FLAGS LEVEL DT-NUMBER...
//   QX-cons-diagram-ARCH BASE ITERATION KEY FLAGS LEVEL pd LABEL...
// (FLAGS: bit 0 relax, bit 1 align; LEVEL: points inside each edge of the diagram). A refusal is
// the first output line; nothing is written then. The only file written is BASE-diagram.txt.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/safe_file.h"
#include "programs/diagram/embedding.h"
#include "programs/diagram/planar_diagram.h"
#include "programs/diagram/projection_check.h"

namespace {

// The number the diagram command passes first; it keeps other callers' words from being misread.
constexpr const char* kProtocolKey = "1733118119";
constexpr int kMaxLevel = 64;

int refuse(const std::string& why) {
    std::printf("diagram constructor: %s\n", why.c_str());
    return 1;
}

bool parse_integer(const char* word, long* value) {
    if (!*word) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word, &end, 10);
    if (*end || errno) return false;
    *value = v;
    return true;
}

// The base name goes into a command line of the program; characters the command language gives a
// meaning to (blanks, quotes, ';', '%', '#', '<', '>') are refused.
bool safe_base_name(const std::string& base) {
    if (base.empty()) return false;
    for (unsigned char c : base)
        if (!(std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+')) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return refuse("usage: BASE ITERATION KEY FLAGS LEVEL CODE...");
    if (std::strcmp(argv[3], kProtocolKey) != 0) return refuse("wrong key `" + std::string(argv[3]) + "'");
    const std::string base = argv[1];
    if (!safe_base_name(base)) return refuse("unusable temporary base name");
    long flags, level;
    if (!parse_integer(argv[4], &flags) || flags < 0 || flags > 3) return refuse("bad flags `" + std::string(argv[4]) + "'");
    if (!parse_integer(argv[5], &level) || level < 2 || level > kMaxLevel)
        return refuse("refine level must be from 2 to " + std::to_string(kMaxLevel));
    bool pd = std::strcmp(argv[6], "pd") == 0;
    std::vector<long> numbers;
    for (int k = pd ? 7 : 6; k < argc; k++) {
        long v;
        if (!parse_integer(argv[k], &v)) return refuse("bad label `" + std::string(argv[k]) + "' in code");
        numbers.push_back(v);
    }
    if (numbers.empty()) return refuse("no code given");
    if (pd ? numbers.size() > 4 * static_cast<size_t>(diagram::kMaxCrossings) : numbers.size() > static_cast<size_t>(diagram::kMaxCrossings))
        return refuse("more than " + std::to_string(diagram::kMaxCrossings) + " crossings");

    diagram::PlanarDiagram d;
    std::string error;
    if (!(pd ? diagram::diagram_from_pd(numbers, &d, &error) : diagram::diagram_from_dt(numbers, &d, &error)))
        return refuse(error);
    diagram::Polygon polygon;
    if (!diagram::embed_diagram(d, static_cast<int>(level), &polygon, &error)) return refuse(error);
    std::vector<std::vector<diagram::Passage>> drawn;
    if (!diagram::projection_gauss_code(polygon, &drawn, &error)) return refuse(error);
    if (!diagram::same_gauss_code(drawn, diagram::diagram_gauss_code(d), &error)) return refuse(error);

    // Scale so the mean segment is one unit long, the program's usual bead spacing.
    double total = 0;
    size_t count = 0;
    for (const auto& comp : polygon.components)
        for (size_t i = 0; i < comp.size(); i++) {
            const diagram::Point3& a = comp[i];
            const diagram::Point3& b = comp[(i + 1) % comp.size()];
            total += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            count++;
        }
    const double scale = count && total > 0 ? static_cast<double>(count) / total : 1.0;

    const std::string file = base + "-diagram.txt";
    std::string text;
    for (const auto& comp : polygon.components) {
        text += "% closed\n";
        for (const diagram::Point3& p : comp) {
            char line[1024];  // three %.12f of any double fit
            std::snprintf(line, sizeof line, "%.12f %.12f %.12f\n", p.x * scale, p.y * scale, p.z * scale);
            text += line;
        }
    }
    if (!replace_file_quietly(file, text)) return refuse("cannot write `" + file + "'");

    std::printf("%% Quixoran diagram constructor: %zu crossings, %zu components\n", d.crossings.size(),
                d.components.size());
    std::printf("load %s\n", file.c_str());
    if (flags & 1) {
        // Relaxation with the collision test on, so no strand passes through another.
        std::printf("collision fast\n");
        std::printf("ago 200\n");
    }
    if (flags & 2) std::printf("align axes\n");
    return 0;
}
