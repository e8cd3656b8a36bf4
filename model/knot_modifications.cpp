// Local changes of the current knot: addbead, mbead, embed, alternate, bend, moebius, flex, snap
// and jitter. They move beads in place and raise the redraw flags; only moebius runs the full
// knot-changed update.
#include "model/knot_modifications.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/construction_buffer.h"
#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/interrupt_check.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/knot_flags.h"
#include "model/knot_hooks.h"
#include "model/world.h"

int start_new_component = 0;

static void beads_moved() {
    params.locdirty = 1;
    params.dirty = 1;
}

// Beads typed or scripted one at a time: the arrays grow by half their size at least (not by the
// constructors' fixed step), so n additions cost O(n) copying in all instead of O(n^2 / step).
static bool reserve_one_more_bead(bool new_component) {
    constexpr long long kMostBeads = 100000000; // the allocator refuses larger requests
    if (knot.bead_count + 1LL > knot.bead_capacity) {
        long long want = knot.bead_capacity + knot.bead_capacity / 2LL;
        if (want > kMostBeads) want = kMostBeads;
        if (want > knot.bead_count + 1LL + 1022 && !allocate_beads(static_cast<int>(want), 1)) return false;
    }
    if (new_component && knot.component_count + 1LL >= knot.component_capacity) {
        long long want = knot.component_capacity + knot.component_capacity / 2LL;
        if (want > knot.component_count + 1LL + 102 && !allocate_components(static_cast<int>(want), 1)) return false;
    }
    return reserve_for_construction(1, 1, 0) != 0;
}

void add_bead_to_last_component(const char* word, int count, double x, double y, double z) {
    if (count <= 2) {
        if (match_abbrev(word, "newcomp")) start_new_component = 1;
        else report_message("!Unknown option, try: newcomp | x y z");
        return;
    }
    if (count > 3) {
        report_message("!Expecting three numeric arguments");
        return;
    }
    if (!reserve_one_more_bead(start_new_component || knot.component_count == 0)) return;
    int b = knot.bead_count;
    set_vector(&knot.bead_positions[b], x, y, z);
    zero_vector(&knot.bead_velocities[b]);
    zero_vector(&knot.bead_forces[b]);
    knot.bead_masses[b] = 1.0;
    if (start_new_component || knot.component_count == 0) {
        start_new_component = 0;
        // A new component starts open and unnamed, whatever record last used this slot.
        ComponentRecord& r = knot.component_table[knot.component_count++];
        r.first_bead = b;
        r.closed = 0;
        r.attributes = 0;
        r.int_word = 0;
        r.name[0] = '\0';
    }
    int c = knot.component_count - 1;
    ComponentRecord& r = knot.component_table[c];
    r.last_bead = b;
    knot.bead_count++;
    // Only the ring's closing links change; relinking the whole component for every bead made a
    // long run of additions quadratic.
    knot.prev_bead[b] = b == r.first_bead ? b : b - 1;
    if (b != r.first_bead) knot.next_bead[b - 1] = b;
    knot.next_bead[b] = r.first_bead;
    knot.prev_bead[r.first_bead] = b;
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
    params.locdirty = 1;
    params.dirty = 1;
}

static int addbead_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    if (argc == 3) {
        for (int k = 0; k < 3; k++) {
            if (types[k] == ARG_TEXT) {
                report_message("!Expecting three numeric arguments");
                return 1;
            }
        }
        const Vec3 bead = {doubles[0], doubles[1], doubles[2]};
        if (refuse_coordinates_past_bound(largest_coordinate(&bead, 1))) return 1;
    }
    add_bead_to_last_component(argc >= 1 ? argv[1] : "", argc, doubles[0], doubles[1], doubles[2]);
    return 1;
}

static void print_mbead_usage() {
    print_text("Usage:\n");
    print_text("  mbead BEAD           -- to query location\n");
    print_text("  mbead BEAD to X Y Z  -- absolute move\n");
    print_text("  mbead BEAD DX DY DZ  -- relative move\n");
}

