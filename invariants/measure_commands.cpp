// The measure commands: bridge numbers, angles, crossing numbers and writhe, radii of gyration,
// lengths, thickness, total distance, z crossings and the centre of mass with its axes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/data_record.h"
#include "core/dates.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/segment_distance.h"
#include "core/reset.h"
#include "invariants/crossings.h"
#include "invariants/invariant_services.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/principal_axes.h"
#include "model/segment_pair_rows.h"

namespace {

// Argument k of a command has its text in argv[k] but its number in ints[k - 1] and its type in
// types[k - 1], and argc leaves out the command name. For `acn bf 500`, argv[1] is "bf", ints[1]
// is 500 and argc is 2.
typedef char Words[][kWordSize];

// The view count abn uses when it is given no argument. `abn nviews N` replaces it for later
// commands, after checking it against kMaxViews.
int default_bridge_views = 1022;

bool is_component(int k) { return k >= 0 && k < knot.component_count; }

// Random views of the projected measures: each costs a pass over all segment pairs.
constexpr int kMaxViews = 100000;

// Either stores a new default (`abn nviews N`) or measures (`abn`, `abn N`, `abn N limit`). The
// nviews form comes before the knot checks, so the default can be set whatever knot is loaded.
int abn_handler(Words argv, int* ints, double*, unsigned char*, int argc) {
    if (argc >= 1 && match_abbrev(argv[1], "nviews")) {
        if (ints[1] < 1 || ints[1] > kMaxViews) {
            report_format("!number of views must be from 1 to %d", kMaxViews);
            return 1;
        }
        default_bridge_views = ints[1];
        print_format("Default number of views set to %d.\n", default_bridge_views);
        return 1;
    }
    if (refuse_unmeasurable_knot()) return 1;
    if (!check_knot_for_crossings() || knot.component_count != 1) {
        // A failed check may mean that the search was stopped rather than that the knot is bad, so
        // the stop is tested first and keeps the second message from appearing.
        if (crossing_search_stopped()) return 1;  // after its message: nothing measured
        report_message("!Must be a proper knot");
        return 1;
    }
    int views = argc == 0 ? default_bridge_views : ints[0];
    if (views < 1 || views > kMaxViews) {
        report_format("!number of views must be from 1 to %d", kMaxViews);
        return 1;
    }
    // `abn 50` measures 50 views with a limit of 10, and `abn 50 3` passes 3 instead.
    int show_limit = argc < 2 ? 10 : ints[1];
    // views goes in by value as the request and comes back through the pointer as the number done,
    // so the line printed next states the count that the mean really rests on.
    double bridges = average_bridge_number(views, show_limit, &views);  // fewer when stopped
    print_format("Average bridge number (%d views) is %f\n", views, bridges);
    if (data_recording_on) data_set_double_field('b', bridges);
    return 1;
}

// The value is handed back unchanged; the hook is there only for its side effect of putting both
// switches back to 0.
uint64_t reset_angle_switches(uint64_t value) {
    angle_turning_form = 0;
    angle_short_form = 0;
    return value;
}

// Words flip switches and numbers select a component, but one call does not do both: `angle
// turning` only flips the form, and a following `angle` measures with it. The same word given
// twice in one call flips the switch back.
int angle_handler(Words argv, int* ints, double*, unsigned char* types, int argc) {
    register_reset_hook(reset_angle_switches, "angle");  // once; later calls do nothing
    bool options = false;
    for (int k = 1; k <= argc; k++) {
        if (!(types[k - 1] & ARG_TEXT)) continue;
        // Set before the word is recognised, so an unknown option also ends the command without
        // measuring.
        options = true;
        if (match_abbrev(argv[k], "turning")) {
            angle_turning_form = !angle_turning_form;
            print_text(angle_turning_form ? "computing turning angle\n" : "computing internal angle\n");
        } else if (match_abbrev(argv[k], "short")) {
            angle_short_form = !angle_short_form;
            print_text(angle_short_form ? "using short form\n" : "using long form\n");
        } else {
            report_formatted_string("!unknown option `%s'", argv[k]);
        }
    }
    // options is tested first, so flipping a switch never reaches the knot check.
    if (options || refuse_unmeasurable_knot()) return 1;
    if (argc == 0) {
        for (int k = 0; k < knot.component_count; k++) component_angle_stats(k);
    } else if (is_component(ints[0])) {
        component_angle_stats(ints[0]);
    }
    return 1;
}

// A random small configuration for checking the crossing measures: one to three components of
// two to five beads inside the ball of radius 6, open or closed, redrawn until at least three
// beads in all and no collision.
void make_acn_test_configuration() {
    // Three components of at most five beads need 15 places. The loop below writes straight into
    // the arrays with no further bounds check, so raising either maximum means raising these
    // limits too.
    if (knot.bead_capacity < 15 || knot.component_capacity < 3) {
        report_message("!not enough room for a test configuration");
        return;
    }
    // Saved once, outside the loop, so rejected draws add no undo steps of their own.
    save_undo_state();
    for (;;) {
        // A draw of 0.7 gives 1 + floor(2.1) = 3 components; in the bead count below, the same
        // draw gives floor(4.8) = 4.
        int components = 1 + static_cast<int>(std::floor(3 * rand_uniform()));
        int beads = 0;
        for (int c = 0; c < components; c++) {
            int n = static_cast<int>(std::floor(2 + 4 * rand_uniform()));
            ComponentRecord& r = knot.component_table[c];
            // beads is the running total, so components fill the bead array without gaps: sizes 3
            // and 4 take beads 0-2 and 3-6.
            r.first_bead = beads;
            r.last_bead = beads + n - 1;
            bool open = rand_uniform() < 0.666;
            // About two thirds of the components come out open. One of two beads is always open,
            // since closing it would only run back along its single segment.
            r.closed = open || n < 3 ? 0 : 1;
            for (int b = beads; b < beads + n; b++) {
                Vec3 p;
                // Points are drawn in the cube from -6 to 6 and redrawn when outside the ball,
                // which keeps them uniform in it. For example (5, 4, 0) has squared length 41,
                // above 36, and is drawn again.
                do {
                    p = Vec3{12 * rand_uniform() - 6, 12 * rand_uniform() - 6, 12 * rand_uniform() - 6};
                } while (p.x * p.x + p.y * p.y + p.z * p.z > 36);
                knot.bead_positions[b] = p;
            }
            beads += n;
        }
        // The counts are stored before the links are rebuilt and the change is announced, and all
        // of this precedes the collision test, so that test meets a complete configuration.
        knot.bead_count = beads;
        knot.component_count = components;
        rebuild_bead_links();
        knot_changed();
        params.dirty = 1;
        // Only a single component of two beads falls short here, as two components already have at
        // least four.
        if (beads < 3) continue;
        // The collision service is optional: when none is installed, the first draw with enough
        // beads is kept.
        if (!invariant_services.position_is_safe || invariant_services.position_is_safe()) return;
    }
}

// The first word picks the method and the second argument, read as n, is its view or split count.
// A new method that reads the knot must be added both to the measures test and to the chain below;
// `test` stays out of the former because it builds its own configuration.
int acn_handler(Words argv, int* ints, double*, unsigned char*, int argc) {
    const char* w = argc >= 1 ? argv[1] : "";
    int n = ints[1];
    double acn = 0;
    bool computed = true;
    const bool measures = argc == 0 || match_abbrev(w, "exact") || match_abbrev(w, "bf") || match_abbrev(w, "gauss") ||
                          match_abbrev(w, "sgauss") || match_abbrev(w, "isgauss") || match_abbrev(w, "check");
    if (measures && refuse_unmeasurable_knot()) return 1;
    if (argc == 0 || match_abbrev(w, "exact")) {
        acn = exact_acn_and_writhe();
        if (gauss_measure_undefined(acn)) return 1;
        print_format("Average xing # = %f (exact), space writhe = %f\n", acn, gauss_writhe_sum);
    } else if (match_abbrev(w, "bf")) {
        // Only the upper bound is tested, because average_crossings_bf turns a count below 1 into
        // 500 views.
        if (n > kMaxViews) {
            report_format("!number of views must be from 1 to %d", kMaxViews);
            return 1;
        }
        // The 1 asks for the summary line, so this branch prints nothing itself.
        acn = average_crossings_bf(n, 1);
        if (std::isnan(acn)) return 1;  // stopped before its first view, after its message
    } else if (match_abbrev(w, "gauss")) {
        acn = midpoint_gauss_acn();
        if (gauss_measure_undefined(acn)) return 1;
        report_message("!Option is deprecated, simply enter `acn'");
        print_format("Average xing # (Gauss approx) = %f, space writhe = %f\n", acn, gauss_writhe_sum);
    } else if (match_abbrev(w, "sgauss")) {
        acn = split_gauss_acn(n);
        if (gauss_measure_undefined(acn)) return 1;
        report_message("!Option is deprecated, simply enter `acn'");
        print_format("Average xing # (Gauss approx, splitting) = %f, space writhe = %f\n", acn, gauss_writhe_sum);
    } else if (match_abbrev(w, "isgauss")) {
        acn = split_gauss_linking(n);
        if (gauss_measure_undefined(acn)) return 1;
        print_format("Average xing # (Gauss approx, splitting) = %f, space writhe = %f, interdomainal\n", acn,
                     gauss_writhe_sum);
    } else if (match_abbrev(w, "check")) {
        if (n < 1) n = 7;
        double between = split_gauss_linking(n);
        // The next call overwrites gauss_writhe_sum, so the value between components is saved
        // first. After it, the global holds the writhe over all pairs, which is also what gets
        // recorded.
        double between_signed = gauss_writhe_sum;
        acn = split_gauss_acn(n);
        // A NaN in either value makes the sum NaN, so one test covers both calls.
        if (gauss_measure_undefined(acn + between)) return 1;
        print_format("%f %f %f %f\n", acn, between, gauss_writhe_sum, between_signed);
    } else if (match_abbrev(w, "test")) {
        make_acn_test_configuration();
        computed = false;
    } else {
        report_message("!Unknown option (choose from: bf #-of-views | gauss | sgauss #-of-splits | abn).");
        computed = false;
    }
    // Stopped or undefined measures have already returned; computed holds back `test` and unknown
    // words, which have no value to record.
    if (computed && data_recording_on) {
        data_set_double_field('a', acn);
        data_set_double_field('W', gauss_writhe_sum);
    }
    return 1;
}

int clacn_handler(Words, int*, double*, unsigned char*, int) {
    print_text("clacn is being implemented...\n");
    return 1;
}

// Prints one radius per component but records their sum: radii 1.5 and 2.0 are recorded as 3.5.
// Any argument adds the rocco value.
int rog_handler(Words, int*, double*, unsigned char*, int argc) {
    if (refuse_unmeasurable_knot()) return 1;
    double sum = 0;
    for (int k = 0; k < knot.component_count; k++) {
        double g = component_radius_of_gyration(k);
        print_format("%f ", g);
        sum += g;
    }
    if (data_recording_on) data_set_double_field('g', sum);
    if (argc > 0) {
        execute_command_line("centre mass");
        double s = 0;
        // Distances are taken from the origin, not from a computed centre, so the result depends
        // on where the command just run leaves the beads. Two beads at distances 3 and 4 give
        // sqrt(25 / 2), about 3.54.
        for (int b = 0; b < knot.bead_count; b++) s += vector_length_squared(&knot.bead_positions[b]);
        print_format("  rocco: %f", knot.bead_count > 0 ? std::sqrt(s / knot.bead_count) : 0.0);
    }
    print_text("\n");
    return 1;
}

int sunny_handler(Words, int*, double* doubles, unsigned char*, int argc) {
    double step = argc > 0 ? doubles[0] : 0.2;
    save_undo_state();
    // Height follows the bead's index in the whole array, so it keeps rising from one component to
    // the next while x and y stay. With the default step, bead 10 gets z = 2.
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].z = b * step;
    knot_changed();
    return 1;
}

