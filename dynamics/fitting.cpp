// The fitto command: the knot fitted to a size (a half-extent of its box, a sphere, or a measure:
// the smallest segment distance, the length, the mean segment length, the thickness), and the
// search for its natural size under the current relaxation settings.
#include "dynamics/fitting.h"

#include <cmath>
#include <cstring>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "dynamics/energy.h"
#include "dynamics/relax.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "model/knot_fitting.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/transformations.h"

static void find_natural_size(const char* option, int steps, int nvalues, double low, double high);

// The measures return this (or more) when the knot has no pair of non-adjacent segments.
constexpr double kNoSegmentPair = 1e17;

static void scale_by_measure(double factor) { scale_knot(0, "", 1, factor, factor, factor); }

static int segment_count() {
    int n = 0;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        n += r.closed ? r.last_bead - r.first_bead + 1 : r.last_bead - r.first_bead;
    }
    return n;
}

static bool positive_argument(double v) {
    if (v > 0) return true;
    report_format("!needs a positive argument, not %f", v);
    return false;
}

// A size or radius is a length: fitted to a negative one the knot would come out mirrored (another
// knot type), so it is refused; 0 keeps each form's own answer.
static bool not_negative(double v) {
    if (!(v < 0)) return true;
    report_format("!needs a positive argument, not %f", v);
    return false;
}

static void unknown_fit_option() {
    report_message("!Unknown option (choose from: x y z npx npy npz radius mindist length avlength thickness)");
}

static int axis_of_letter(const char* w) {
    if (!std::strcmp(w, "x")) return 0;
    if (!std::strcmp(w, "y")) return 1;
    if (!std::strcmp(w, "z")) return 2;
    return -1;
}

// The measure forms divide by the measure: a knot without non-adjacent segments, or of no length,
// has none to fit, and is left as it is rather than scaled to nothing or to infinity.
static void fit_to_value(const char* w1, double v) {
    int axis = axis_of_letter(w1);
    const bool sized = axis >= 0 || match_abbrev(w1, "radius") || match_abbrev(w1, "sphere") ||
                       match_abbrev(w1, "mindist") || !std::strcmp(w1, "npx") || !std::strcmp(w1, "npy") ||
                       !std::strcmp(w1, "npz");
    if (sized && !not_negative(v)) return;
    if (axis >= 0) {
        fit_to_half_extent(1, axis, axis, axis, v);
    } else if (match_abbrev(w1, "radius")) {
        fit_knot_to_radius(1, v);
    } else if (match_abbrev(w1, "sphere")) {
        project_beads_to_sphere(1, v);
    } else if (match_abbrev(w1, "mindist")) {
        double m = minimum_segment_distance();
        if (std::isnan(m)) return;  // the measure was stopped
        if (m == 0) {
            report_message("!can't fit because shortest distance is zero!");
        } else if (m >= kNoSegmentPair) {
            report_message("!can't fit because there are no non-adjacent segments");
        } else {
            scale_by_measure(v == 0 ? 1.02 * params.close / m : v / m);
        }
    } else if (match_abbrev(w1, "length")) {
        if (!positive_argument(v)) return;
        double length = total_knot_length();
        if (length > 0) scale_by_measure(v / length);
    } else if (match_abbrev(w1, "avlength")) {
        if (!positive_argument(v)) return;
        double length = total_knot_length();
        int segments = segment_count();
        if (length > 0 && segments > 0) scale_by_measure(v / (length / segments));
    } else if (match_abbrev(w1, "thickness")) {
        if (!positive_argument(v)) return;
        double t = knot_thickness();
        if (std::isnan(t)) return;  // the measure was stopped
        if (t >= kNoSegmentPair) report_message("!can't fit because there are no non-adjacent segments");
        else if (t > 0) scale_by_measure(v / t);
        else report_message("!can't fit because the thickness is zero!");
    } else if (!std::strcmp(w1, "npx") || !std::strcmp(w1, "npy") || !std::strcmp(w1, "npz")) {
        int a = w1[2] - 'x';
        fit_to_half_extent(0, a, a, a, v);
    } else {
        unknown_fit_option();
    }
}