static int mbead_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    if (argc == 0) {
        print_mbead_usage();
        return 1;
    }
    int b = ints[0];
    if (b < 0 || b >= knot.bead_count) {
        report_formatted_int("!bad value (%d) for bead number (move_bead)", b);
        return 1;
    }
    Vec3& p = knot.bead_positions[b];
    if (argc == 1) {
        print_format("bead %d at %f %f %f\n", b, p.x, p.y, p.z);
        return 1;
    }
    Vec3 moved = p;
    if (argc == 5 && std::strcmp(argv[2], "to") == 0) {
        set_vector(&moved, doubles[2], doubles[3], doubles[4]);
    } else if (argc == 4) {
        add_to_vector(&moved, doubles[1], doubles[2], doubles[3]);
    } else {
        print_mbead_usage();
        return 1;
    }
    if (refuse_coordinates_past_bound(largest_coordinate(&moved, 1), largest_coordinate(&p, 1))) return 1;
    save_undo_state();
    p = moved;
    beads_moved();
    return 1;
}

static int embed_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    if (knot.bead_count < 1) return 1;
    const char* w1 = argc >= 1 ? argv[1] : "";
    if (std::strcmp(w1, "circle") == 0) {
        // A radius of zero (or a word that is none) would put every bead on the centre.
        if (argc >= 2 && !usable_factor(argv[2], types[1], doubles[1])) return 1;
        double radius = argc < 2 ? 10.0 : doubles[1];
        int n = knot.bead_count;
        for (int k = 0; k < n; k++) {
            double angle = 2 * M_PI * k / n;
            set_vector(&knot.bead_positions[k], radius * std::cos(angle), radius * std::sin(angle), 0.0);
        }
    } else if (std::strcmp(w1, "clk") == 0) {
        embed_knot_on_lattice();
    } else {
        report_message("!unknown option, choose from: circle [radius]    clk");
        return 1;
    }
    beads_moved();
    return 1;
}

// ---- Alternation ----

// Marks the first bead of both segments of every crossing of the xy projection, then walks the
// beads in component order and sets the marked bead and its successor to z = +1 (over) or -1
// (under): the k-th mark takes character k of the word ('o' over, anything else under), and past
// the word the state flips from the previous one (under before the first mark).
static void make_alternating(const char* word) {
    if (knot.component_count < 1) {
        report_message("!nothing to make alternating!");
        return;
    }
    // The walk sees only the projection, so the beads keep their heights until it is whole: a
    // stopped walk (it takes every pair of segments) leaves the knot and the undo steps as they were.
    std::vector<char> marked(static_cast<size_t>(knot.bead_count), 0);
    const bool whole = for_each_segment_pair_while(
        [&](int i, int, int j, int) {
            const Vec3* p = knot.bead_positions;
            if (segments_intersect_2d(&p[i], &p[knot.next_bead[i]], &p[j], &p[knot.next_bead[j]], nullptr, nullptr,
                                      nullptr)) {
                marked[static_cast<size_t>(i)] = 1;
                marked[static_cast<size_t>(j)] = 1;
            }
        },
        [] { return long_loop_may_go_on("alternate"); });
    if (!whole) return;
    save_undo_state();
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].z = 0.0;
    const int length = static_cast<int>(std::strlen(word));
    if (params.verbose > 1) print_format("sequence length is %d\n", length);
    int k = 0;
    bool over = false;
    for (int c = 0; c < knot.component_count; c++) {
        const int e = segment_end(c);
        for (int b = knot.component_table[c].first_bead; b <= e; b++) {
            if (!marked[static_cast<size_t>(b)]) continue;
            over = k < length ? word[k] == 'o' : !over;
            k++;
            double z = over ? 1.0 : -1.0;
            knot.bead_positions[b].z = z;
            knot.bead_positions[knot.next_bead[b]].z = z;
        }
    }
    beads_moved();
}

static int alternate_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    make_alternating(argc >= 1 ? argv[1] : "");
    return 1;
}

// ---- Bending and inversion about the utility sphere ----

