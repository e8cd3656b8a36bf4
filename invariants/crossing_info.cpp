// The crossing information file (one line per crossing of the current projection), the crossing
// command that writes it, and the debugging dump of the segment threads.
#include <cstring>
#include <string>

#include "core/files.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "invariants/crossings.h"
#include "model/knot_arrays.h"

bool crossing_info(int print, int id, double* out_x, double* out_y, FILE* stream) {
    if (!check_knot_for_crossings() || find_crossings() < 0) return false;
    // Without windows the console is standard output: the lines go there once.
    const bool console_stream = stream == stdout && !graphics_enabled;
    std::string line = format_to_string("%d %d\n", knot.bead_count, knot.component_count);
    if (console_stream) print_std_string(line);
    else if (stream) std::fputs(line.c_str(), stream);
    bool found = false;
    for (const CrossingRecord* r = crossing_list_head(); r; r = r->next) {
        line = format_to_string("%d %d %d %d %f %f %f %f %f %d\n", r->id, r->spare, r->under_segment, r->over_segment,
                                r->under_parameter, r->over_parameter, r->x, r->y, r->marker_angle, r->sign);
        if (console_stream) {
            print_std_string(line);
        } else {
            if (stream) std::fputs(line.c_str(), stream);
            if (print) print_std_string(line);
        }
        if (r->id == id) {
            if (out_x) *out_x = r->x;
            if (out_y) *out_y = r->y;
            found = true;
        }
    }
    if (id >= 0 && !found) report_message("no crossing with that ID number");
    free_crossing_list();
    return found;
}

void crossing_command(const char* name, int count) {
    if (count < 1) {
        crossing_info(1, -1, nullptr, nullptr, stdout);
        return;
    }
    char file_name[300];
    std::snprintf(file_name, sizeof file_name - 8, "%s", name);
    add_suffix_if_missing(".txt", file_name);
    // A knot the crossings cannot be found in is refused before the file is opened: its old
    // contents stay and no file is said to be written.
    if (!check_knot_for_crossings()) return;
    FILE* f = nullptr;
    if (!open_file_on_search_path(file_name, "w", &f)) return;
    crossing_info(0, -1, nullptr, nullptr, f);
    if (crossing_search_stopped()) {  // the file keeps its old contents
        discard_output(f);
        return;
    }
    if (std::fclose(f) == 0)
        print_formatted_string("crossing info written to file `%s'\n", file_name);
}

void dump_crossings() {
    std::printf("\n\n");
    for (int b = 0; b < knot.bead_count; b++) {
        const CrossingRecord* r = segment_crossings(b);
        if (!r) continue;
        std::printf("\ncyl %d: ", b);
        const CrossingRecord* last = r;
        // A record sits on two threads, so b selects which link to follow.
        for (; r; r = next_on_segment(r, b)) {
            if (is_over_on(r, b)) std::printf("over %d (%f) ", r->under_segment, r->over_parameter);
            else std::printf("under %d (%f) ", r->over_segment, r->under_parameter);
            last = r;
        }
        std::printf("x %f  y %f\n", last->x, last->y);
    }
    std::fflush(stdout);
}