static void fit_knot(char argv[][kWordSize], const int* ints, const double* doubles, const unsigned char* types, int argc) {
    if (knot.component_count < 1) return;
    const char* w1 = argument_word(argv, 1, argc);
    if (match_abbrev(w1, "natsize") || match_abbrev(w1, "snatsize")) {
        find_natural_size(w1, ints[3], argc - 1, doubles[1], doubles[2]);
    } else if (argc == 0) {
        fit_to_half_extent(1, 0, 1, 2, 1.5);
    } else if (argc == 1) {
        if (types[0] == ARG_TEXT) unknown_fit_option();
        else if (not_negative(doubles[0])) fit_to_half_extent(1, 0, 1, 2, doubles[0]);
    } else if (argc == 2) {
        // A size that is no number would be read as 0, and a radius of 0 puts every bead on one
        // point; the other forms answer 0 with their own messages (mindist reads it as the default).
        const bool number = types[1] != ARG_TEXT && argv[2][0] && std::isfinite(doubles[1]);
        const bool collapses = match_abbrev(w1, "radius") && doubles[1] == 0;
        if ((number && !collapses) || usable_factor(argv[2], types[1], doubles[1])) fit_to_value(w1, doubles[1]);
    }
}

static int fitto_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    FiniteResultGuard guard;
    fit_knot(argv, ints, doubles, types, argc);
    guard.keep_if_sound();
    return 1;
}

// ---- Natural size ----

// How far one relaxation step moves the beads from where they are now.
static double one_step_displacement() {
    for (int i = 0; i < knot.bead_count; i++) knot.saved_bead_positions[i] = knot.bead_positions[i];
    relax_steps(1);
    return rms_distance_from_spare();
}

// The natural size is the scale at which the forces are most nearly in balance: one step of the
// relaxation moves the beads least. Scales are tried at equal steps of log10 between low and high,
// each from the knot as it was (kept as ".natsize" in the knot memory).
static void find_natural_size(const char* option, int steps, int nvalues, double low, double high) {
    if (nvalues < 1) low = 0.5;
    if (nvalues < 2) high = 2.0;
    if (nvalues < 3) steps = 10;
    if (low <= 0 || high <= 0) {
        report_message("!Scales must be positive numbers");
        return;
    }
    if (steps < 2 || steps > 108) {
        report_format("!Bad value of `%d' for number of steps", steps);
        return;
    }
    if (params.verbose) {
        print_text("Looking for natural size of link with current dynamics settings,\n");
        print_format("scaling from %.2f to %.2f in %d steps.\n", low, high, steps);
    }
    const int drawing = params.Drawing;
    params.Drawing = 0;
    save_undo_state();
    save_knot_to_memory(".natsize");
    double best_scale = 1.0, best_displacement = one_step_displacement();
    if (params.verbose) print_format("%.2f:%.2f (current)  ", 1.0, best_displacement);
    const double log_low = std::log10(low), log_high = std::log10(high);
    for (int i = 0; i < steps; i++) {
        double s = std::pow(10.0, log_low + static_cast<double>(i) / (steps - 1) * (log_high - log_low));
        load_knot_from_memory(".natsize", 0, 0, 0);
        scale_all_beads(s);
        double e = one_step_displacement();
        if (e < best_displacement) {
            best_displacement = e;
            best_scale = s;
        }
        if (params.verbose) print_format("%.2f:%.2f \t", s, e);
    }
    params.Drawing = drawing;
    load_knot_from_memory(".natsize", 0, 0, 0);
    if (best_scale == 1.0) {
        if (params.verbose) print_text("\nLink is close to natural size, not scaling.\n");
        return;
    }
    if (params.verbose) print_format("\nScaling link by %f", best_scale);
    if (option[0] == 's') {
        if (params.verbose)
            print_format(" and changing cyl-rad from %f to %f and scale from %f to %f\n", params.cyl_rad,
                         params.cyl_rad * best_scale, params.vscale, params.vscale / best_scale);
        params.cyl_rad *= best_scale;
        params.vscale /= best_scale;
    } else if (params.verbose) {
        print_text("\n");
    }
    scale_all_beads(best_scale);
    params.locdirty = 1;
    params.dirty = 1;
}

void register_fitting_commands() { register_command("fitto", fitto_command); }