// Every bead is seen in spherical coordinates about the sphere's centre, with the polar axis
// pointing from the centre to the origin; its polar angle is multiplied by the factor (folding
// back through the far pole past pi), so the knot bends around the centre.
static void bend_about_sphere(double factor) {
    Vec3& centre = utility_sphere_centre;
    if (is_zero_vector(&centre)) {
        set_vector(&centre, 0.0, 0.0, 15.0);
        print_text("Utility sphere moved away from origin to 0,0,15\n");
    }
    Vec3 a{0, 0, 1}, b{1, 0, 0}, c, towards, perp;
    negate_vector(&towards, &centre);
    normalize_vector(&a, &towards);
    perpendicular_vector(&perp, &a);
    normalize_vector(&b, &perp);
    cross_product(&c, &a, &b);
    save_undo_state();
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        Vec3 d, local, bent;
        subtract_vectors(&d, &p, &centre);
        set_vector(&local, dot_product(&d, &b), dot_product(&d, &c), dot_product(&d, &a));
        double r, theta, phi;
        cartesian_to_spherical(&local, &r, &theta, &phi);
        theta *= factor;
        if (theta > M_PI) {
            theta = 2 * M_PI - theta;
            phi += M_PI;
        }
        spherical_to_cartesian(&bent, r, theta, phi);
        for (int k = 0; k < 3; k++) p[k] = centre[k] + bent.x * b[k] + bent.y * c[k] + bent.z * a[k];
    }
    beads_moved();
}

static int bend_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    bend_about_sphere(argc < 1 ? 1.1 : doubles[0]);
    return 1;
}

// Inversion in the utility sphere: p -> c + (p - c) (R / |p - c|)^2.
static int moebius_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    if (knot.component_count < 1) return 1;
    save_undo_state();
    const Vec3& c = utility_sphere_centre;
    const double r2 = utility_sphere_radius * utility_sphere_radius;
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        Vec3 d;
        subtract_vectors(&d, &p, &c);
        double len = vector_length(&d);
        if (len == 0.0) len = 1e-9;
        double k = r2 / (len * len);
        set_vector(&p, c.x + k * d.x, c.y + k * d.y, c.z + k * d.z);
    }
    knot_changed();
    return 1;
}

// ---- Flex ----

int is_interior_bead(int bead) {
    if (bead < 0 || bead >= knot.bead_count) return 0;
    return is_open_end_bead(bead) ? 0 : 1;
}

int flex_bead(int bead) {
    if (bead < 0 || bead >= knot.bead_count) {
        report_formatted_int("!bad bead number %d", bead);
        return 0;
    }
    if (is_open_end_bead(bead)) {
        report_formatted_int("!bead %d cannot be flexed", bead);
        return 0;
    }
    Vec3& p = knot.bead_positions[bead];
    const Vec3& a = knot.bead_positions[knot.prev_bead[bead]];
    const Vec3& b = knot.bead_positions[knot.next_bead[bead]];
    set_vector(&p, a.x + b.x - p.x, a.y + b.y - p.y, a.z + b.z - p.z);
    beads_moved();
    return 1;
}

static int flex_command(char[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    // A word that is not a bead number would otherwise flex bead 0.
    if (argc == 0 || types[0] == ARG_TEXT) {
        report_message("!needs an argument (bead number or command)");
        return 1;
    }
    flex_bead(ints[0]);
    return 1;
}

// ---- Snap ----

// Every coordinate to the nearest multiple of the spacing (halves away from zero). Rounded in
// doubles, so coordinates far beyond the int range keep their place.
static int snap_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    double s = argc < 1 ? 1.0 : doubles[0];
    if (!(s > 0)) {
        report_formatted_double("!bad parameter value (%f)", s);
        return 1;
    }
    // A spacing wider than the knot puts every bead on one lattice point: the knot would be lost
    // without a word, so such a spacing is refused and the beads stay where they are.
    auto snapped = [s](const Vec3& p, int k) { return s * std::round(p[k] / s); };
    // A spacing so small that a coordinate over it overflows would put inf into the knot.
    for (int i = 0; i < knot.bead_count; i++) {
        const Vec3& p = knot.bead_positions[i];
        for (int k = 0; k < 3; k++) {
            if (!std::isfinite(p[k] / s) || !std::isfinite(snapped(p, k))) {
                report_formatted_double("!a spacing of %f is too small: the coordinates would not be finite", s);
                return 1;
            }
        }
    }
    bool one_point = knot.bead_count > 1, already_one = knot.bead_count > 1;
    for (int i = 1; i < knot.bead_count && (one_point || already_one); i++) {
        const Vec3& p = knot.bead_positions[i];
        const Vec3& first = knot.bead_positions[0];
        for (int k = 0; k < 3; k++) {
            if (snapped(p, k) != snapped(first, k)) one_point = false;
            if (p[k] != first[k]) already_one = false;
        }
    }
    if (one_point && !already_one) {
        report_formatted_double("!a spacing of %f puts every bead on one point", s);
        return 1;
    }
    save_undo_state();
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        for (int k = 0; k < 3; k++) p[k] = snapped(p, k);
    }
    beads_moved();
    return 1;
}

