// The information commands info, cominf, coords and ca, the component information file and the
// table-name label. They only read the knot; corner marks live in a scratch array of their own.
#include "io/knot_info.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/data_record.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/segment_iterators.h"

// Answers questions about the current knot by turning bead positions and component records into
// text for the console or a file. Each command handler picks a listing from its first word, and
// the listings share small vector helpers and the measures of the model. Files are written through
// a SafeFile that is committed only after every write succeeded and aborted otherwise. Corner
// marks are computed once per full listing and handed to the edge-run search. Work that belongs to
// other modules goes through knot_info_services, whose slots are tested before each call.
KnotInfoServices knot_info_services;
// set_table_name() and clear_table_name() copy the three numbers into params as well, so a change
// made here directly would leave the two out of step. The shown flag has no copy there.
TableNameLabel table_name_label;
// nload names its picture with this letter and advances it only when the picture was written, so a
// failed write uses the same letter again; "nload new" goes back to 'a'.
char picture_letter = 'a';

// The length of a cross product is |a||b|sin(angle), so the limit depends on the edge lengths too:
// for two unit edges it is an angle of about 0.00001 radians. Edges pointing in opposite
// directions also count as parallel.
static constexpr double kParallelTolerance = 1e-5;  // |a x b| below this: the edges are parallel
static constexpr int kNoRun = 1022;

static bool valid_component(int k) { return k >= 0 && k < knot.component_count; }

static Vec3 edge_vector(int from, int to) {
    const Vec3& a = knot.bead_positions[from];
    const Vec3& b = knot.bead_positions[to];
    return Vec3{b.x - a.x, b.y - a.y, b.z - a.z};
}