// component_edges_vanish reports the degenerate component itself, so returning quietly is enough
// and a loop over components goes on to the next.
void print_edge_stats(int k) {
    if (component_edges_vanish(k)) return;
    component_edge_stats(1, k, nullptr, nullptr, nullptr);
}

int length_handler(Words, int* ints, double*, unsigned char*, int argc) {
    if (refuse_unmeasurable_knot()) return 1;
    // The circumference of a tube of radius cyl_rad: 0.2 gives 1.256637. It is printed even when
    // the component number that follows is out of range.
    print_format("Length in short direction = %f\n", 2 * M_PI * params.cyl_rad);
    if (argc == 0) {
        for (int k = 0; k < knot.component_count; k++) print_edge_stats(k);
    } else if (is_component(ints[0])) {
        print_edge_stats(ints[0]);
    }
    return 1;
}

int thickness_handler(Words argv, int*, double*, unsigned char*, int argc) {
    if (refuse_unmeasurable_knot()) return 1;
    thickness_command(argc >= 1 ? argv[1] : "");
    return 1;
}

int othickness_handler(Words, int*, double*, unsigned char*, int) {
    if (refuse_unmeasurable_knot()) return 1;
    othickness_report();
    return 1;
}

// The sum of the distances of all pairs of non-adjacent segments, row by row on the threads
// (model/segment_pair_rows.h): the same bits on any number of threads. Each distance is the exact
// one of the two segments (core/segment_distance.h), taken over each row's runs of consecutive
// partners from their ends laid out coordinate by coordinate, so the loop streams.
int ted_handler(Words, int*, double*, unsigned char*, int) {
    if (refuse_unmeasurable_knot()) return 1;
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    std::vector<PairRow> rows;
    const int n = build_pair_rows(rows);
    const size_t B = static_cast<size_t>(knot.bead_count);
    std::vector<Vec3> ends(B);
    for (size_t b = 0; b < B; b++) ends[b] = p[next[b]];
    ProgressMeter progress(n);
    // Rows may run on several threads at once, so the body only reads the shared arrays and adds
    // to the sum it is handed. Anything else written here would need its own synchronisation.
    auto add_row = [&](int r, double& sum) {
        auto run = [&](int i, int j_begin, int j_end) {
            const Vec3 a0 = p[i], a1 = p[next[i]];
            // The root is taken for each pair, since the total is of distances and not of squares:
            // pairs 3 and 4 apart add 7, not 25 or 5.
            for (int j = j_begin; j < j_end; j++) sum += std::sqrt(segment_distance_squared(a0, a1, p[j], ends[j]));
        };
        for_each_pair_run_of_row(rows[static_cast<size_t>(r)], run);
        progress.advance();
    };
    const double total = blocked_row_sum(n, add_row);
    progress.finish();
    if (std::isnan(total)) return 1;  // stopped, after its message
    print_format("%f\n", total);
    if (data_recording_on) data_set_double_field('=', total);
    return 1;
}

