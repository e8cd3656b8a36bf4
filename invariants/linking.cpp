// Writhe and linking numbers from the crossing list. The writhe is the sum of the crossing signs;
// the linking number of components a < b is half the sum of the signs of the crossings between
// them (the matrix entry [a][b] halved), the same in every projection. The diagonal keeps the sum
// of a component's own crossings (its writhe), unhalved.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/safe_file.h"
#include "invariants/crossings.h"
#include "core/data_record.h"
#include "model/knot_arrays.h"

int last_writhe = 0;
int last_linking_total = 0;
int last_linking_signed_total = 0;

namespace {

bool use_new_method = false;  // only pairs of different components with overlapping boxes

void report_writhe(int print_writhe, int writhe) {
    if (print_writhe) print_formatted_int("writhe is %d\n", writhe);
    if (data_recording_on) data_set_int_field('w', writhe);
    last_writhe = writhe;
}

int writhe_form(int print_writhe) {
    crossings_need_closed = false;
    bool ok = check_knot_for_crossings();
    crossings_need_closed = true;
    if (!ok || find_crossings() < 0) return 0;
    int writhe = crossing_list_writhe();
    free_crossing_list();
    report_writhe(print_writhe, writhe);
    return writhe;
}

// The table: a header of component numbers, then per row the diagonal unhalved and the entries
// to its right halved. False (after the report) on an odd entry off the diagonal.
bool print_linking_table(const std::vector<int>& m, int n, FILE* out) {
    const bool show = n < 28;
    std::string line;
    char piece[32];
    if (show) {
        line = "     ";
        for (int j = 0; j < n; j++) {
            std::snprintf(piece, sizeof piece, "%5d", j);
            line += piece;
        }
        line += "\n";
        print_std_string(line);
    }
    int signed_total = 0, unsigned_total = 0;
    for (int i = 0; i < n; i++) {
        line.clear();
        std::snprintf(piece, sizeof piece, "%4d:", i);
        line += piece;
        for (int j = 0; j < i; j++) line += "     ";
        std::snprintf(piece, sizeof piece, "%5d", m[static_cast<size_t>(i * n + i)]);
        line += piece;
        for (int j = i + 1; j < n; j++) {
            int entry = m[static_cast<size_t>(i * n + j)];
            if (entry % 2 != 0) {
                report_message("!bad data in xing info");
                return false;
            }
            int lk = entry / 2;
            std::snprintf(piece, sizeof piece, "%5d", lk);
            line += piece;
            if (out) std::fprintf(out, "%d ", lk);
            signed_total += lk;
            unsigned_total += lk < 0 ? -lk : lk;
        }
        if (out) std::fprintf(out, "\n");
        line += "\n";
        if (show) print_std_string(line);
    }
    print_format("total linking numbers are %d (signed) and %d (unsigned)\n", signed_total, unsigned_total);
    last_linking_total = unsigned_total;
    last_linking_signed_total = signed_total;
    if (data_recording_on) {
        data_set_int_field('L', signed_total);
        data_set_int_field('U', unsigned_total);
        data_set_matrix_field('F', m.data(), n);
    }
    return true;
}

int linking_form(int print_writhe, int a, int b, const char* word1, const char* word2, int count) {
    if (count >= 1 && match_abbrev(word1, "method")) {
        if (count == 2) {
            if (std::strcmp(word2, "new") == 0) use_new_method = true;
            else if (std::strcmp(word2, "old") == 0) use_new_method = false;
            else {
                report_message("!unknown option, choose one of: new   old\n");
                return 0;
            }
        }
        print_text("using ");
        print_text(use_new_method ? "new" : "old");
        print_text(" method to compute linking number\n");
        return 0;
    }
    FILE* out = nullptr;
    if (count == 1 && word1[0] != '?') {
        if (!open_file_on_search_path(word1, "w", &out)) return 0;
    }
    int writhe = 0;
    bool done = false;
    crossings_need_closed = true;
    const bool checked = check_knot_for_crossings();
    if (!checked && crossing_search_stopped()) {
        discard_output(out);
        return 0;
    }
    if (checked) {
        const int n = knot.component_count;
        std::vector<int> matrix;
        bool have_matrix = true;
        try {
            matrix.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
        } catch (const std::bad_alloc&) {
            report_message("!Can't get memory!  This is bad!");
            have_matrix = false;
        }
        int lo = a < b ? a : b, hi = a < b ? b : a;
        bool components_ok = true;
        if (have_matrix && count >= 1) {
            if (lo < 0) {
                report_formatted_int("!no component with that number (%d)", lo);
                components_ok = false;
            } else if (hi >= n) {
                report_formatted_int("!no component with that number (%d)", hi);
                components_ok = false;
            }
        }
        if (have_matrix && components_ok) {
            if (find_crossings_with(use_new_method, matrix.data(), n) < 0) {
                discard_output(out);  // stopped, after its message: nothing measured
                return 0;
            }
            writhe = crossing_list_writhe();
            free_crossing_list();
            if (count == 2) {
                print_format("linking number of #%d with #%d is %d\n", lo, hi, matrix[static_cast<size_t>(lo * n + hi)] / 2);
                done = true;
            } else if (count == 1 && word1[0] == '?') {
                for (int i = 0; i < n; i++)
                    for (int j = i + 1; j < n; j++)
                        print_format("%d, %d: %f\n", i, j, matrix[static_cast<size_t>(i * n + j)] * 0.5);
                done = true;
            } else {
                done = print_linking_table(matrix, n, out);
            }
        }
    }
    if (out) std::fclose(out);
    // The new method sees only the crossings between components, so its writhe is incomplete.
    if (done && !use_new_method) report_writhe(print_writhe, writhe);
    return writhe;
}

}  // namespace

int linking_numbers_and_writhe(int print_writhe, int writhe_only, int component_a, int component_b,
                               const char* word1, const char* word2, int count) {
    if (writhe_only) return writhe_form(print_writhe);
    return linking_form(print_writhe, component_a, component_b, word1 ? word1 : "", word2 ? word2 : "", count);
}
