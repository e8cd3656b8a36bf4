// Reciprocal masses ("r-masses"): the rmass command and the setters it uses. An r-mass of 0 pins
// a bead, 1 is neutral, more is lighter (the command takes no negative one); the masses take part
// in the step while masses_enabled is set, scale the jitter while rmass_jitter is set, and go into
// saved files while save_rmasses is set.
#include "dynamics/masses.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "model/world.h"

// Declared at file scope, ahead of the unnamed namespace, because set_masses calls it before its
// definition near the end. A declaration inside the namespace would name a different function.
static void set_rmasses_inout_sphere(int inside, double value);

namespace {

// Set on the first use of the `mass' spelling, so its notice is printed once per run of the
// program.
bool deprecation_shown = false;

// Label modes 1 and 2 ask for a redraw after the r-masses change; in other modes nothing is marked
// dirty.
void labels_follow() {
    if (params.label_mode == 1 || params.label_mode == 2) params.dirty = 1;
}

std::string lower(const char* s) {
    std::string t(s);
    // The cast to unsigned char matters: tolower is undefined for a negative char other than EOF.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// Must accept the same words that set_rmasses_by_component handles. A word known only here would
// reach it, leave all three of its flags false and set nothing.
bool is_part_word(const char* w) {
    static const char* const parts[] = {"comp", "first", "last", "ends", "inside"};
    for (const char* p : parts)
        if (match_abbrev(w, p)) return true;
    return false;
}

// Form "list" prints bare values, "listall" prints each bead as an rmass command, and "listset"
// does so only for beads whose r-mass is not 1. With no components the range is 0 to -1 and
// nothing is printed.
void list_masses(const std::string& form, int component, bool one) {
    int from = 0, to = knot.component_count - 1;
    if (one) {
        if (component < 0 || component >= knot.component_count) {
            report_formatted_int("!no component `%d'", component);
            return;
        }
        from = to = component;
    }
    for (int c = from; c <= to; c++) {
        const ComponentRecord& k = knot.component_table[c];
        for (int b = k.first_bead; b <= k.last_bead; b++) {
            double m = knot.bead_masses[b];
            if (form == "list")
                print_format("%f\n", m);
            else if (form == "listall" || m != 1.0)
                print_format("rmass %d %f\n", b, m);
        }
    }
}

// Writes each bead in the two-argument form that rmass itself accepts, with six decimals. Success
// is reported only once the commit has worked.
void write_masses() {
    SafeFile file;
    if (!safe_file_open(&file, "brmasses.txt", false)) return;
    for (int b = 0; b < knot.bead_count; b++) std::fprintf(file.stream, "rmass %d %f\n", b, knot.bead_masses[b]);
    if (safe_file_commit(&file)) print_text("Bead masses written to file `brmasses.txt'.\n");
}

double mean3(double a, double b, double c) { return (a + b + c) / 3; }
double min3(double a, double b, double c) { return std::min(a, std::min(b, c)); }
double max3(double a, double b, double c) { return std::max(a, std::max(b, c)); }

// Cases 4 to 8 of the command; false when it stopped on a refusal (no step function chosen then).
bool set_masses(char argv[][kWordSize], const int* ints, const double* doubles, int argc) {
    const char* w1 = argv[1];
    if (argc == 0) {
        print_text(masses_enabled ? "bead r-masses enabled\n" : "bead r-masses disbled\n");
        return true;
    }
    if (argc == 1) {
        if (match_abbrev(w1, "on")) {
            masses_enabled = 1;
            if (params.verbose) print_text("enabling bead r-masses enabled\n");
        } else if (match_abbrev(w1, "off")) {
            masses_enabled = 0;
            if (params.verbose) print_text("disabling bead r-masses disabled\n");
        } else if (match_abbrev(w1, "write")) {
            write_masses();
        } else if (match_abbrev_nocase(w1, "average")) {
            function_bead_rmasses_with_neighbours(mean3);
        } else if (match_abbrev_nocase(w1, "minimum")) {
            function_bead_rmasses_with_neighbours(min3);
        } else if (match_abbrev_nocase(w1, "maximum")) {
            function_bead_rmasses_with_neighbours(max3);
        } else if (match_abbrev(w1, "open")) {
            // Goes back through the command interpreter, so rmass_command is re-entered for each
            // line. All beads become neutral first, then the ends of open components are pinned;
            // closed components are skipped by the setter. With no open component the masses are
            // switched off instead.
            execute_command_line("rmass all 1");
            bool some_open = false;
            for (int c = 0; c < knot.component_count; c++)
                if (!knot.component_table[c].closed) some_open = true;
            execute_command_line(some_open ? "rmass end all 0" : "rmass off");
        } else {
            report_formatted_string("!unknown option `%s'", w1);
            return false;
        }
        return true;
    }
    // A negative r-mass turns a bead's force into motion against it: the relaxation would climb.
    const double value = doubles[std::min(argc, 4) - 1];
    // The r-mass is the last word in each setting form, and numbers are indexed one below their
    // word in argv. For `rmass 2 5 0.5' argc is 3, so doubles[2] = 0.5 is tested. The test comes
    // before any bead is written, so a refusal changes nothing.
    if (value < 0) {
        report_formatted_double("!an r-mass cannot be negative (%f)", value);
        return false;
    }
    if (argc == 2) {
        if (match_abbrev(w1, "all")) {
            set_reciprocal_masses(0, knot.bead_count - 1, doubles[1]);
        } else if (match_abbrev(w1, "insphere")) {
            set_rmasses_inout_sphere(1, doubles[1]);
        } else if (match_abbrev(w1, "outsphere")) {
            set_rmasses_inout_sphere(0, doubles[1]);
        } else if (ints[0] < 0 || ints[0] >= knot.bead_count) {
            // A single index out of range is refused, whereas a range is clamped: on a 40-bead
            // knot `rmass 50 2' is an error, but `rmass 30 50 2' sets beads 30 to 39.
            report_formatted_int("!no bead with index %d", ints[0]);
            return false;
        } else {
            knot.bead_masses[ints[0]] = doubles[1];
        }
        return true;
    }
    if (argc == 3) {
        if (is_part_word(w1)) {
            if (match_abbrev(argv[2], "all"))
                set_rmasses_by_component(w1, 0, knot.component_count - 1, doubles[2]);
            else
                set_rmasses_by_component(w1, ints[1], ints[1], doubles[2]);
        } else {
            set_reciprocal_masses(ints[0], ints[1], doubles[2]);
        }
        return true;
    }
    if (is_part_word(w1)) set_rmasses_by_component(w1, ints[1], ints[2], doubles[3]);
    return true;
}

int rmass_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    if (!std::strcmp(argv[0], "mass") && !deprecation_shown) {
        deprecation_shown = true;
        print_text("Deprecated form of this command, use `r-mass' or `rmass' instead.\n");
        print_text("This command sets a `reciprocal mass'.\n");
        print_text("`mass' will be supported for some time but\n");
        print_text("may eventually disappear.\n");
    }
    const char* w1 = argc >= 1 ? argv[1] : "";
    // Handled before set_masses, as are the list and save words, so these return without choosing
    // a step function or touching the labels. The flag changes only when a value is given;
    // otherwise its state is just printed.
    if (!std::strcmp(w1, "jitter")) {
        if (argc == 2) rmass_jitter = ints[1];
        print_text("r-mass jitter is ");
        print_text(rmass_jitter ? "on\n" : "off\n");
        return 1;
    }
    std::string low = lower(w1);
    // Any word starting with "list", in either case, is settled here, so a misspelt one is refused
    // and never taken for a setting.
    if (low.compare(0, 4, "list") == 0) {
        if (low == "list" || low == "listall" || low == "listset")
            list_masses(low, ints[1], argc == 2);
        else
            report_formatted_string("!unknown option `%s'", w1);
        return 1;
    }
    if (!std::strcmp(w1, "save")) {
        if (argc >= 2) save_rmasses = ints[1] != 0;
        if (!save_rmasses) print_text("not ");
        print_text("saving r-masses\n");
        return 1;
    }
    if (!set_masses(argv, ints, doubles, argc)) return 1;
    // The integrator depends on masses_enabled, which `on' and `off' may just have changed.
    choose_step_function();
    labels_follow();
    return 1;
}

}  // namespace

