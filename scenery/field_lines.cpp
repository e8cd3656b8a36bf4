// Owns the field-line effect: the four field types (magnetic, Lorenz, standard maps), the four
// tracers, the one-frame save of Debug 8888 and the `field` command. Nothing is cached between frames.
#include "scenery/field_lines.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "construct/lorenz.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "render/colour/special_colours.h"
#include "core/module_state.h"

// Turns start points into curves or point sets and sends them through field_emitter. A drawing
// chains two function pointers: tracer_function walks the start points and hands them one by one
// to field_function, which computes and emits the geometry. Both pointers mirror the type and
// tracer numbers in the shared field_lines settings, so the two are changed together through
// set_type and set_tracer. The command edits those settings and the next draw_field_lines reads
// them afresh; its marker pass runs the same tracer again with field_function swapped for the
// moment.
static Vec3 magnetic_field_at(const Vec3& p);

static FieldLineSettings field_lines;

namespace {
void gl_begin_strip() { glBegin(GL_LINE_STRIP); }
void gl_begin_points() { glBegin(GL_POINTS); }
void gl_vertex(double x, double y, double z) { glVertex3d(x, y, z); }
void gl_end() { glEnd(); }

// The position in this table is the type number: kFieldFunctions must keep the same order. The
// fixed width of 16, terminator included, lets both name tables go to pick_name and unknown_name.
constexpr char kTypeNames[4][16] = {"lorenz", "magnetic", "standardmap", "3dstandardmap"};
// Same order as kTracerFunctions; field_command also relies on custom being number 3.
constexpr char kTracerNames[4][16] = {"beads", "grid", "cubic", "custom"};
// Below this a distance counts as zero: the field point lies on the wire or its line.
constexpr double kOnWire = 1e-12;

// Non-null only while draw_field_lines is saving, so a null here means draw without writing.
FILE* save_file = nullptr;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Only the magnetic lines come through here; the other field types call the emitter directly and
// so write nothing to the save file.
void emit(double x, double y, double z) {
    field_emitter.vertex(x, y, z);
    if (save_file) std::fprintf(save_file, "%f %f %f\n", x, y, z);
}

// ---- Field types: one start point to one curve or point set.

// Forward and backward strips along the unnormalised field, step times F per vertex; a strip ends
// early once a coordinate is no longer finite, so nothing non-finite is drawn or saved.
void trace_magnetic_line(const Vec3& s) {
    FieldLineSettings& f = field_lines;
    f.points_drawn += 2 * f.npoints;
    f.lines_drawn += 1;
    // Both passes begin at s itself, so the two strips meet there and look like one line.
    for (int sign = 1; sign >= -1; sign -= 2) {
        Vec3 q = s;
        field_emitter.begin_strip();
        // Up to npoints + 1 vertices per strip. The finite test comes before the field is
        // evaluated and the vertex emitted, so a step that overflowed ends the strip instead of
        // entering it.
        for (int k = 0; k <= f.npoints && finite(q); k++) {
            const Vec3 F = magnetic_field_at(q);
            emit(q.x, q.y, q.z);
            // The step is not normalised, so its length grows with the field: with step 0.02 and F
            // = (0, 0, 1.414) the forward pass moves z by about 0.028, the backward pass by the
            // same amount down.
            q = {q.x + sign * f.step * F.x, q.y + sign * f.step * F.y, q.z + sign * f.step * F.z};
        }
        field_emitter.end();
        // A blank line closes each strip in the file, giving two blocks of coordinates per start
        // point.
        if (save_file) std::fputc('\n', save_file);
    }
}

// Explicit Euler, 20 sub-steps of deltat between vertices, all three updates from the old values.
void trace_lorenz_orbit(const Vec3& s) {
    double sigma, b, r;
    lorenz_parameters(&sigma, &b, &r);
    const double dt = field_lines.deltat;
    double x = s.x, y = s.y, z = s.z;
    field_emitter.begin_strip();
    // With the default deltat of 0.001, neighbouring vertices are 20 * 0.001 = 0.02 time units
    // apart, and 432 intervals cover 8.64 units.
    for (int k = 0; k <= field_lines.npoints; k++) {
        if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) break;
        field_emitter.vertex(x, y, z);
        for (int j = 0; j < 20; j++) {
            const double nx = x + sigma * (y - x) * dt, ny = y + (x * (r - z) - y) * dt, nz = z + (x * y - b * z) * dt;
            x = nx, y = ny, z = nz;
        }
    }
    field_emitter.end();
}

