// Builds open straight components and owns the line settings (bead-count bounds, increment
// direction, stored end points and trim) that the line command's keyword forms change.
#include <climits>
#include <cmath>
#include <cstdio>

#include "model/construction_buffer.h"
#include "construct/simple_constructors.h"
#include "core/command.h"
#include "core/module_state.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"
#include "model/knot_arrays.h"

namespace {

// Builds straight open components from typed coordinates or from settings that persist between
// commands. line_command recognises the form of the words, changes the settings or picks two end
// points, and draws a bead count within the stored bounds. construct_line then checks the request,
// applies any trim and spaces the beads evenly. The keyword form can store settings and build a
// line in one command, and what it stores serves later commands until the registered reset
// restores the defaults.
struct LineSettings {
    int fewest_beads = 15;
    int most_beads = 15;
    Vec3 increment = {0, 0, 1};
    Vec3 from = {0, 0, 0};
    Vec3 to = {0, 0, 0};
    double trim = 0;
};
LineSettings line_settings;

// Saturates at INT_MAX, where adding one would be signed overflow.
int plus_one(int x) { return x == INT_MAX ? x : x + 1; }

// The bead count of the next line: uniform among the bounds (one draw, also when nothing is built).
int draw_bead_count() { return rand_integer(line_settings.fewest_beads, plus_one(line_settings.most_beads)); }

// Words count from 1 as in argv while types counts from 0, hence k - 1. The caller makes sure that
// last_word does not exceed argc.
bool all_numbers(const unsigned char* types, int first_word, int last_word) {
    for (int k = first_word; k <= last_word; k++)
        if (!(types[k - 1] & (ARG_INT | ARG_REAL))) return false;
    return true;
}

// Reads three consecutive words without checking them, so callers run all_numbers first. With
// first_word 4 it takes doubles[3] to doubles[5].
Vec3 vector_of_words(const double* doubles, int first_word) {
    return Vec3{doubles[first_word - 1], doubles[first_word], doubles[first_word + 1]};
}

// Accepts the bounds in either order: 20 and 10 are stored as 10 to 20.
void set_bounds(int a, int b) {
    line_settings.fewest_beads = a < b ? a : b;
    line_settings.most_beads = a < b ? b : a;
    print_format("beads from %d to %d\n", line_settings.fewest_beads, line_settings.most_beads);
}

}  // namespace

void reset_construction_settings() { line_settings = LineSettings(); }
const bool line_settings_registered = register_module_state("line settings", nullptr, reset_construction_settings, RESET_STEP_5);

// An open straight component of n beads from one point to the other, both ends pulled in by trim.
// Returns 1 when built, 0 when refused (after a message).
static int construct_line(const Vec3& from_point, const Vec3& to_point, int n, double trim) {
    // The stored bounds may be below 2, so the count is checked here; this also keeps the division
    // by n - 1 below from dividing by zero.
    if (n < 2) {
        report_message("!line must have at least two beads");
        return 0;
    }
    // The beads lie between the two ends, so the ends alone tell whether any passes the bound.
    const Vec3 ends[2] = {from_point, to_point};
    if (refuse_coordinates_past_bound(largest_coordinate(ends, 2))) return 0;
    Vec3 from = from_point, to = to_point;
    if (trim != 0) {
        Vec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
        double distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The trim comes off both ends: at distance 10 a trim of 4 leaves a line of length 2,
        // while 5 would leave nothing and is refused.
        if (2 * trim >= distance) {
            report_formatted_double("!value of %f for trim too large", trim);
            return 0;
        }
        // distance > 0 here unless trim is negative; a zero-length line has no direction to trim along.
        if (distance > 0) {
            double f = trim / distance;
            from = Vec3{from.x + f * d.x, from.y + f * d.y, from.z + f * d.z};
            to = Vec3{to.x - f * d.x, to.y - f * d.y, to.z - f * d.z};
        }
    }
    if (!begin_construction(n, 1)) return 0;
    Vec3* beads = knot.bead_positions + knot.bead_count;
    for (int i = 0; i < n; i++) {
        // Dividing by n - 1 puts a bead on each end: five beads get f = 0, 0.25, 0.5, 0.75 and 1.
        // The cast avoids integer division.
        double f = static_cast<double>(i) / (n - 1);
        beads[i] = Vec3{from.x + f * (to.x - from.x), from.y + f * (to.y - from.y), from.z + f * (to.z - from.z)};
    }
    append_component(n, 0);
    return 1;
}

