// The test command's experiments that keep state between calls or write files of their own, and
// that state; every file goes through the search-path opener, so secure mode refuses them all.
#include "interop/test_experiments.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/diagram.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/runtime.h"
#include "core/timespec.h"
#include "core/vec.h"
#include "dna/dna_loop.h"
#include "dynamics/relax.h"
#include "invariants/dowker.h"
#include "invariants/measures.h"
#include "model/auto_colour.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/segment_component.h"
#include "model/world.h"
#include "render/objects/icosahedron.h"
#include "ui/modes/modes.h"

static bool parse_diagram_code(const char* text, std::vector<int>* code);
static IdleCallback diagram_idle_step_function();

namespace {

// ---- state kept between calls ----

Knot tween_knot_a, tween_knot_b, tween_result_knot;

int trial_segments = 100;
double trial_radius = 10.0;
int trial_views = 500;
FILE* trial_data_file = nullptr;
std::string trial_data_name;
int trial_counter = 0;
int logged_command_count = 0;

FILE* diagram_test_file = nullptr;
std::string diagram_target, diagram_result;
int diagram_pass_count = 0, diagram_fail_count = 0;

FILE* icos_vertex_file = nullptr;
FILE* icos_face_file = nullptr;
int icos_vertex_count = 0;

int spending_stage = 0;
double spending_total = 0;
double spending_last_time = 0;
int spending_bills = 100;
int spending_value = 100;

int raw_bead_counter = 0;
int record_counter = 0;

Vec3 fan_base{0, 0, 0}, fan_direction{0, 0, 1};
bool fan_started = false;  // fan_base and fan_direction hold a fan's first segment

constexpr int kRawBeads = 22;          // the raw stream fills beads 0..21 in turn
constexpr int kMaxTrials = 10000;
constexpr int kMaxBezierArcs = 1000;   // 67 beads each
constexpr int kMaxIcosLevel = 8;       // 20 x 4^8 triangles, some 100 MB of text
constexpr int kDiagramLineSize = 222;  // a line of at most 221 characters
constexpr double kDegree = 0.017453292519943295;

// One argument of the experiment: its text and the values the argument record gives a word.
struct Argument {
    std::string text;
    int ival = 0;
    double dval = 0;
    unsigned char type = 0;
    bool present = false;
};

// Argument k (1 the first word after the keyword); an absent one reads as "" and 0.
Argument argument(int k, int n, char** words) {
    Argument a;
    if (k < 1 || k >= n || !words || !words[k]) return a;
    a.text = words[k];
    a.present = true;
    a.type = parse_argument_value(words[k], &a.ival, &a.dval);
    return a;
}

// ---- tween ----

// t = argument 1 / argument 2 for two integers and nothing else, else argument 1 as a real. The
// result knot's vertices move to (1 - t) a + t b, filament by filament and edge by edge.
void run_tween(int n, char** words) {
    const Argument a1 = argument(1, n, words), a2 = argument(2, n, words);
    if (a1.text == "a") {
        tween_knot_a.copyFromGlobalKnot();
        tween_result_knot.copyFromGlobalKnot();
        return;
    }
    if (a1.text == "b") {
        tween_knot_b.copyFromGlobalKnot();
        return;
    }
    // Writing an empty result back would empty the current knot.
    if (tween_knot_a.numFilaments() == 0 || tween_knot_b.numFilaments() == 0) {
        report_message("!store both end knots first (`test tween a' and `test tween b')");
        return;
    }
    double t = a1.dval;
    if (n == 3 && a1.type == ARG_INT && a2.type == ARG_INT) {
        if (a2.ival == 0) {
            report_message("!tween: division by zero");
            return;
        }
        t = static_cast<double>(a1.ival) / a2.ival;
    }
    print_format("interpolating by %.3f\n", t);
    const Knot a = tween_knot_a, b = tween_knot_b;
    if (!tween_result_knot.interpolate(a, b, t)) return;  // mismatched: the knot stays as it was
    save_undo_state();
    if (!tween_result_knot.copyToGlobalKnot()) return;
    knot_changed();
}

// ---- cell entity file ----

bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// The knot as a stack of slices of k components each, all components of m beads: vertex lines,
// one "s" strip per component, then per slice the strips across its components (b, b + m, ...)
// and per position q the strip through every slice (q, q + total, ...), total = m k.
void run_cell(int n, char** words) {
    const Argument a1 = argument(1, n, words), a2 = argument(2, n, words);
    const int k = a2.ival;
    if (k < 1) {
        report_message("!components per slice must be at least 1");
        return;
    }
    std::string name = a1.text;
    if (!ends_with_nocase(name, ".eobj")) name += ".eobj";
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f)) return;
    print_format("components per slice is %d\n", k);
    std::fprintf(f, "# cell\n%d\n", knot.bead_count);
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = knot.bead_positions[b];
        std::fprintf(f, "%f %f %f\n", p.x, p.y, p.z);
    }
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        std::fputs("s", f);
        for (int b = r.first_bead; b <= r.last_bead; b++) std::fprintf(f, " %d", b);
        std::fputs("\n", f);
    }
    const int slices = knot.component_count / k;
    print_format("number of slices is %d\n", slices);
    if (slices * k != knot.component_count) {
        report_message("!does not computer, panicking1");
        std::fclose(f);
        return;
    }
    const int m = knot.component_count > 0 ? component_bead_count(0) : 0;
    // Strips of unequal components would name beads of other components or beyond the last.
    for (int c = 1; c < knot.component_count; c++) {
        if (component_bead_count(c) != m) {
            report_format("!component %d has %d beads, component 0 has %d", c, component_bead_count(c), m);
            std::fclose(f);
            return;
        }
    }
    const int total = m * k;
    for (int s = 0; s < slices; s++) {
        const ComponentRecord& r = knot.component_table[s * k];
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            std::fputs("s ", f);
            for (int j = 0; j < k; j++) std::fprintf(f, " %d", b + j * m);
            std::fputs("\n", f);
        }
    }
    for (int q = 0; q < total; q++) {
        std::fputs("s ", f);
        for (int s = 0; s < slices; s++) std::fprintf(f, " %d", q + s * total);
        std::fputs("\n", f);
    }
    std::fclose(f);
}