// The Chirikov standard map p' = p + K sin(theta), theta' = theta + p' on the torus [0, 2 pi)^2,
// the square [-10, 10]^2 being one period of both angles.
void standard_map_points(const Vec3& s, double K, bool three_d) {
    const double two_pi = 2 * M_PI;
    const FieldLineSettings& f = field_lines;
    // Maps [-10, 10] onto one turn: with poff 0, x = 0 gives 0.1 * pi * 10 = pi. The offset shifts
    // the phase, and the line that turns p back into x takes it off again.
    double p = floor_mod(0.1 * M_PI * (s.x + 10) + f.poff, two_pi);
    double theta = floor_mod(0.1 * M_PI * (s.y + 10) + f.toff, two_pi);
    double x = s.x, y = s.y;
    for (int k = 0; k <= f.npoints; k++) {
        if (!(std::isfinite(x) && std::isfinite(y))) break;
        // The first point is the start point as given, even outside the square; later ones are
        // wrapped into it.
        field_emitter.vertex(x, y, three_d ? s.z : 0.0);
        // The unreduced sum serves both updates. Reducing it first would change theta only by a
        // whole turn, which floor_mod removes.
        const double sum = p + K * std::sin(theta);
        p = floor_mod(sum, two_pi);
        theta = floor_mod(theta + sum, two_pi);
        // Inverse of the mapping above the loop: with poff 0, p = pi gives pi * 10 / pi - 10 = 0.
        x = floor_mod(p + two_pi - f.poff, two_pi) * 10 / M_PI - 10;
        y = floor_mod(theta + two_pi - f.toff, two_pi) * 10 / M_PI - 10;
    }
}
void trace_standard_map(const Vec3& s) {
    field_emitter.begin_points();
    standard_map_points(s, field_lines.K, false);
    field_emitter.end();
}
void trace_3d_standard_map(const Vec3& s) {
    field_emitter.begin_points();
    // K comes from the height of the start point here, not from the setting: z = -10 gives 0.6, z
    // = 0 gives 1.3 and z = 10 gives 2.0. Each point set stays in its own z plane.
    standard_map_points(s, 1.3 + 0.07 * s.z, true);
    field_emitter.end();
}

// Stands in for a field function during the marker pass. It opens no primitive of its own, because
// the caller has one open around the whole tracer run.
void emit_start_point(const Vec3& s) { field_emitter.vertex(s.x, s.y, s.z); }

typedef void (*FieldFunction)(const Vec3&);
constexpr FieldFunction kFieldFunctions[4] = {trace_lorenz_orbit, trace_magnetic_line, trace_standard_map,
                                              trace_3d_standard_map};
FieldFunction field_function = trace_lorenz_orbit;

// ---- Tracers: start points, in order, each handed to the field function.

void trace_beads() {
    for (int k = 0; k < knot.bead_count; k++) field_function(knot.bead_positions[k]);
}
// A square grid in the plane z = 0 with both edges included: the defaults gsize 10 and ncells 8
// give a spacing of 2.5 and 9 * 9 = 81 start points.
void trace_grid() {
    const FieldLineSettings& f = field_lines;
    if (f.ncells < 0) return;
    const double h = 2 * f.gsize / f.ncells;
    for (int i = 0; i <= f.ncells; i++)
        for (int j = 0; j <= f.ncells; j++) field_function({-f.gsize + i * h, -f.gsize + j * h, 0.0});
}
// The same spacing in three dimensions, so the work grows with the cube of ncells + 1: the default
// 8 already means 729 start points.
void trace_cubic() {
    const FieldLineSettings& f = field_lines;
    if (f.ncells < 0) return;
    const double h = 2 * f.gsize / f.ncells;
    for (int i = 0; i <= f.ncells; i++)
        for (int j = 0; j <= f.ncells; j++)
            for (int k = 0; k <= f.ncells; k++) field_function({-f.gsize + i * h, -f.gsize + j * h, -f.gsize + k * h});
}
void trace_custom() {
    for (const Vec3& p : field_lines.custom) field_function(p);
}
typedef void (*TracerFunction)();
constexpr TracerFunction kTracerFunctions[4] = {trace_beads, trace_grid, trace_cubic, trace_custom};
TracerFunction tracer_function = trace_beads;

// Keeps the number and the function pointer in step. t indexes the table unchecked, so it must be
// 0 to 3; set_tracer has the same rule.
void set_type(int t) {
    field_lines.type = t;
    field_function = kFieldFunctions[t];
}
void set_tracer(int t) {
    field_lines.tracer = t;
    tracer_function = kTracerFunctions[t];
}
}  // namespace

FieldEmitter field_emitter = {gl_begin_strip, gl_begin_points, gl_vertex, gl_end};
void use_screen_field_emitter() { field_emitter = {gl_begin_strip, gl_begin_points, gl_vertex, gl_end}; }