int line_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    LineSettings& s = line_settings;
    if (argc >= 1 && match_abbrev(argv[1], "number")) {
        if (argc != 2 || !(types[1] & ARG_INT)) {
            report_message("!expecting an integer for number of beads:\nline number NBEADS");
            return 1;
        }
        // Equal bounds make every later draw return this count.
        s.fewest_beads = s.most_beads = ints[1];
        return 1;
    }
    if (argc >= 1 && match_abbrev(argv[1], "direction")) {
        if (argc != 4 || !all_numbers(types, 2, 4)) {
            report_message("!expecting three coordinate values:\nline direction XDIR YDIR ZDIR");
            return 1;
        }
        s.increment = vector_of_words(doubles, 2);
        return 1;
    }
    if (argc == 0 || (argc == 3 && all_numbers(types, 1, 3))) {
        int n = draw_bead_count();
        Vec3 from = argc == 3 ? vector_of_words(doubles, 1) : Vec3{0, 0, 0};
        // The far end steps from the stored from point, as the settings describe the line.
        Vec3 to = {s.from.x + (n - 1) * s.increment.x, s.from.y + (n - 1) * s.increment.y,
                   s.from.z + (n - 1) * s.increment.z};
        // The purely numeric forms pass 0, so a stored trim affects only the keyword form.
        construct_line(from, to, n, 0);
        return 1;
    }
    if (argc == 6 && all_numbers(types, 1, 6)) {
        int n = draw_bead_count();
        construct_line(vector_of_words(doubles, 1), vector_of_words(doubles, 4), n, 0);
        return 1;
    }

    bool from_given = false, to_given = false, incr_given = false, error = false;
    // Each branch advances k past the words it used. Settings are stored as they are read, so
    // those ahead of a faulty word stay changed.
    for (int k = 1; k <= argc && !error;) {
        const char* w = argv[k];
        if (types[k - 1] & (ARG_INT | ARG_REAL)) {
            error = true;
        } else if (match_abbrev(w, "from") || match_abbrev(w, "to") || match_abbrev(w, "incr")) {
            if (k + 3 > argc || !all_numbers(types, k + 1, k + 3)) {
                error = true;
                break;
            }
            Vec3 v = vector_of_words(doubles, k + 1);
            if (match_abbrev(w, "from")) {
                s.from = v;
                from_given = true;
            } else if (match_abbrev(w, "to")) {
                s.to = v;
                to_given = true;
            } else {
                s.increment = v;
                incr_given = true;
            }
            k += 4;
        } else if (match_abbrev(w, "trim")) {
            if (k + 1 > argc || !all_numbers(types, k + 1, k + 1)) {
                error = true;
                break;
            }
            s.trim = doubles[k];
            k += 2;
        } else if (match_abbrev(w, "beads") || match_abbrev(w, "edges")) {
            if (k + 1 > argc || !(types[k] & ARG_INT)) {
                error = true;
                break;
            }
            int a = ints[k], b = a;
            int used = 2;
            // The second count is optional; without an integer here, both bounds equal the first.
            if (k + 2 <= argc && (types[k + 1] & ARG_INT)) {
                b = ints[k + 1];
                used = 3;
            }
            // An open line has one more bead than edges, so "edges 10 20" stores 11 to 21 beads.
            if (match_abbrev(w, "edges")) set_bounds(plus_one(a), plus_one(b));
            else set_bounds(a, b);
            k += used;
        } else {
            k++;
        }
    }
    // Two ends and an increment would overdetermine the line. Nothing is built, but the three
    // values remain stored.
    if (from_given && to_given && incr_given) {
        report_message("!can't set from, to and incr at once");
        return 1;
    }
    int n = draw_bead_count();
    if (error) report_message("!incorrect use of command");
    // Both ends must be named in this same command; giving only one just updates the settings.
    if (from_given && to_given) construct_line(s.from, s.to, n, s.trim);
    return 1;
}