void set_reciprocal_masses(int first, int last, double value) {
    // Without this an empty knot would clamp both bounds to 0 and write to a bead that does not
    // exist.
    if (knot.bead_count <= 0) return;
    auto clamp = [](int b) { return std::max(0, std::min(b, knot.bead_count - 1)); };
    first = clamp(first);
    last = clamp(last);
    if (first > last) std::swap(first, last);
    if (params.verbose) print_format("setting rmasses of beads #%d to #%d to %f\n", first, last, value);
    for (int b = first; b <= last; b++) knot.bead_masses[b] = value;
}

void set_rmasses_by_component(const char* word, int lo, int hi, double value) {
    // One negative bound replaces both: with 4 components, 1 and -1 give 3 to 3. In a knot with no
    // components this yields -1, which the range test below refuses.
    if (lo < 0 || hi < 0) lo = hi = knot.component_count - 1;
    if (lo > hi) std::swap(lo, hi);
    if (lo < 0 || hi >= knot.component_count) {
        report_message("!bad value for component number");
        return;
    }
    bool first = false, last = false, inside = false;
    const char* what = "";
    if (match_abbrev(word, "comp")) {
        first = last = inside = true;
        what = "all";
    } else if (match_abbrev(word, "ends")) {
        first = last = true;
        what = "end";
    } else if (match_abbrev(word, "first")) {
        first = true;
        what = "first";
    } else if (match_abbrev(word, "last")) {
        last = true;
        what = "last";
    } else if (match_abbrev(word, "inside")) {
        inside = true;
        what = "inside";
    }
    if (params.verbose)
        print_format("setting rmasses of %s beads in components #%d to #%d to value %f.\n", what, lo, hi, value);
    for (int c = lo; c <= hi; c++) {
        const ComponentRecord& k = knot.component_table[c];
        // A closed component has no ends, so the inside of it is every bead, and the end words
        // leave it alone.
        if (inside) {
            if (k.closed) {
                for (int b = k.first_bead; b <= k.last_bead; b++) knot.bead_masses[b] = value;
                continue;
            }
            // For an open component with beads 10 to 14 this sets 11, 12 and 13, and the two lines
            // below handle 10 and 14. With two beads the loop does not run.
            for (int b = knot.next_bead[k.first_bead]; b <= k.last_bead - 1; b++) knot.bead_masses[b] = value;
        }
        if (k.closed) continue;
        if (first) knot.bead_masses[k.first_bead] = value;
        if (last) knot.bead_masses[k.last_bead] = value;
    }
}