// B(P) of the straight wire A to B (unit current, no constant): with u the unit direction, r = A - P,
// t = r.u and h the distance of P from the line, |B| = ((L + t)/|B - P| - t/|A - P|)/h along r x u.
// The law has no value on the wire's line (h = 0) or at its ends; those terms are skipped.
Vec3 segment_field(const Vec3& a, const Vec3& b, const Vec3& p) {
    const double ux0 = b.x - a.x, uy0 = b.y - a.y, uz0 = b.z - a.z;
    const double L = std::sqrt(ux0 * ux0 + uy0 * uy0 + uz0 * uz0);
    // A segment without length has no direction to divide by. The negated comparison also catches
    // a NaN length.
    if (!(L > kOnWire)) return {0, 0, 0};
    const double ux = ux0 / L, uy = uy0 / L, uz = uz0 / L;
    const double rx = a.x - p.x, ry = a.y - p.y, rz = a.z - p.z;
    const double t = rx * ux + ry * uy + rz * uz;
    // What remains of r after removing its part along the wire: the perpendicular from P to the
    // line, whose length is h.
    const double hx = rx - t * ux, hy = ry - t * uy, hz = rz - t * uz;
    const double h = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double ra = std::sqrt(rx * rx + ry * ry + rz * rz);
    const double bx = b.x - p.x, by = b.y - p.y, bz = b.z - p.z;
    const double rb = std::sqrt(bx * bx + by * by + bz * bz);
    if (h < kOnWire || ra < kOnWire || rb < kOnWire) return {0, 0, 0};
    double cx = ry * uz - rz * uy, cy = rz * ux - rx * uz, cz = rx * uy - ry * ux;
    const double cl = std::sqrt(cx * cx + cy * cy + cz * cz);
    // Guards the division by cl; written this way it also turns a NaN into a zero field.
    if (!(cl > 0)) return {0, 0, 0};
    const double magnitude = ((L + t) / rb - t / ra) / h;
    return {cx / cl * magnitude, cy / cl * magnitude, cz / cl * magnitude};
}

// The finite straight-wire law summed over every segment of the knot (no physical constant).
static Vec3 magnetic_field_at(const Vec3& p) {
    Vec3 sum{0, 0, 0};
    for_each_segment([&](int bead, int) {
        const Vec3 f = segment_field(knot.bead_positions[bead], knot.bead_positions[knot.next_bead[bead]], p);
        sum.x += f.x, sum.y += f.y, sum.z += f.z;
    });
    return sum;
}

void draw_field_lines() {
    FieldLineSettings& f = field_lines;
    // The counters describe one drawing, so they restart here; a bare `field` command prints them.
    f.points_drawn = f.lines_drawn = 0;
    glDisable(GL_LIGHTING);
    gl_packed_colour(special_colours.colF);
    const bool saving = params.Debug == 8888;
    if (saving) {
        std::printf("opening file for saving!\n");
        save_file = open_output_path("f");  // the working folder; a failed open saves nothing
    }
    tracer_function();
    if (saving) {
        std::printf("closing file!\n");
        if (save_file) std::fclose(save_file);
        // Cleared so that emit in later frames does not write to a closed file.
        save_file = nullptr;
        // Clearing Debug limits the save to one frame; otherwise each redraw would open the file
        // again.
        set_parameter("Debug", 0, 0.0);
    }
    if (f.start > 0.5) {
        glColor3d(1, 0, 0);
        // The point size has to be set before begin_points, since GL does not accept glPointSize
        // between glBegin and glEnd.
        glPointSize(float(f.start));
        const FieldFunction saved = field_function;
        // The tracer calls whatever field_function holds, so this swap yields exactly the start
        // points of the lines just drawn. The saved pointer must go back afterwards, or the next
        // drawing would trace no field.
        field_function = emit_start_point;
        field_emitter.begin_points();
        tracer_function();
        field_emitter.end();
        field_function = saved;
        glPointSize(1);
    }
    // Switched on whatever the state was on entry, so a caller that had lighting off finds it on.
    glEnable(GL_LIGHTING);
}

// Replacing the whole struct also empties the custom locations. The setters then bring the
// function pointers back in line with type 0 and tracer 0.
void reset_field_lines() {
    FieldLineSettings& f = field_lines;
    const double K = f.K;
    f = FieldLineSettings{};
    f.K = K;
    set_type(0);
    set_tracer(0);
}