static double cross_length(const Vec3& a, const Vec3& b) {
    Vec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

// The unit vector of v, or v itself (zero) when it has no length.
static Vec3 unit_or_zero(const Vec3& v) {
    double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Testing the length first avoids a division by zero when two beads coincide; callers then get
    // a zero vector and not NaN.
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
}

// Output to a file or the console; a write error is remembered by the caller's stream state.
static void emit(FILE* stream, const std::string& text) {
    if (stream) write_text_to_file(stream, text.c_str());
    else print_std_string(text);
}

// Success means only that the stream accepted the text, which may still be buffered, so the result
// of safe_file_commit() has to be checked as well.
bool write_text_to_file(FILE* stream, const char* text) { return !*text || std::fputs(text, stream) != EOF; }

// ---- the table-name label ----

void set_table_name(int a, int b, int c, int count) {
    // The order of the numbers depends on how many there are: the last one is always nmsb, and
    // nmsp is the middle one of three. So (5, 2) gives nmnum 5, nmsb 2, nmsp 0, while (5, 1, 2)
    // gives nmnum 5, nmsp 1, nmsb 2.
    TableNameLabel& t = table_name_label;
    switch (count) {
        case 0: t.shown = false; break;
        case 2: t.nmnum = a; t.nmsb = b; t.nmsp = 0; t.shown = true; break;
        case 3: t.nmnum = a; t.nmsp = b; t.nmsb = c; t.shown = true; break;
        default:
            t.shown = false;
            report_formatted_int("!illegal number (%d) of parameters", count);
    }
    // This runs for every count. With none, or with an illegal count, the label is hidden but its
    // old numbers stay and are copied again.
    params.nmnum = t.nmnum;
    params.nmsb = t.nmsb;
    params.nmsp = t.nmsp;
}

void clear_table_name() {
    table_name_label = TableNameLabel();
    params.nmnum = params.nmsb = params.nmsp = 0;
}

// ---- the knot summary ----

// nsegments and ncurve may be set up to the int range, so the sections along the knot are counted in
// 64 bits and the polygons, which may pass even those, as a whole double (+ 0.0: never "-0").
static long long sections_along(int beads) { return 1LL * beads * params.ncurve; }
static double polygon_count(int nseg, long long along) { return static_cast<double>(nseg) * static_cast<double>(along) + 0.0; }

// The box, centre and R of all beads as the measures give them; V is the box's volume.
void knot_summary(const char* mode, FILE* stream, const char* prefix, double* centre_x, double* centre_y,
                  double* radius, Vec3* centre, const KnotExtents* known) {
    // A caller that already has the extents passes them in `known` and saves another pass over the
    // beads. The four output pointers are optional, and each is filled only when it is not null.
    const KnotExtents e = known ? *known : knot_extents();
    const Vec3 hi = e.hi, lo = e.lo, mean = e.mean;
    const double r = e.radius;
    // A knot lying flat in a coordinate plane has a box without thickness, so V is 0 for it.
    double volume = (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
    const int beads = knot.bead_count, nseg = params.nsegments;
    const long long along = sections_along(beads);
    const double polygons = polygon_count(nseg, along);
    // The short form is a single line of 16 numbers without the prefix, and each axis gives its
    // minimum and then its maximum. A program reading it depends on this order.
    if (match_abbrev(mode, "short")) {
        emit(stream, format_to_string("%d %d %d %lld %.0f %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g\n",
                                      knot.component_count, beads, nseg, along, polygons, lo.x, hi.x, lo.y,
                                      hi.y, lo.z, hi.z, mean.x, mean.y, mean.z, r, volume));
    } else {
        emit(stream, format_to_string("%s %s, %d beads\n", prefix, pluralize(knot.component_count, "component").c_str(),
                                      beads));
        emit(stream, format_to_string(
                         "%s Number of sections: short direction (nseg) = %d,  long direction (ncur * nbeads) = %lld\n",
                         prefix, nseg, along));
        emit(stream, format_to_string("%s Total number of polygons (nseg * ncur * nbeads) = %.0f.\n", prefix, polygons));
        emit(stream, format_to_string("%s Link extent: x (%.4g, %.4g), y (%.4g, %.4g), z (%.4g, %.4g).\n", prefix, lo.x,
                                      hi.x, lo.y, hi.y, lo.z, hi.z));
        emit(stream, format_to_string("%s Centre of mass = (%.4g, %.4g, %.4g), R = %.4g, V = %.4g\n", prefix, mean.x,
                                      mean.y, mean.z, r, volume));
    }
    if (centre) *centre = mean;
    if (centre_x) *centre_x = mean.x;
    if (centre_y) *centre_y = mean.y;
    if (radius) *radius = r;
    // While recording is on, V and R are stored in either mode, whether the text goes to a file or
    // to the console.
    if (data_recording_on) {
        data_set_double_field('V', volume);
        data_set_double_field('R', r);
    }
}

static void info_span() {
    for (int k = 0; k < knot.component_count; k++) {
        Vec3 hi{0, 0, 0}, lo{0, 0, 0};
        double r = 0;
        component_extents(&hi, &lo, &r, k);
        // The three minima come first, then the three maxima, the three side lengths and the
        // radius. The short summary pairs minimum and maximum per axis instead.
        print_format("%d %f %f %f %f %f %f %f %f %f %f\n", k, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, hi.x - lo.x,
                     hi.y - lo.y, hi.z - lo.z, r);
    }
}

static void component_window_centre(int k, double window[3]) {
    Vec3 centre{0, 0, 0};
    component_centre(&centre, k);
    double world[3] = {centre.x, centre.y, centre.z};
    // Without an installed world_to_window the result stays (0, 0, 0), so callers can print it
    // without a test of their own.
    window[0] = window[1] = window[2] = 0;
    if (knot_info_services.world_to_window) knot_info_services.world_to_window(world, window);
}

// A name that could be read as an option or a hidden file is refused.
static bool info_file_name_allowed(const char* name) {
    // The test looks at the first character only, so "./out.txt" and "../out.txt" are refused too,
    // while "dir/out.txt" passes.
    if (!name[0] || name[0] == '-' || name[0] == '.') {
        report_formatted_string("!invalid filename `%s'", name);
        return false;
    }
    return true;
}

bool write_component_info_file(const char* name) {
    if (!info_file_name_allowed(name)) return false;
    SafeFile file;
    if (!safe_file_open(&file, name, false)) return false;
    FILE* f = file.stream;
    // From here `ok` carries the first failure along: each later write is skipped once it is
    // false, and the single test after the loop reports the error and drops the file.
    bool ok = write_text_to_file(f, format_to_string("%d %d ", knot.component_count, knot.bead_count).c_str());
    // The short summary without its leading counts: the same numbers follow them.
    Vec3 hi, lo, mean;
    double r;
    knot_extents(&hi, &lo, &mean, &r);
    const int nseg = params.nsegments;
    const long long along = sections_along(knot.bead_count);
    // These 14 values complete the first line after the component and bead counts, giving the same
    // 16 fields as the short summary. A change to the format there has to be made here as well.
    ok = ok && write_text_to_file(f, format_to_string("%d %lld %.0f %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g %.4g\n",
                                                      nseg, along, polygon_count(nseg, along), lo.x, hi.x, lo.y, hi.y, lo.z, hi.z,
                                                      mean.x, mean.y, mean.z, r,
                                                      (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z))
                                         .c_str());
    for (int k = 0; ok && k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        Vec3 chi{0, 0, 0}, clo{0, 0, 0}, centre{0, 0, 0};
        component_bounding_box(&chi, &clo, k);
        component_centre(&centre, k);
        double window[3];
        component_window_centre(k, window);
        // Each component gives 17 fields: its index, the box as minimum and maximum per axis, the
        // centre, the window position, the colour and the cylinder radius.
        ok = write_text_to_file(f, format_to_string("%d %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f\n", k, clo.x,
                                                    chi.x, clo.y, chi.y, clo.z, chi.z, centre.x, centre.y, centre.z,
                                                    window[0], window[1], window[2], c.red, c.green, c.blue,
                                                    c.cylinder_radius)
                                       .c_str());
    }
    if (!ok) {
        report_formatted_string("!error writing `%s'", name);
        safe_file_abort(&file);
        return false;
    }
    // The success message must wait for the commit, because a failure here still means that the
    // file was not put in place.
    if (!safe_file_commit(&file)) return false;
    print_format("component info written to `%s'\n", name);
    return true;
}

// ---- info -full ----

std::vector<char> mark_corners() {
    // One flag per bead of the whole knot, indexed by bead number and not by position in a
    // component. The vector is valid only until the beads change.
    std::vector<char> corner(static_cast<size_t>(knot.bead_count), 0);
    // An open component's first bead has no edge before it and so can never be found as a turn,
    // yet a straight run starts there. Without this mark component_edge_runs() would miss the
    // first run of every open component.
    for (int k = 0; k < knot.component_count; k++)
        if (!knot.component_table[k].closed) corner[knot.component_table[k].first_bead] = 1;
    // Each segment i -> j with the edge that follows it in its component.
    for_each_segment_with_end([&](int i, int c, int j, int) {
        const ComponentRecord& r = knot.component_table[c];
        // At the last bead of an open component no edge follows, so there is no turn to measure.
        if (!r.closed && j == r.last_bead) return;
        int k = knot.next_bead[j];
        if (cross_length(edge_vector(i, j), edge_vector(j, k)) >= kParallelTolerance) corner[j] = 1;
    });
    return corner;
}

// The interior angle of every bead that has two edges (an open component's ends have one).
int right_angle_count(int k) {
    // An invalid index gives 0, the same answer as a component without right angles. A closed
    // square of four beads gives 4; the same four beads as an open chain give 2, since the ends
    // are left out.
    if (!valid_component(k)) return 0;
    const ComponentRecord& c = knot.component_table[k];
    int from = c.first_bead, to = c.last_bead, count = 0;
    if (!c.closed) {
        from++;
        to--;
    }
    for (int i = from; i <= to; i++) {
        double a = angle_at_bead(i);
        // The window of a tenth of a degree either way absorbs rounding in the coordinates, which
        // an exact comparison with 90 would not.
        if (a >= 89.9 && a <= 90.1) count++;
    }
    return count;
}

// A run from bead i: the edges i -> next(i), next(i) -> ..., as long as each is parallel to the
// first, at most the closed component's bead count or last - i for an open one. Runs are taken
// only at corners, and a run ends at the next turn, so the work stays linear in the beads.
EdgeRuns component_edge_runs(int k, const std::vector<char>& corners) {
    // The corners must come from mark_corners() for the knot as it is now. In a closed 2 by 1
    // rectangle of six unit edges the four corners start runs of 2, 1, 2 and 1 edges, so the
    // shortest is 1 and the longest 2.
    EdgeRuns runs;
    if (!valid_component(k)) return runs;
    const ComponentRecord& c = knot.component_table[k];
    const int beads = c.last_bead - c.first_bead + 1;
    // Components this small are not measured: apart from longest_bead the result keeps the initial
    // values of EdgeRuns.
    if (beads < 4) {
        runs.longest_bead = 0;
        return runs;
    }
    // The last bead of an open component has no edge leading on, so no run can start there.
    const int end = c.closed ? c.last_bead : c.last_bead - 1;
    for (int i = c.first_bead; i <= end; i++) {
        if (!corners[i]) continue;
        // For a closed component the cap stops a run from going round more than once. For an open
        // one it is the number of edges ahead: from bead 7 with last bead 9 there are 2, so the
        // walk never steps past the end.
        const int cap = c.closed ? beads : c.last_bead - i;
        const Vec3 first = edge_vector(i, knot.next_bead[i]);
        int run = 0, b = i;
        while (run < cap) {
            int n = knot.next_bead[b];
            // Each edge is compared with the first one of the run and not with the one before it,
            // so small deviations cannot add up unnoticed along a gentle curve.
            if (cross_length(first, edge_vector(b, n)) >= kParallelTolerance) break;
            run++;
            b = n;
        }
        // Both comparisons are strict, so among runs of equal length the one with the lowest
        // starting bead is reported.
        if (run < runs.shortest) {
            runs.shortest = run;
            runs.shortest_bead = i;
        }
        if (run > runs.longest) {
            runs.longest = run;
            runs.longest_bead = i;
        }
    }
    return runs;
}

static const char* const kInfoFullUsage =
    "Usage: info -full i|b|m|s|v|c|r|f|l|o|L|R [[componentA] componentB]\n"
    "  one line per component, the items in this order:\n"
    "  i number, b beads, m centre, s box (min, max), v window position of the centre,\n"
    "  c colour, h hue/saturation/value, r ?, f first bead, l last bead, o open or closed,\n"
    "  L length, R right-angle turns, e edge runs (shortest, longest, their first beads)\n";

static void info_full_line(int k, const std::string& letters, const std::vector<char>& corners) {
    // The letters act as a set: the order of the tests below fixes the order of the fields, and a
    // repeated letter prints once. "Lib" therefore gives index, bead count and length, just as
    // "ibL" does.
    auto has = [&](char l) { return letters.find(l) != std::string::npos; };
    const ComponentRecord& c = knot.component_table[k];
    std::string line;
    if (has('i')) line += format_to_string("%d ", k);
    if (has('b')) line += format_to_string("%d ", c.last_bead - c.first_bead + 1);
    if (has('m')) {
        Vec3 m{0, 0, 0};
        component_centre(&m, k);
        line += format_to_string("%f %f %f ", m.x, m.y, m.z);
    }
    if (has('s')) {
        Vec3 hi{0, 0, 0}, lo{0, 0, 0};
        component_bounding_box(&hi, &lo, k);
        line += format_to_string("%f %f %f %f %f %f ", lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    }
    if (has('v')) {
        double w[3];
        component_window_centre(k, w);
        line += format_to_string("%f %f %f ", w[0], w[1], w[2]);
    }
    if (has('c')) line += format_to_string("%f %f %f ", c.red, c.green, c.blue);
    if (has('h')) {
        // These zeros are what gets printed when no rgb_to_hsv is installed, so the number of
        // fields on the line does not change.
        double h = 0, s = 0, v = 0;
        if (knot_info_services.rgb_to_hsv) knot_info_services.rgb_to_hsv(&h, &s, &v, c.red, c.green, c.blue);
        line += format_to_string("%f %f %f ", h, s, v);
    }
    if (has('r')) line += "? ";
    if (has('f')) line += format_to_string("%d ", c.first_bead);
    if (has('l')) line += format_to_string("%d ", c.last_bead);
    if (has('o')) line += c.closed ? "c " : "o ";
    if (has('L')) line += format_to_string("%f ", component_edge_stats(0, k, nullptr, nullptr, nullptr));
    if (has('R')) line += format_to_string("%d ", right_angle_count(k));
    if (has('e')) {
        EdgeRuns e = component_edge_runs(k, corners);
        line += format_to_string("%d %d %d %d ", e.shortest, e.longest, e.shortest_bead, e.longest_bead);
    }
    line += "\n";
    print_std_string(line);
}

// argv[2] the letters, argv[3] and argv[4] the optional range; argc counts the words after info.
static void info_full(char argv[][kWordSize], const int* ints, const unsigned char* types, int argc) {
    const char* letters = argc >= 2 ? argv[2] : "";
    // Only one or two numbers after the letters are checked and used as a range. With more than
    // two they are ignored and all components are listed.
    const int numbers = argc - 2;
    bool usage = !letters[0] || !std::isalpha(static_cast<unsigned char>(letters[0]));
    if (!usage && (numbers == 1 || numbers == 2))
        for (int w = 2; w < 2 + numbers; w++)
            if (types[w] != ARG_INT) usage = true;
    if (usage) {
        print_text(kInfoFullUsage);
        return;
    }
    if (knot.bead_count == 0) {
        print_text("nothing loaded\n");
        return;
    }
    // All letters are checked before the first line is printed, so a bad one gives only the
    // message and no partial listing.
    for (const char* p = letters; *p; p++)
        if (*p != ' ' && !std::strchr("ibmsvchrfloLRe", *p)) {
            report_format("!unknown option `%c' (3)", *p);
            return;
        }
    int from = 0, to = knot.component_count - 1;
    // Here ints[2] belongs to argv[3], because ints and types do not count the command word while
    // argv does.
    if (numbers == 1) from = to = ints[2];
    else if (numbers == 2) from = ints[2], to = ints[3];
    // Numbers outside the knot select nothing.
    if (from < 0) from = 0;
    // Clamping each end separately makes ranges that miss the knot empty. With three components, 5
    // alone becomes 5 to 2 and prints nothing, while -3 to 1 prints components 0 and 1.
    if (to > knot.component_count - 1) to = knot.component_count - 1;
    // The marks cover the whole knot, so one pass before the loop serves every component; marking
    // inside info_full_line() would repeat that pass for each line.
    const std::vector<char> corners = mark_corners();
    for (int k = from; k <= to; k++) info_full_line(k, letters, corners);
}

int info_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    const char* word = argc >= 1 ? argv[1] : "";
    // This comes before the test for an empty knot because info_full() makes that test itself,
    // after checking its arguments, so its usage text can be had with nothing loaded.
    if (std::strcmp(word, "-full") == 0) {
        info_full(argv, ints, types, argc);
    } else if (knot.component_count == 0) {
        print_text("nothing loaded\n");
    } else if (word[0] != '-') {
        // Any word without a leading dash is taken as the summary's mode, and the word after it as
        // the prefix of each line of the long form.
        knot_summary(word, nullptr, argc >= 2 ? argv[2] : "");
    } else if (std::strcmp(word, "-span") == 0) {
        info_span();
    } else if (std::strcmp(word, "-last") == 0) {
        if (!last_loaded_file.empty()) print_format("%s\n", last_loaded_file.c_str());
    } else {
        report_formatted_string("!invalid filename `%s'", word);
    }
    return 1;
}

// ---- cominf ----

static const char* const kCominfUsage =
    "Usage:\n"
    "  cominf first|last|ends|cofm [[start_component] end_component]\n"
    "  cofm with one number: the centre of that component; with two, of the components between\n"
    "  bends [[start_component] end_component]: each end bead, its position and the unit vector\n"
    "  from its neighbour to it\n";

static void print_position(int b) {
    const Vec3& p = knot.bead_positions[b];
    print_format("%f %f %f\n", p.x, p.y, p.z);
}

// cominf first/last/ends over the components from..to (both flags: ends).
static void list_component_ends(int from, int to, bool first, bool last) {
    for (int k = from; k <= to; k++) {
        if (!valid_component(k)) continue;
        if (first) print_position(knot.component_table[k].first_bead);
        if (last) print_position(knot.component_table[k].last_bead);
    }
}

// The end bead b, its position and the unit vector from its neighbour n to it.
static void print_bend_line(int b, int n) {
    const Vec3& p = knot.bead_positions[b];
    // The vector runs from the neighbour to the end bead, so for an open component both of its
    // lines point outwards, away from the chain. If the two beads coincide it is printed as zero.
    Vec3 u = unit_or_zero(edge_vector(n, b));
    print_format("%d %f %f %f %f %f %f\n", b, p.x, p.y, p.z, u.x, u.y, u.z);
}

int cominf_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (knot.component_count == 0) {
        print_text("nothing to list\n");
        return 1;
    }
    if (argc < 1) {
        print_text(kCominfUsage);
        return 1;
    }
    // One leading dash is optional, so "-ends" and "ends" mean the same. The rest must match a key
    // exactly, without abbreviation.
    const char* key = argv[1][0] == '-' ? argv[1] + 1 : argv[1];
    static const char* const keys[] = {"first", "last", "ends", "cofm", "bends"};
    int which = -1;
    for (int i = 0; i < 5; i++)
        if (std::strcmp(key, keys[i]) == 0) which = i;
    if (which < 0) {
        report_formatted_string("!unknown option `%s'", argv[1]);
        print_text(kCominfUsage);
        return 1;
    }
    int from = 0, to = knot.component_count - 1;
    // One number selects a single component and two an inclusive range; with none, or with more
    // than two, the whole knot is listed. A range given backwards passes the checks below but
    // prints nothing.
    if (argc == 2 || argc == 3) {
        from = ints[1];
        to = argc == 3 ? ints[2] : from;
        for (int w = 1; w < argc; w++) {
            // Unlike info -full, which clamps its range, this refuses a component number outside
            // the knot. The message takes argv[w + 1] because ints[w] and types[w] describe that
            // word, and the handler returns 0 here, not 1.
            if (types[w] != ARG_INT || !valid_component(ints[w])) {
                report_format("!bad value (%s) for component number (the knot has %d)", argv[w + 1],
                              knot.component_count);
                return 0;
            }
        }
    }
    for (int k = from; k <= to; k++) {
        const ComponentRecord& c = knot.component_table[k];
        switch (which) {
            case 0: list_component_ends(k, k, true, false); break;
            case 1: list_component_ends(k, k, false, true); break;
            case 2: list_component_ends(k, k, true, true); break;
            case 3: {
                Vec3 m{0, 0, 0};
                // With a range this prints one centre for each component, not a common centre of
                // them all.
                component_centre(&m, k);
                print_format("%f %f %f\n", m.x, m.y, m.z);
                break;
            }
            // The remaining key, "bends", gives two lines per component: the first bead with its
            // next bead as neighbour, then the last bead with its previous one.
            default:
                print_bend_line(c.first_bead, knot.next_bead[c.first_bead]);
                print_bend_line(c.last_bead, knot.prev_bead[c.last_bead]);
        }
    }
    return 1;
}

// ---- coords ----

double bend_at_bead(int i) {
    // A bead outside the knot gives 0, which is also the value of a bead on a straight line.
    if (i < 0 || i >= knot.bead_count) return 0;
    // Both edges are taken backwards, next to i and i to previous, which leaves the angle between
    // them unchanged. The result is how far the chain turns at the bead, in radians: 0 when it
    // runs straight on, pi/2 at a right angle, pi when it doubles back.
    Vec3 a = unit_or_zero(edge_vector(knot.next_bead[i], i));
    Vec3 b = unit_or_zero(edge_vector(i, knot.prev_bead[i]));
    double d = a.x * b.x + a.y * b.y + a.z * b.z;
    // Rounding can carry the product of two unit vectors slightly past 1 or -1, where acos would
    // return NaN. If an edge has no length the product is 0, and the bend reads pi/2.
    if (d > 1) d = 1;
    if (d < -1) d = -1;
    return std::acos(d);
}

static void coordinate_listing() {
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        print_format("Component %d:\n", k);
        for (int i = c.first_bead; i <= c.last_bead; i++) {
            const Vec3& p = knot.bead_positions[i];
            Vec3 e = edge_vector(i, knot.next_bead[i]);
            // The number before "bend" is the length of the edge to the next bead. The bend is
            // converted from radians to degrees by 180/pi, so a right-angle turn prints as 90.
            print_format("%3d <-- %3d --> %3d   loc = (%.3f, %.3f, %.3f)  %.3f bend %f\n", knot.prev_bead[i], i,
                         knot.next_bead[i], p.x, p.y, p.z, std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z),
                         bend_at_bead(i) * 57.29577951308232);
        }
    }
}