// ---- trial data file and runs ----

void print_trial_parameters() {
    print_format("Nsegs = %d, Radius = %.2f, Views = %d\n\t", trial_segments, trial_radius, trial_views);
}

void run_trial_line(const std::string& line) {
    if (logged_command_count < 9) std::fprintf(stderr, "%s\n", line.c_str());
    logged_command_count++;
    execute_command_line(line.c_str());
}

// One trial: a random closed polygon of trial_segments edges, scrambled and fitted into the
// sphere of trial_radius; its length, and its mean crossing and bridge numbers over trial_views
// random directions, go to the data file.
void run_trials(int count) {
    if (!trial_data_file) {
        report_message("!Data file not opened.");
        return;
    }
    if (count < 1 || count > kMaxTrials) {
        report_format("!Absurd value of %d for number of trials.", count);
        return;
    }
    print_format("Doing %d trials with parameters ", count);
    print_trial_parameters();
    const int saved_verbose = params.verbose;
    params.verbose = 0;
    for (int i = 0; i < count; i++) {
        run_trial_line(format_to_string("unknot %d", trial_segments));
        run_trial_line("jitter 1.0e19");
        run_trial_line(format_to_string("fitto sphere %f", trial_radius));
        if (graphics_enabled) run_trial_line("disp t");
        const double length = knot.component_count > 0 ? component_edge_stats(0, 0, nullptr, nullptr, nullptr) : 0.0;
        const double crossings = average_crossings_bf(trial_views, 0);
        const double bridges = average_bridge_number(trial_views, 0);
        std::fprintf(trial_data_file, "%d, %f, %f, %f, %d, %f, %d\n", trial_counter++, length, crossings, bridges,
                     trial_segments, trial_radius, trial_views);
        print_percentage(i + 1, count);
    }
    std::fflush(trial_data_file);
    params.verbose = saved_verbose;
}

void run_data(int n, char** words) {
    const int after = n - 1;  // words after "data"
    const Argument a1 = argument(1, n, words), a2 = argument(2, n, words), a3 = argument(3, n, words);
    if (after <= 0) {
        print_trial_parameters();
    } else if (after == 1 && match_abbrev(a1.text.c_str(), "close")) {
        if (!trial_data_file) {
            report_message("!no data file opened");
            return;
        }
        std::fclose(trial_data_file);
        trial_data_file = nullptr;
        print_format("Data file `%s' closed.\n", trial_data_name.c_str());
    } else if (after == 1) {
        if (trial_data_file) {
            report_message("!You must do a `test data close' first!");
            return;
        }
        const std::string name = a1.text + ".csv";
        FILE* f = nullptr;
        if (!open_file_on_search_path_quietly(name.c_str(), "w", &f)) {
            if (!secure_mode) report_formatted_string("!Can't open file `%s' for output!", name.c_str());
            return;
        }
        trial_data_file = f;
        trial_data_name = name;
        print_format("File `%s' opened to receive data!\n", name.c_str());
        print_trial_parameters();
        trial_counter = 0;
    } else if (after == 2 && match_abbrev(a1.text.c_str(), "run")) {
        run_trials(a2.ival);
    } else if (after == 3) {
        trial_segments = a1.ival;
        trial_radius = a2.dval;
        trial_views = a3.ival;
        print_trial_parameters();
    }
}