int eqmeasure_handler(Words, int*, double*, unsigned char*, int) {
    if (refuse_unmeasurable_knot()) return 1;
    // The returned measure, -1 on refusal, is not needed here.
    equilateral_measure();
    return 1;
}

int xing_handler(Words, int*, double*, unsigned char*, int) {
    if (refuse_unmeasurable_knot()) return 1;
    // Looks along the z axis of the stored coordinates; a negative count means the search was
    // stopped.
    const int crossings = crossings_in_direction(Vec3{0, 0, 1});
    if (crossings >= 0) print_format("%d\n", crossings);  // stopped: after its message, nothing
    return 1;
}

// w is the axis of largest moment; the eigenvectors are orthonormal, so the axis of smallest
// moment is w x (the middle axis), and v = w x u completes the frame.
int cofm_handler(Words argv, int*, double*, unsigned char*, int argc) {
    if (refuse_unmeasurable_knot()) return 1;
    Vec3 hi, lo, centre;
    knot_extents(&hi, &lo, &centre, nullptr);
    Vec3 w{0, 0, 0}, middle{0, 0, 0}, u{0, 0, 0}, v{0, 0, 0};
    // With no beads there are no axes to find, and the vectors print as zeros.
    if (knot.bead_count > 0) {
        principal_axes_of_beads(&w, &middle, 0, knot.bead_count - 1, &centre);
        // The order of the factors fixes the signs. With w = (0, 0, 1) and middle = (0, 1, 0), u
        // is (-1, 0, 0) and v is (0, -1, 0): v is the middle axis reversed, and u, v, w are
        // right-handed.
        cross_product(&u, &w, &middle);
        cross_product(&v, &w, &u);
    }
    auto print_vector = [](const Vec3& x) { print_format("%f %f %f", x.x, x.y, x.z); };
    if (argc != 1) {
        print_vector(centre);
    } else {
        bool first = true;
        for (int k = 0; k < 4 && argv[1][k]; k++) {
            const Vec3* x = nullptr;
            switch (argv[1][k]) {
                case 'c': x = &centre; break;
                case 'u': x = &u; break;
                case 'v': x = &v; break;
                case 'w': x = &w; break;
                default: break;
            }
            // An unknown letter prints nothing but still uses up one of the four places. Because
            // of such skips, the separator depends on first rather than on k.
            if (!x) continue;
            if (!first) print_text(" ");
            print_vector(*x);
            first = false;
        }
    }
    print_text("\n");
    return 1;
}

}  // namespace

// The handlers are local to this file, so the commands exist only once this has run. rog with an
// argument also relies on a `centre` command, which is not among those registered here.
void register_measure_commands() {
    register_command("abn", abn_handler, kOpenInClosedWorld);
    register_command("angle", angle_handler, kOpenInClosedWorld);
    register_command("acn", acn_handler, kOpenInClosedWorld);
    register_command("clacn", clacn_handler, kOpenInClosedWorld);
    register_command("rog", rog_handler, kOpenInClosedWorld);
    register_command("sunny", guarded_handler<sunny_handler>, kOpenInClosedWorld);
    register_command("length,leng", length_handler, kOpenInClosedWorld);
    register_command("thickness,thick", thickness_handler, kOpenInClosedWorld);
    register_command("othickness", othickness_handler, kOpenInClosedWorld);
    register_command("ted", ted_handler, kOpenInClosedWorld);
    register_command("eqmeasure", eqmeasure_handler, kOpenInClosedWorld);
    register_command("xing", xing_handler, kOpenInClosedWorld);
    register_command("cofm", cofm_handler, kOpenInClosedWorld);
}