// Writes the components to a file; heading gives the form of each component's first line.
static bool write_coordinate_file(const char* name, bool from_one) {
    SafeFile file;
    if (!safe_file_open(&file, name, false)) return false;
    bool ok = true;
    for (int k = 0; ok && k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        // With two components the first heading reads "Component 1 of 2:" when from_one is set and
        // "Component 0:" otherwise. The temporary strings live until the call ends, so passing
        // their c_str() is valid.
        ok = write_text_to_file(file.stream, from_one
                                                 ? format_to_string("Component %d of %d:\n", k + 1, knot.component_count).c_str()
                                                 : format_to_string("Component %d:\n", k).c_str());
        for (int i = c.first_bead; ok && i <= c.last_bead; i++) {
            const Vec3& p = knot.bead_positions[i];
            ok = write_text_to_file(file.stream, format_to_string("%f %f %f\n", p.x, p.y, p.z).c_str());
        }
    }
    if (!ok) {
        report_formatted_string("!error writing `%s'", name);
        safe_file_abort(&file);
        return false;
    }
    // The file counts as written only if the commit succeeds, so its result is what the caller
    // gets.
    return safe_file_commit(&file);
}

static void graph_listing(const char* name, int count) {
    if (knot_info_services.dump_graph) knot_info_services.dump_graph(name, count);
    else report_message("!the graph listing is not available");
}