// ---- random Bezier arcs ----

// Arcs of 67 beads between two random points of the cube [-2, 2]^3 (unit-sphere coordinates of
// the arc builder), leaving and arriving along two random unit vectors, of lengths a/b, a/b c,
// a/b c^2, ... while below a b.
void run_bezier(int n, char** words) {
    const double a = argument(1, n, words).dval, b = argument(2, n, words).dval, c = argument(3, n, words).dval;
    int arcs = 0;
    double length = a / b;
    if (std::isfinite(length) && length < a * b) {
        if (!(c > 1) || !std::isfinite(c)) {
            report_message("!bezier: the factor must be greater than 1");
            return;
        }
        for (double L = length; L < a * b && arcs <= kMaxBezierArcs; L *= c) arcs++;
        if (arcs > kMaxBezierArcs) {
            report_format("!bezier: too many arcs (at most %d)", kMaxBezierArcs);
            return;
        }
    }
    save_undo_state();
    knot.bead_count = 0;
    knot.component_count = 0;
    Vec3 p0, p1, d0, d1;
    for (double* v : {&p0.x, &p0.y, &p0.z, &p1.x, &p1.y, &p1.z}) *v = random_between(-2, 2);
    random_unit_vector(&d0);
    random_unit_vector(&d1);
    for (int k = 0; k < arcs; k++, length *= c) bezier_arc_of_length(&p0, &d0, &p1, &d1, 66, length);
    rebuild_bead_links();
    auto_colour_components();
    knot_changed();
    params.dirty = 1;
}

// ---- fan and cone ----

// Segments of length 1 ending at one base point on the utility sphere, their directions turned
// about the first one by angles uniform in [-angle/2, angle/2]. fan_base is kept relative to the
// sphere's centre, so moving the sphere moves the fan and repeated calls do not drift.
void run_fan(int n, char** words) {
    const double angle = argument(1, n, words).dval;
    Vec3 direction;
    // A knot that has components but no fan yet (loaded, built otherwise) starts one: turning about
    // an unset base would give no direction at all.
    if (knot.component_count > 0 && fan_started) {
        const double theta = random_between(-angle / 2, angle / 2) * kDegree;
        perpendicular_at_angle(&direction, &fan_direction, &fan_base, theta);
    } else {
        random_unit_vector(&fan_direction);
        random_unit_vector(&fan_base);
        mult_vector(&fan_base, &fan_base, utility_sphere_radius);
        direction = fan_direction;
        fan_started = true;
    }
    Vec3 base, tip;
    add_vector(&base, &fan_base, &utility_sphere_centre);
    add_vector(&tip, &base, &direction);
    save_undo_state();
    add_segment_component(&tip, &base);
}

// A unit segment ending at the sphere's pole, its direction uniform in the cap of the full angle.
void run_cone(int n, char** words) {
    const double angle = argument(1, n, words).dval;
    Vec3 pole{0, 0, utility_sphere_radius}, direction, tip;
    random_direction_in_cone(&direction, angle * kDegree);
    add_vector(&pole, &pole, &utility_sphere_centre);
    add_vector(&tip, &pole, &direction);
    save_undo_state();
    add_segment_component(&tip, &pole);
}

// ---- DT-diagram regression from the idle loop ----

void stop_diagram_run() {
    if (current_idle_callback() == diagram_idle_step_function()) idleFunc(nullptr);
}

// "%d%d" then the DT code, normalised: only digits and minus signs, each number after one blank.
std::string normalised_code(const std::vector<int>& code) {
    std::string s;
    for (int v : code) s += format_to_string(" %d", v);
    return s;
}

std::vector<int> code_numbers(const std::string& text) {
    std::vector<int> code;
    parse_diagram_code(text.c_str(), &code);
    return code;
}

void run_text_line(const std::string& line) { execute_command_line(line.c_str()); }