// Each bead's new r-mass from its own and its two neighbours' (an open end counts itself as the
// missing neighbour), all computed from the old values before any is written.
void function_bead_rmasses_with_neighbours(double (*f)(double, double, double)) {
    std::vector<double> fresh(static_cast<size_t>(knot.bead_count));
    const double* m = knot.bead_masses;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& k = knot.component_table[c];
        for (int b = k.first_bead; b <= k.last_bead; b++) {
            double left = m[knot.prev_bead[b]], right = m[knot.next_bead[b]];
            // The link values at open ends are replaced by the bead's own. Averaging 0, 3, 6 along
            // an open chain gives (0+0+3)/3 = 1, then 3, then (3+6+6)/3 = 5.
            if (!k.closed && b == k.first_bead) left = m[b];
            if (!k.closed && b == k.last_bead) right = m[b];
            fresh[static_cast<size_t>(b)] = f(left, m[b], right);
        }
    }
    // Copied back only now, because m points at the live masses that the loop was reading.
    std::copy(fresh.begin(), fresh.end(), knot.bead_masses);
    labels_follow();
}

// The beads inside (or outside) the utility sphere get the r-mass.
static void set_rmasses_inout_sphere(int inside, double value) {
    const double r2 = utility_sphere_radius * utility_sphere_radius;
    for (int b = 0; b < knot.bead_count; b++) {
        // Squared lengths are compared, so no root is needed. The test is strict: with radius 2, a
        // bead at distance exactly 2 gives 4 < 4, false, and counts as outside.
        bool in = distance_squared(&knot.bead_positions[b], &utility_sphere_centre) < r2;
        if (in == (inside != 0)) knot.bead_masses[b] = value;
    }
    params.dirty = 1;
    print_text("bead rmasses ");
    print_text(inside ? "in" : "out");
    print_format("side utility sphere set to %f\n", value);
}

void register_mass_commands() {
    // The three names share one handler, which tells `mass' apart by argv[0].
    register_command("rmass,mass,r-mass", rmass_command, kOpenInClosedWorld);
}
