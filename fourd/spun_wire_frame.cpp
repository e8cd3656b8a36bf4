// Owns the style-102 PostScript wire frame of a spun surface: the line file of one drawn frame, its
// depth sort and the page spun-knot.ps. The sort and the reformatting are done here, so no shell
// runs and no file name (made from the scratch folder and the host name) reaches a command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "fourd/scene_4d.h"

namespace {

FILE* line_file = nullptr;
std::string line_file_name;

struct WireLine {
    double depth;
    std::string fields;  // fields 2 to 5, one blank between them
};

}  // namespace

int open_spun_postscript_lines() {
    if (line_file) std::fclose(line_file);
    line_file = nullptr;
    line_file_name = make_temp_file_name();
    line_file = std::fopen(line_file_name.c_str(), "w");
    if (!line_file) {
        report_formatted_string("!can't open file `%s'", line_file_name.c_str());
        line_file_name.clear();
        return 0;
    }
    return 1;
}

// Two lines a record: the depth of the midpoint of each drawn edge, then the edge's ends (x, y of
// the 3-D images), the edge P0 P1 and the edge P2 P1.
void write_spun_postscript_record(const double p0[3], const double p1[3], const double p2[3]) {
    if (!line_file) return;
    std::fprintf(line_file, "%f   %f %f   %f %f\n", (p0[2] + p1[2]) / 2, p0[0], p0[1], p1[0], p1[1]);
    std::fprintf(line_file, "%f   %f %f   %f %f\n", (p2[2] + p1[2]) / 2, p2[0], p2[1], p1[0], p1[1]);
}

// The order of "sort -n" by the leading number, ties kept in file order, and awk's
// print $2, $3, $4, $5, "  P": the four fields, one blank between, then a blank and "  P".
// A line without a leading number sorts as 0, as sort -n takes it.
void sort_wire_frame_lines(FILE* in, FILE* out) {
    std::vector<WireLine> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, in)) {
        char* end = nullptr;
        double depth = std::strtod(buffer, &end);
        if (end == buffer) depth = 0.0;
        std::vector<std::string> words;
        const char* p = buffer;
        while (*p) {
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
            if (!*p) break;
            const char* q = p;
            while (*q && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r') q++;
            words.emplace_back(p, q);
            p = q;
        }
        std::string fields;
        for (size_t k = 1; k <= 4; k++) {
            if (k > 1) fields += ' ';
            if (k < words.size()) fields += words[k];
        }
        lines.push_back(WireLine{depth, fields});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const WireLine& a, const WireLine& b) { return a.depth < b.depth; });
    for (const WireLine& l : lines) std::fprintf(out, "%s   P\n", l.fields.c_str());
}

void finish_spun_postscript() {
    if (!line_file) return;
    const bool lines_written = close_scratch_file(line_file);
    line_file = nullptr;
    const std::string lines_name = line_file_name, sorted_name = make_temp_file_name();
    line_file_name.clear();
    auto remove_temporaries = [&] {
        unlink(lines_name.c_str());
        unlink(sorted_name.c_str());
    };
    // A cut line file would make a page of part of the frame, said to be written.
    if (!lines_written) {
        remove_temporaries();
        return;
    }
    print_text("Sorting ... ");
    std::fflush(stdout);
    FILE* in = std::fopen(lines_name.c_str(), "r");
    FILE* sorted = std::fopen(sorted_name.c_str(), "w");
    if (!in || !sorted) {
        if (in) std::fclose(in);
        if (sorted) std::fclose(sorted);
        report_message("!can't sort the wire-frame lines.");
        remove_temporaries();
        return;
    }
    sort_wire_frame_lines(in, sorted);
    std::fclose(in);
    if (!close_scratch_file(sorted)) {
        remove_temporaries();
        return;
    }
    FILE* out = open_output_path("spun-knot.ps");
    if (!out) {
        remove_temporaries();
        return;
    }
    print_text("Done.\nCopying prologue files ... ");
    copy_file_to_stream(resource_dir.c_str(), "ps/adjbbox.ps", out);
    copy_file_to_stream(resource_dir.c_str(), "ps/spun-knot-wire-frame.pro", out);
    print_text("Done.\nCopying data file ... ");
    // The data lines are the page: without them the old file is kept.
    if (!copy_file_to_stream(nullptr, sorted_name.c_str(), out)) {
        discard_output(out);
        remove_temporaries();
        return;
    }
    print_text("Done.\n");
    std::fputs("\n\ngrestore\n\nshowpage\n\n", out);
    if (std::fclose(out) == 0) print_text("Data written to file `spun-knot.ps'.\n");
    remove_temporaries();
}