void diagram_idle_step() {
    char line[kDiagramLineSize];
    if (!diagram_test_file || !std::fgets(line, sizeof line, diagram_test_file)) {
        stop_diagram_run();
        return;
    }
    // A line is at most 221 characters: the rest of a longer one is dropped, not read as a line.
    if (!std::strchr(line, '\n'))
        for (int ch = std::fgetc(diagram_test_file); ch != EOF && ch != '\n';) ch = std::fgetc(diagram_test_file);
    int a = 0, b = 0;
    std::vector<int> target;
    if (!parse_diagram_test_line(line, &a, &b, &target)) {
        report_message("!bad input");
        stop_diagram_run();
        return;
    }
    run_text_line(format_to_string("txt right;txt font 4;txt c -40 %d", a));
    run_text_line(format_to_string("txt left;txt font 3;txt c -45 %d", b));
    diagram_target = normalised_code(target);
    build_diagram_from_code(target);
    std::string code;
    const bool was_alphabetic = set_alphabetic_dt_codes(false);
    dt_code_into_buffer(&code);
    set_alphabetic_dt_codes(was_alphabetic);
    diagram_result = normalised_code(code_numbers(code));
    run_text_line("txt lineskip -22;txt font 4;txt centre;txt c 30 \"" + diagram_result + "\";txt font 3;txt c a result");
    run_text_line("txt font 4;txt centre;txt c a \"" + diagram_target + "\"");
    run_text_line("txt font 3");
    run_text_line("txt c a target");
    const int safe = position_is_safe();
    if (diagram_result == diagram_target && safe) {
        diagram_pass_count++;
    } else {
        diagram_fail_count++;
        std::fprintf(stderr, "\n%d %d: safe is %d\n%s\n%s\n\n", a, b, safe, diagram_target.c_str(),
                     diagram_result.c_str());
    }
    run_text_line(format_to_string("txt font 4;txt left;txt 10 20 \"%d pass\"", diagram_pass_count));
    run_text_line(format_to_string("txt right;txt -10 20 \"%d fail\"", diagram_fail_count));
    run_text_line("disp t");
}

void run_diagram(int n, char** words) {
    if (!graphics_enabled) {
        report_message("!nuthin' yet");
        return;
    }
    if (diagram_test_file) {
        std::fclose(diagram_test_file);
        diagram_test_file = nullptr;
    }
    const Argument a1 = argument(1, n, words);
    FILE* f = nullptr;
    if (!open_file_on_search_path(a1.text.c_str(), "r", &f)) return;
    diagram_test_file = f;
    diagram_target.clear();
    diagram_result.clear();
    diagram_pass_count = diagram_fail_count = 0;
    read_home_script("init-diagram-test.qxs");
    idleFunc(diagram_idle_step);
}

// ---- icosahedron ----

void write_icos_triangle(const double* a, const double* b, const double* c) {
    std::fprintf(icos_vertex_file, "%f %f %f\n%f %f %f\n%f %f %f\n", a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1],
                 c[2]);
    const int v = icos_vertex_count;
    std::fprintf(icos_face_file, "F %d %d %d %d %d %d\n", v, v, v + 1, v + 1, v + 2, v + 2);
    icos_vertex_count += 3;
}

void run_icos(int n, char** words) {
    const int level = argument(1, n, words).ival;
    if (level < 0 || level > kMaxIcosLevel) {
        report_format("!subdivision level %d is out of range, choose 0 to %d", level, kMaxIcosLevel);
        return;
    }
    if (!open_file_on_search_path("vert.tmp", "w", &icos_vertex_file)) return;
    if (!open_file_on_search_path("face.tmp", "w", &icos_face_file)) {
        std::fclose(icos_vertex_file);
        icos_vertex_file = nullptr;
        return;
    }
    icos_vertex_count = 0;
    subdivide_icosahedron(level, write_icos_triangle);
    std::fclose(icos_vertex_file);
    std::fclose(icos_face_file);
    icos_vertex_file = icos_face_file = nullptr;
}

// ---- raw bead stream ----

// Coordinate index 0, 1 or 2 of bead (counter mod 22) becomes (value - 0.5) 20: a stream of
// values in [0, 1] fills a cube of side 20 about the origin.
void run_raw(int n, char** words) {
    const int coordinate = argument(1, n, words).ival;
    if (coordinate < 0 || coordinate > 2) return;
    if (knot.bead_count < kRawBeads) {
        report_format("!raw needs a knot of at least %d beads (it has %d)", kRawBeads, knot.bead_count);
        return;
    }
    Vec3& p = knot.bead_positions[raw_bead_counter % kRawBeads];
    (&p.x)[coordinate] = (argument(2, n, words).dval - 0.5) * 20;
    if (coordinate == 2) raw_bead_counter++;
    params.dirty = 1;
}

// ---- separated-link recorder ----