// ---- Jitter ----

void save_bead_positions() {
    for (int i = 0; i < knot.bead_count; i++) knot.saved_bead_positions[i] = knot.bead_positions[i];
}

// The moves are worked out first and applied only when every coordinate stays a finite number:
// an amount near the top of the doubles (or past it) would otherwise leave inf and NaN in the knot.
// Jitter is the program's scrambler: the trials jitter by 1e19 and then fit the knot into a sphere,
// so its result may pass 1e15 for a while. It is refused only when the moved beads' sums of squares
// (the measures' and the fits' first step) would overflow, further out than the beads were before.
static bool jitter_keeps_numbers_in_range(const Vec3* moved, const Vec3* before, int count) {
    const double largest = largest_coordinate(moved, count);
    const double overflowing = std::sqrt(DBL_MAX / (3.0 * knot.bead_count + 3.0));
    if (largest <= overflowing || (std::isfinite(largest) && largest <= largest_coordinate(before, count))) return true;
    report_message("!jitter too large: the beads would leave the range of numbers");
    return false;
}

void jitter_beads(double amount) {
    std::vector<Vec3> moved(knot.bead_positions, knot.bead_positions + knot.bead_count);
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3 v;
        random_unit_vector(&v);
        double step = amount * rand_uniform();
        if (rmass_jitter) step *= knot.bead_masses[i];
        add_to_vector(&moved[i], step * v.x, step * v.y, step * v.z);
    }
    if (!jitter_keeps_numbers_in_range(moved.data(), knot.bead_positions, knot.bead_count)) return;
    std::copy(moved.begin(), moved.end(), knot.bead_positions);
    beads_moved();
}

void jitter_beads_default(int flag, double amount) { jitter_beads(flag == 0 ? params.close / 3 : amount); }

static int jitter_command(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    save_undo_state();
    if (argc == 0) {
        jitter_beads(params.close / 3);
    } else if (argc == 2) {
        int b = ints[0];
        if (b < 0 || b >= knot.bead_count) {
            report_formatted_int("!bad bead number %d", b);
            return 1;
        }
        Vec3 v;
        random_unit_vector(&v);
        double step = doubles[1] * rand_uniform();
        Vec3 moved = knot.bead_positions[b];
        add_to_vector(&moved, step * v.x, step * v.y, step * v.z);
        if (!jitter_keeps_numbers_in_range(&moved, &knot.bead_positions[b], 1)) return 1;
        knot.bead_positions[b] = moved;
        beads_moved();
    } else {
        jitter_beads(doubles[0]);
    }
    return 1;
}

void register_knot_modification_commands() {
    register_command("addbead", addbead_command, kOpenInClosedWorld);
    register_command("mbead", mbead_command, kOpenInClosedWorld);
    register_command("embed", guarded_handler<embed_command>, kOpenInClosedWorld);
    register_command("alternate", alternate_command, kOpenInClosedWorld);
    register_command("bend", guarded_handler<bend_command>, kOpenInClosedWorld);
    register_command("flex", flex_command, kOpenInClosedWorld);
    register_command("moebius,moeb", guarded_handler<moebius_command>, kOpenInClosedWorld);
    register_command("snap", snap_command, kOpenInClosedWorld);
    register_command("jitter,jit,jitt", jitter_command, kOpenInClosedWorld);
}
