// Lists the stars of a binary catalogue in the BSC5 layout brighter than a magnitude: a 28-byte
// header whose third word, when negative, gives the entry count, then 32-byte entries, all in the
// machine's own (little-endian) byte order.
#include "scenery/star_catalogue.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"

// The catalogue's file, found along the read search path (the working folder first).
static std::string star_catalogue_path = "BSC5.bin";

namespace {
constexpr int kHeaderBytes = 28, kEntryBytes = 32;

template <class T>
T field(const unsigned char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
}  // namespace

static void list_bright_stars(double limit) {
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(star_catalogue_path.c_str(), "rb", &f) || !f) {
        report_format("!can't open the star catalogue `%s' (looked for on the read path)", star_catalogue_path.c_str());
        return;
    }
    unsigned char header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, f) == size_t(kHeaderBytes)) {
        const int32_t n = field<int32_t>(header + 8);
        // -n in 64 bits: the most negative header word still names a count
        const int64_t count = n < 0 ? -int64_t(n) : 0;
        unsigned char e[kEntryBytes];
        for (int64_t k = 0; k < count && std::fread(e, 1, kEntryBytes, f) == size_t(kEntryBytes); k++) {
            const double number = field<float>(e);
            const double ra = field<double>(e + 4), dec = field<double>(e + 12);
            const char cls = static_cast<char>(e[20]);
            const double m = field<int16_t>(e + 22) / 100.0;
            if (m < limit && cls >= 'A' && cls <= 'Z') print_format("%.0f %f %f %.2f %c\n", number, ra, dec, m, cls);
        }
    }
    std::fclose(f);
}

namespace {
// Nineteen sample lines along the equator, 0 to 90 degrees of right ascension; the class is a
// blank (a zero byte would end the printed text).
void print_test_stars() {
    for (int k = 0; k <= 18; k++)
        print_format("%.0f %.1f %.1f %.2f %c\n", 0.0, k * 5.0 * M_PI / 180.0, 0.0, 3.0, ' ');
}

int star_command(char argv[][kWordSize], int*, double* d, unsigned char*, int argc) {
    if (argc >= 1 && !std::strcmp(argv[1], "test")) print_test_stars();
    else list_bright_stars(argc >= 1 ? d[0] : 0.0);  // the first word's value
    return 1;
}

int mirvel_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_text("something to do with stars...\n");
    return 1;
}
}  // namespace

void register_star_commands() {
    register_command("star", star_command);
    register_command("mirvel,Mirvel", mirvel_command);
}