// The ball of a component: centred at the mean of its beads, its radius the largest bead distance
// from that centre (what knot_extents gives for the component kept alone).
void component_ball(int c, Vec3* centre, double* radius) {
    const ComponentRecord& r = knot.component_table[c];
    Vec3 sum{0, 0, 0};
    for (int b = r.first_bead; b <= r.last_bead; b++) add_vector(&sum, &sum, &knot.bead_positions[b]);
    mult_vector(centre, &sum, 1.0 / (r.last_bead - r.first_bead + 1));
    *radius = 0;
    for (int b = r.first_bead; b <= r.last_bead; b++) {
        const double d = vector_distance(centre, &knot.bead_positions[b]);
        if (d > *radius) *radius = d;
    }
}

// Records a two-component link whose components lie in disjoint balls. The balls are measured in
// place: cutting the link down to each component and loading it back (through a stored copy that
// secure mode or a switched-off memory could refuse) would risk the link itself.
void run_separated_link_recorder() {
    if (knot.bead_count > 11 || knot.component_count != 2) return;
    Vec3 centre0, centre1;
    double radius0 = 0, radius1 = 0;
    component_ball(0, &centre0, &radius0);
    component_ball(1, &centre1, &radius1);
    if (vector_distance(&centre0, &centre1) >= radius0 + radius1)
        execute_formatted_command("~record %d", record_counter++);
}

// ---- spending counter ----

void spending_step() {
    if (spending_stage == 2) execute_command_line("txt on");
    if (spending_stage == 5) read_home_script("waste-clear.qxs");
    const double step = static_cast<double>(static_cast<long long>(spending_bills) * spending_value);
    spending_total += step;
    const double now = elapsed_seconds();
    if (spending_total > 0 && spending_stage >= 2 && step > 0) {
        double seconds = (1e9 - spending_total) * (now - spending_last_time) / step;
        if (seconds < 0) seconds = 0;  // the billion is passed already
        run_text_line("txt c -60 \"Congratulations!  You've wasted $" + comma_grouped(spending_total) +
                      " of the public's funds!\"");
        run_text_line("txt c -90 \"Spending at this rate, you will successfully waste\"");
        run_text_line("txt c -120 \"ONE BILLION DOLLARS in about " + format_duration(seconds) + "!\"");
    } else {
        run_text_line("txt c -60 \" \"");
        run_text_line("txt c -90 \" \"");
        run_text_line("txt c -120 \" \"");
    }
    spending_stage++;
    spending_last_time = now;
}

void run_waste(int n, char** words) {
    const Argument a1 = argument(1, n, words), a2 = argument(2, n, words);
    const char* w = a1.text.c_str();
    if (match_abbrev(w, "reset")) {
        spending_stage = 0;
        spending_total = 0;
        spending_step();
    } else if (match_abbrev(w, "clear")) {
        spending_total = 0;
    } else if (match_abbrev(w, "nbills")) {
        spending_bills = a2.ival;
    } else if (match_abbrev(w, "value")) {
        spending_value = a2.ival;
    } else {
        spending_step();
    }
}

}  // namespace

// The idle step of the diagram regression (installed while a run reads its file).
static IdleCallback diagram_idle_step_function() { return diagram_idle_step; }

// Every signed decimal number of the text, in order; false for one beyond a million in size.
static bool parse_diagram_code(const char* text, std::vector<int>* code) {
    code->clear();
    const char* p = text;
    while (*p) {
        if (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '-' && std::isdigit(static_cast<unsigned char>(p[1])))) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            if (v > 1000000 || v < -1000000) return false;
            code->push_back(static_cast<int>(v));
            p = end;
        } else {
            p++;
        }
    }
    return true;
}

bool parse_diagram_test_line(const char* line, int* a, int* b, std::vector<int>* code) {
    int consumed = 0;
    if (std::sscanf(line, "%d%d%n", a, b, &consumed) != 2) return false;
    return parse_diagram_code(line + consumed, code) && !code->empty();
}

void run_test_experiment(const char* keyword, int n, char** words) {
    const std::string k = keyword ? keyword : "";
    if (k == "tween") run_tween(n, words);
    else if (k == "cell") run_cell(n, words);
    else if (k == "data") run_data(n, words);
    else if (k == "bezier") run_bezier(n, words);
    else if (k == "fan") run_fan(n, words);
    else if (k == "cone") run_cone(n, words);
    else if (k == "diagram") run_diagram(n, words);
    else if (k == "icos") run_icos(n, words);
    else if (k == "raw") run_raw(n, words);
    else if (k == "9.48") run_separated_link_recorder();
    else if (k == "waste") run_waste(n, words);
    else report_format("!Unknown test `%s'", k.c_str());
}
