// Checked counts: products of counts and output sizes bounded before anything is sized by them.
#include "core/argument_bounds.h"

#include <cmath>
#include <string>
#include <sys/statvfs.h>

#include "core/command.h"
#include "core/output.h"

// Bounds counts, output sizes and factors before a command acts on them. checked_product divides
// the limit by each factor before multiplying, so the product cannot overflow on the way.
// output_size_allowed lowers its cap to the room free_disk_bytes finds, and like usable_factor it
// reports a refusal itself.
int64_t checked_product(std::initializer_list<int64_t> factors, int64_t limit) {
    int64_t product = 1;
    for (int64_t f : factors) {
        if (f < 0) return -1;
        if (f != 0 && product > limit / f) return -1;
        product *= f;
    }
    return product <= limit ? product : -1;
}

int64_t free_disk_bytes(const char* path) {
    std::string where = path && *path ? path : ".";
    // The folder that holds the file: the file itself may not exist yet.
    std::string::size_type slash = where.rfind('/');
    struct statvfs fs;
    // A path that does not exist yet fails here, so its folder is asked instead: "out/a.stl" falls
    // back to "out", "/a" to "/", and a bare name to the current folder.
    if (statvfs(where.c_str(), &fs) != 0) {
        where = slash == std::string::npos ? "." : (slash == 0 ? "/" : where.substr(0, slash));
        if (statvfs(where.c_str(), &fs) != 0) return -1;
    }
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

bool output_size_allowed(double bytes, double cap, const char* path) {
    double limit = cap;
    int64_t free_bytes = free_disk_bytes(path);
    // An unknown free space (-1) leaves the cap alone in force.
    if (free_bytes >= 0 && static_cast<double>(free_bytes) < limit) limit = static_cast<double>(free_bytes);
    if (std::isfinite(bytes) && bytes >= 0 && bytes <= limit) return true;
    report_format("!output of %.0f bytes is too large (limit %.0f)", std::isfinite(bytes) ? bytes : HUGE_VAL, limit);
    return false;
}

bool usable_factor(const char* word, unsigned char type, double value) {
    if ((type == ARG_INT || type == ARG_REAL) && word && word[0] && std::isfinite(value) && value != 0) return true;
    report_formatted_string("!`%s' is not a finite, non-zero number", word ? word : "");
    return false;
}