namespace {
void install_custom_locations() {
    if (knot.bead_count <= 0) {
        report_message("!nothing to install");
        return;
    }
    // Takes a copy of the beads, so later changes to the knot do not move the custom locations.
    field_lines.custom.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    print_text("current link installed as custom locations\n");
}

// Returns the table index, or -1 when nothing matches. The first match wins, so a word that fits
// several names picks the earliest.
int pick_name(const char* word, const char (*names)[16]) {
    for (int k = 0; k < 4; k++)
        if (match_abbrev(word, names[k])) return k;
    return -1;
}
void unknown_name(const char* word, const char (*names)[16]) {
    std::string text = "!Unknown option `" + std::string(word) + "', choose from: ";
    for (int k = 0; k < 4; k++) text += std::string(names[k]) + " ";
    report_message(text.c_str());
}

// Handles several options in one call, from left to right, and returns 1 on every path. An option
// without a following word just prints its current value.
int field_command(char argv[][kWordSize], int* ints, double* d, unsigned char*, int argc) {
    FieldLineSettings& f = field_lines;
    if (argc < 1) {
        print_format("Current field type is `%s', traced using the `%s' method.\n", kTypeNames[f.type],
                     kTracerNames[f.tracer]);
        print_format("%d points drawn in %d field lines\n", f.points_drawn, f.lines_drawn);
        return 1;
    }
    // The index of a keyword is its case number below and, for 4 to 10, its place in targets and
    // formats. A new keyword therefore touches the loop bound, the special index 6 of K and those
    // arrays.
    static const char* const keywords[] = {"type", "tracer", "npoints", "ncells", "step", "deltat", "K",
                                           "poff", "toff", "gsize", "start", "install", "save"};
    // Records that a number was stored, so that even an exit on a later bad word redisplays what
    // was already changed.
    bool value_set = false;
    for (int w = 1; w <= argc; w++) {
        const char* word = argv[w];
        int key = -1;
        for (int k = 0; k < 13 && key < 0; k++)
            if (k == 6 ? !std::strcmp(word, "K") : match_abbrev(word, keywords[k])) key = k;
        const bool has = w < argc;  // a following word
        const char* next = has ? argv[w + 1] : "";
        // The number arrays run one behind argv: in `field step 0.05` the keyword is argv[1], its
        // value argv[2], and the parsed number d[1].
        const int ni = has ? ints[w] : 0;
        const double nd = has ? d[w] : 0.0;
        switch (key) {
            case 0:
            case 1: {
                const char (*names)[16] = key == 0 ? kTypeNames : kTracerNames;
                if (has) {
                    // Consumes the value word, so the loop does not take it for the next keyword.
                    w++;
                    const int k = pick_name(next, names);
                    if (k < 0) {
                        unknown_name(next, names);
                        // Leaves the switch only: the setting stays as it was and the remaining
                        // words are still processed.
                        break;
                    }
                    if (key == 0) set_type(k);
                    else set_tracer(k);
                }
                if (key == 0) print_formatted_string("field type set to `%s'\n", kTypeNames[f.type]);
                else {
                    print_formatted_string("tracer method set to `%s'\n", kTracerNames[f.tracer]);
                    if (has && f.tracer == 3 && f.custom.empty()) print_text("no custom locations installed\n");
                }
                break;
            }
            case 2:
            case 3: {
                int& target = key == 2 ? f.npoints : f.ncells;
                if (has) {
                    w++;
                    // Values below 1 are refused before storing, which keeps ncells usable as the
                    // divisor in the grid spacing.
                    if (ni < 1) {
                        report_format(key == 2 ? "!absurd value of %d for npoints (should be positive)"
                                               : "!absurd value of %d for ncells (should be positive)",
                                      ni);
                        if (value_set) request_view_redisplay();
                        return 1;
                    }
                    target = ni;
                    value_set = true;
                }
                print_format(key == 2 ? "npoints set to %d\n" : "ncells set to %d\n", target);
                break;
            }
            case 4: case 5: case 6: case 7: case 8: case 9: case 10: {
                double* targets[] = {&f.step, &f.deltat, &f.K, &f.poff, &f.toff, &f.gsize, &f.start};
                static const char* const formats[] = {"step set to %f\n", "deltat to %f\n", "K to %f\n",
                                                      "poff to %f\n", "toff to %f\n", "gsize set to %f\n",
                                                      "start set to %f\n"};
                // For example gsize is keyword 9 and so takes entry 5 of both arrays.
                double& target = *targets[key - 4];
                if (has) {
                    w++;
                    target = nd;
                    value_set = true;
                }
                // Keys 6 to 8 are K, poff and toff; they are stored silently unless verbose is on.
                const bool quiet_unless_verbose = key >= 6 && key <= 8;
                if (!quiet_unless_verbose || params.verbose) print_format(formats[key - 4], target);
                break;
            }
            case 11: install_custom_locations(); break;
            case 12: break;
            default:
                report_formatted_string(
                    "!unknown option `%s', choose from: type tracer npoints ncells step gsize start install", word);
                if (value_set) request_view_redisplay();
                return 1;
        }
    }
    if (value_set) request_view_redisplay();
    return 1;
}
}  // namespace

void register_field_commands() { register_command("field", field_command); }

namespace {
// The registration happens as a side effect of initialising this constant; it hands
// reset_field_lines over to be run at its reset step.
const bool field_lines_registered =
    register_module_state("field lines", nullptr, nullptr, RESET_STEP_16, reset_field_lines);
}  // namespace