int coords_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    const char* word = argc >= 1 ? argv[1] : "";
    // With HVA set, every form of the command, "-list" included, goes to the graph listing, and
    // the word is passed on as its name.
    if (params.HVA) {
        graph_listing(word, argc);
    } else if (std::strcmp(word, "-list") == 0) {
        for (int i = 0; i < knot.bead_count; i++) print_position(i);
    } else if (argc < 1) {
        // "-list" has to be tested before the file branch, which refuses names with a leading
        // dash. The data message follows only when the name was accepted and the file committed.
        coordinate_listing();
    } else if (info_file_name_allowed(word) && write_coordinate_file(word, false)) {
        print_format("data output to file `%s'\n", word);
    }
    return 1;
}

// ---- ca ----

// Every byte of value 128 or more, with its position from 0.
int ca_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    FILE* f = nullptr;
    if (argc < 1 || !open_file_on_search_path(argv[1], "rb", &f)) return 1;
    long position = 0, found = 0;
    // The character is held in an int so that a byte of value 255 stays distinct from EOF. The
    // position advances once per byte read and so ends as the file's length.
    for (int ch; (ch = std::fgetc(f)) != EOF; position++) {
        if (ch >= 128) {
            std::printf("non-ascii character %d found at position %ld\n", ch, position);
            found++;
        }
    }
    std::fclose(f);
    // For the three bytes 65, 195, 169 the loop reports positions 1 and 2, and this line prints "2
    // of 3 found".
    std::printf("%ld of %ld found\n", found, position);
    std::fflush(stdout);
    return 1;
}

