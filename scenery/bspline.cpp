// B-spline curves: the OBJ curve reader (which parses its own numbers: a curve file never runs
// commands), create_bspline's checks, Cox-de Boor evaluation, length, drawing and sampling.
#include "scenery/bspline.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "core/view_requests.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"

// Holds a list of B-spline curves and turns them into pictures on screen or into bead components
// of the knot. A curve file is parsed line by line into a shared loader; each "end" line checks
// what has gathered there and copies it into a new list entry, after which the loader is reused
// for the next curve. Drawing, measuring and sampling all evaluate points by the same recursive
// basis, which is zero at the end of the last knot span, so they stop short of tMax. The spline
// command drives all of this except the drawing, and can also print the loader's contents.
static std::list<BSpline> bsplines;
// Shared by loading, drawing and sampling: the size limit, the centring switch, the two colours
// and the number for unnamed curves.
static BSplineSettings bspline_settings;

// N(i, 0) is 1 on the half-open span [x_i, x_i+1); a term whose denominator is 0 counts as 0.
static double bspline_basis(int i, int k, const double* x, double t) {
    // Ends the recursion. With repeated knots x_i = x_i+1 the span is empty and the result is 0
    // for every t.
    if (k == 0) return (x[i] <= t && t < x[i + 1]) ? 1.0 : 0.0;
    // Blends two functions of the next lower degree: a is weighted by a ramp rising from x_i, b by
    // one falling to x_i+k+1. With knots 0, 1, 2, degree 1 and t = 0.5, a is 0.5 * 1 / 1 and b is
    // 0, giving 0.5.
    double a = 0, b = 0;
    // The highest knot read is x[i + k + 1]. From bspline_point that is at most x[K + n + 1] =
    // x[q], the last one, which is why create_bspline insists on K = q - n - 1.
    const double d1 = x[i + k] - x[i], d2 = x[i + k + 1] - x[i + 1];
    if (d1 != 0) a = (t - x[i]) * bspline_basis(i, k - 1, x, t) / d1;
    if (d2 != 0) b = (x[i + k + 1] - t) * bspline_basis(i + 1, k - 1, x, t) / d2;
    return a + b;
}

// The weighted sum of the control points. For t from x_n up to but not including x_K+1 the weights
// add up to 1; at the last knot they are all 0 and the result would be the origin, not the curve's
// end.
static Vec3 bspline_point(const BSpline& s, double t) {
    Vec3 p{0, 0, 0};
    for (int i = 0; i <= s.K; i++) {
        const double w = bspline_basis(i, s.n, s.x.data(), t);
        // At most n + 1 weights are nonzero at a given t, so most points of a long curve are
        // passed over here.
        if (w == 0) continue;
        p.x += w * s.points[size_t(i)].x;
        p.y += w * s.points[size_t(i)].y;
        p.z += w * s.points[size_t(i)].z;
    }
    return p;
}

static const BSpline* create_bspline(const char* name, int n, const Vec3* points, int K, const double* x, int q,
                              double tMin, double tMax) {
    // Checked first, since the tests below index the knots by K, n and q together. A cubic (n = 3)
    // with 7 control points has K = 6, so q must be 10, meaning 11 knots.
    if (K != q - n - 1) {
        report_format("!bad data: K (%d) != q (%d) - n (%d) - 1", K, q, n);
        return nullptr;
    }
    // Written as a negated comparison, here and below, so that a NaN fails the test too.
    if (!(tMin < tMax)) {
        report_format("!tMin (%f) not less than tMax (%f)", tMin, tMax);
        return nullptr;
    }
    for (int i = 0; i < q; i++)
        if (!(x[i] <= x[i + 1])) {
            report_format("!x [%d] (%f) > x [%d] (%f)", i, x[i], i + 1, x[i + 1]);
            return nullptr;
        }
    // Lets the first knot value occur at most n + 1 times, counted from x[0]; the next test does
    // the same for the last value.
    if (!(x[0] < x[n + 1])) {
        report_format("!x [0] (%f) >= x [%d] (%f)", x[0], n + 1, x[n + 1]);
        return nullptr;
    }
    if (!(x[K] < x[q])) {
        report_format("!x [%d] (%f) >= x [%d] (%f)", K, x[K], q, x[q]);
        return nullptr;
    }
    // Inner knots may repeat at most n times, or the curve could break apart there. The cubic
    // knots 0 0 0 0 1 1 1 1 pass: K is 3, and x[1] < x[4] and x[2] < x[5].
    for (int i = 1; i <= K - 1; i++)
        if (!(x[i] < x[i + n])) {
            report_format("!x [%d] (%f) >= x [%d] (%f)", i, x[i], i + n, x[i + n]);
            return nullptr;
        }
    // Together with the next test this keeps t within [x_n, x_K+1], outside which the weights no
    // longer add up to 1.
    if (!(x[n] <= tMin)) {
        report_format("!x [%d] (%f) > tMin (%f)", n, x[n], tMin);
        return nullptr;
    }
    if (!(tMax <= x[K + 1])) {
        report_format("!tMax (%f) > x [%d] (%f)", tMax, K + 1, x[K + 1]);
        return nullptr;
    }
    BSpline s;
    if (name) {
        s.name = name;
    } else {
        s.name = "spline " + std::to_string(bspline_settings.name_counter++);
    }
    s.n = n;
    s.K = K;
    s.q = q;
    s.tMin = tMin;
    s.tMax = tMax;
    // Points and knots are copied, K + 1 and q + 1 of them, so the caller's buffers may be
    // overwritten afterwards.
    s.points.assign(points, points + K + 1);
    s.x.assign(x, x + q + 1);
    // The mean of the control points, not of points on the curve; centring moves it to the origin.
    for (const Vec3& p : s.points) add_vector(&s.centroid, &s.centroid, &p);
    mult_vector(&s.centroid, &s.centroid, 1.0 / (K + 1));
    // Clamped means that the first n + 1 knots are equal and so are the last n + 1. Such a curve
    // counts as open and any other as closed: the knots alone decide, the control points are not
    // compared.
    bool clamped = true;
    for (int i = 1; i <= n; i++) clamped = clamped && x[i] == x[0] && x[q - i] == x[q];
    s.closed = !clamped;
    // A star marks neighbouring knots that differ near either end, so a clamped curve prints none.
    if (params.verbose >= 2)
        for (int i = 0; i < n; i++)
            print_format("%c %d %d ... %d %d %c\n", x[i] != x[i + 1] ? '*' : ' ', i, i + 1, q - i - 1, q - i,
                         x[q - i - 1] != x[q - i] ? '*' : ' ');
    print_text(s.closed ? "closed" : "open");
    print_format(" degree %d bspline `%s' with %d control points added\n", n, s.name.c_str(), K + 1);
    bsplines.push_back(s);
    // A list keeps its elements in place as it grows, so the pointer stays good until this curve
    // is removed.
    return &bsplines.back();
}

namespace {
// Measuring and equal-length sampling both take their step count from here; the bead spacing
// relies on the two walking the same samples.
int length_steps(const BSpline& s) { return s.closed ? 10000 : 9999; }
}  // namespace

// Adds up the straight segments between closely spaced samples, which comes out slightly below the
// true length of the part walked. The last sample is k = S - 1, so t = tMax is not evaluated. This
// costs about ten thousand evaluations per call.
static double bspline_length(const BSpline& s) {
    const int S = length_steps(s);
    double total = 0;
    Vec3 last = bspline_point(s, s.tMin);
    for (int k = 1; k < S; k++) {
        const Vec3 p = bspline_point(s, s.tMin + k * (s.tMax - s.tMin) / S);
        total += vector_distance(&p, &last);
        last = p;
    }
    return total;
}

void draw_splines() {
    for (const BSpline& s : bsplines) {
        // Saved and restored for each curve, so the shift of one is not added to the next.
        glPushMatrix();
        if (bspline_settings.centring) glTranslated(-s.centroid.x, -s.centroid.y, -s.centroid.z);
        const ColourRGB& cp = bspline_settings.control_colour;
        glColor3d(cp.r, cp.g, cp.b);
        glBegin(GL_LINE_STRIP);
        for (const Vec3& p : s.points) glVertex3d(p.x, p.y, p.z);
        glEnd();
        const ColourRGB& cc = bspline_settings.curve_colour;
        glColor3d(cc.r, cc.g, cc.b);
        glBegin(GL_LINE_STRIP);
        const double d = (s.tMax - s.tMin) / 400;
        // t is worked out afresh from k, so rounding does not build up, and the strip ends before
        // tMax, where a clamped curve would jump to the origin.
        for (int k = 0;; k++) {
            const double t = s.tMin + k * d;
            if (!(t < s.tMax)) break;
            const Vec3 p = bspline_point(s, t);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
        glPopMatrix();
    }
}

// ---- The loader: its buffers persist between loads (the vertices of the last file stay).
namespace {
// Working state of the file being read. allocated_for records which size limit the buffers were
// made for; -1 marks them as not yet made.
struct Loader {
    int allocated_for = -1;
    std::vector<Vec3> vertices;   // slot 0 unused: OBJ vertex numbers start at 1
    std::vector<int> indices;
    std::vector<double> knots;
    // vertex_count is the next free slot, one more than the number of vertices. curve_counter
    // starts at -2 because the first two numbers of a "curv" statement are tMin and tMax; from 0
    // on it counts control point indices.
    int line = 0, vertex_count = 1, knot_count = 0, index_count = 0, curve_counter = -2, degree = 0;
    double tMin = 0, tMax = 0;
    bool vertex_seen = false, type_seen = false, degree_seen = false, parameters_seen = false, curve_seen = false;
};
Loader loader;

void reset_loader() {
    // The spare slots leave room for the limit tests, which let index max_size itself be written.
    const int size = bspline_settings.max_size + 5;
    // Buffers are remade when the limit has changed; otherwise old contents stay, but the counts
    // reset below put them out of reach of a new curve.
    if (loader.allocated_for != bspline_settings.max_size) {
        loader.vertices.assign(size_t(size), Vec3{0, 0, 0});
        loader.indices.assign(size_t(size), 0);
        loader.knots.assign(size_t(size), 0.0);
        loader.allocated_for = bspline_settings.max_size;
    }
    loader.line = 0;
    loader.vertex_count = 1;
    loader.knot_count = loader.index_count = 0;
    loader.curve_counter = -2;
    loader.degree = 0;
    loader.vertex_seen = loader.type_seen = loader.degree_seen = loader.parameters_seen = loader.curve_seen = false;
}

// Expects buffers made for the current limit. A value beyond it is reported and dropped, and the
// caller gets no sign of it.
void add_knot_value(double v) {
    if (loader.knot_count > bspline_settings.max_size) {
        report_format("!maximum number of bspline knots (%d) exceeded", bspline_settings.max_size);
        return;
    }
    loader.knots[size_t(loader.knot_count++)] = v;
}

void add_curve_value(double v) {
    if (loader.curve_counter > bspline_settings.max_size) {
        report_format("!maximum number of control points (%d) exceeded", bspline_settings.max_size);
        return;
    }
    // The position is kept before the counter moves on; a rejected value leaves the counter where
    // it was.
    const int k = loader.curve_counter;
    // A control-point index is an int: -1e308 is none, and converting it would be undefined.
    if (k >= 0 && !(v >= INT_MIN && v <= INT_MAX)) {
        report_formatted_double("!control point index %g is out of range", v);
        return;
    }
    loader.curve_counter++;
    // For "curv 0 1 5 6 7", tMin becomes 0, tMax 1 and the indices 5, 6, 7. A fractional index is
    // cut towards zero, so 2.7 becomes 2.
    if (k == -2) loader.tMin = v;
    else if (k == -1) loader.tMax = v;
    else loader.indices[size_t(loader.index_count++)] = int(v);
}

// The numbers of a "parm u" or "curv" line (words beginning with a backslash skipped); false when
// a word is not a finite number.
bool add_line_values(const char* text, bool curve) {
    // strtok writes into the text it splits, so it gets a copy: the caller still searches the
    // original line for a backslash afterwards.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    for (char* w = std::strtok(buffer, " \t\r\n"); w; w = std::strtok(nullptr, " \t\r\n")) {
        if (w[0] == '\\') continue;
        char* end = nullptr;
        const double v = std::strtod(w, &end);
        // Refuses words with trailing characters such as "1.5x", as well as nan, inf and numbers
        // too large for a double. Values earlier on the line have already been stored by then.
        if (end == w || *end || !std::isfinite(v)) return false;
        if (curve) add_curve_value(v);
        else add_knot_value(v);
    }
    return true;
}

// A trailing space in the prefix matters: "v " does not match the "vt" and "vn" lines of an
// ordinary OBJ file.
bool starts(const char* line, const char* prefix) { return !std::strncmp(line, prefix, std::strlen(prefix)); }

// Reads one line of at most 200 characters into line; 0 at the end, -1 for a longer line.
int read_line(FILE* f, char* line, int size) {
    // With the size of 202 its callers pass, up to 201 characters are taken: 200 of text and the
    // newline.
    if (!std::fgets(line, size, f)) return 0;
    loader.line++;
    const size_t len = std::strlen(line);
    // No newline means the line was cut, unless the file simply ends without one.
    if (len > 0 && line[len - 1] != '\n' && !std::feof(f)) return -1;
    return 1;
}

// The end of one curve: its checks, then create_bspline. False ends the load.
bool finish_curve(const std::string& base, const std::string& file_name) {
    // Runs at each "end" line. All five parts must have appeared since the previous curve, except
    // the vertices, which carry over.
    Loader& L = loader;
    if (!(L.vertex_seen && L.type_seen && L.degree_seen && L.parameters_seen && L.curve_seen)) {
        report_format("something missing from file `%s'", file_name.c_str());
        return false;
    }
    // K and q are the last indices, not the counts, of control points and knots.
    const int n = L.degree, K = L.index_count - 1, q = L.knot_count - 1;
    if (K != q - n - 1) {
        report_message("!K != q - n - 1");
        return false;
    }
    if (L.index_count < 4) {
        report_format("!too few control points (%d)", L.index_count);
        return false;
    }
    std::vector<Vec3> points;
    for (int k = 0; k < L.index_count; k++) {
        const int v = L.indices[size_t(k)];
        // OBJ numbers start at 1 and vertex_count is one past the last, so zero, negative numbers
        // and vertices not yet read are all refused.
        if (v < 1 || v >= L.vertex_count) {
            report_format("vertex index (%d) out of range", v);
            return false;
        }
        points.push_back(L.vertices[size_t(v)]);
    }
    if (!create_bspline(base.c_str(), n, points.data(), K, L.knots.data(), q, L.tMin, L.tMax)) return false;
    print_format("bspline read from `%s' (n = %d, K = %d, q = %d)\n", file_name.c_str(), n, K, q);
    request_view_redisplay();
    L.vertex_seen = true;  // the vertices are kept for the next curve
    // Each curve must state its type, degree, parameters and indices again; a leftover degree does
    // not count once its flag is down.
    L.type_seen = L.degree_seen = L.parameters_seen = L.curve_seen = false;
    L.knot_count = L.index_count = 0;
    L.curve_counter = -2;
    return true;
}
}  // namespace

// Reads an OBJ curve file; the number of curves added, or -1 when the load ended on an error.
static int load_bspline_obj(const char* file, const char* name) {
    // Done before the file is opened, so a file that cannot be found still clears the loader's
    // counts.
    reset_loader();
    std::string path = file;
    if (!ends_with_nocase(path, ".obj")) path += ".obj";
    std::string base = name ? name : file;
    // Loading "ring.OBJ" without a name gives the base "ring". A name given by the user is used
    // unchanged, even when it ends in .obj.
    if (!name && ends_with_nocase(base, ".obj")) base.resize(base.size() - 4);
    FILE* f = nullptr;
    if (!open_file_on_search_path(path.c_str(), "r", &f) || !f) return -1;
    // Remembered so that the curves this load appends can be told from the older ones.
    const size_t before = bsplines.size();
    int added = 0;
    bool ok = true;
    char line[256];
    while (ok) {
        int got = read_line(f, line, 202);
        if (got == 0) break;
        if (got < 0) {
            report_format("!line %d of `%s' is longer than 200 characters", loader.line, path.c_str());
            ok = false;
            break;
        }
        if (starts(line, "v ")) {
            Vec3 p;
            // Slot 0 is unused, so this test admits exactly max_size vertices.
            if (loader.vertex_count > bspline_settings.max_size) {
                report_format("!maximum number of vertices (%d) exceeded", bspline_settings.max_size);
                ok = false;
            } else if (std::sscanf(line + 2, "%lf %lf %lf", &p.x, &p.y, &p.z) != 3 || !std::isfinite(p.x) ||
                       !std::isfinite(p.y) || !std::isfinite(p.z)) {
                report_format("bad vertex data on line %d", loader.line);
                ok = false;
            } else {
                loader.vertices[size_t(loader.vertex_count++)] = p;
                loader.vertex_seen = true;
            }
        } else if (starts(line, "cstype ")) {
            const char* rest = line + 7;
            while (*rest == ' ') rest++;
            // The type must come first after the keyword, so the rational form "cstype rat
            // bspline" is turned down.
            if (!starts(rest, "bspline")) {
                report_message("unknown curve type, must be bspline");
                ok = false;
            } else {
                loader.type_seen = true;
            }
        } else if (starts(line, "deg ")) {
            int n = 0;
            if (std::sscanf(line + 4, "%d", &n) != 1) {
                report_format("bad data on line %d", loader.line);
                ok = false;
            } else if (n < 1 || n > 5) {
                report_format("can't handle degree %d curves", n);
                ok = false;
            } else {
                loader.degree = n;
                loader.degree_seen = true;
            }
        } else if (starts(line, "parm u") || starts(line, "curv ")) {
            // Both statements are lists of numbers that may run over several lines, so they share
            // a loop; the offset skips "curv " or "parm u".
            const bool curve = line[0] == 'c';
            const char* rest = line + (curve ? 5 : 6);
            if (curve) loader.curve_seen = true;
            else loader.parameters_seen = true;
            // A backslash continues the statement on the next line.
            while (ok) {
                if (!add_line_values(rest, curve)) {
                    report_format("bad data on line %d", loader.line);
                    ok = false;
                    break;
                }
                if (!std::strchr(rest, '\\')) break;
                got = read_line(f, line, 202);
                if (got <= 0) {
                    if (got < 0) report_format("!line %d of `%s' is longer than 200 characters", loader.line, path.c_str());
                    // A file that ends right after a backslash is no error here: the outer loop's
                    // next read meets the end and stops. An overlong line ends the load.
                    ok = got == 0;
                    break;
                }
                // A continuation line has no keyword, so it is read from its first character.
                rest = line;
            }
        } else if (starts(line, "end")) {
            if (finish_curve(base, path)) added++;
            else ok = false;
        }
    }
    std::fclose(f);
    // Several curves from one file would share a name, so they become base-1, base-2 and so on.
    // This also happens after an error, since curves finished before it stay in the list.
    if (bsplines.size() - before > 1) {
        auto it = bsplines.begin();
        std::advance(it, long(before));
        for (int k = 1; it != bsplines.end(); ++it, ++k) it->name = base + "-" + std::to_string(k);
    }
    return ok ? added : -1;
}

static void evaluate_splines(int n, bool equal_length) {
    // Tested before the delete below, so a bad count leaves the present knot alone.
    if (n < 4) {
        report_message("!too few beads");
        return;
    }
    // The sampled curves replace the whole knot. If room runs out later, the components already
    // made stay and the old knot is gone.
    execute_command_line("delete all");
    for (const BSpline& s : bsplines) {
        if (!reserve_for_construction(n + 22, 1, 0)) {
            report_message("not enough room to create component");
            return;
        }
        const int m = s.closed ? n : n - 1;
        // Taken anew for each curve: the beads are written directly behind the existing ones, in
        // room reserved just above, and become a component in append_component.
        Vec3* out = knot.bead_positions + knot.bead_count;
        int placed = 0;
        if (!equal_length) {
            // Equal steps in t, which are not equal distances. A closed curve with n = 4 over [0,
            // 1] is sampled at 0, 0.25, 0.5 and 0.75; its end is left out because it would repeat
            // the first bead.
            for (int k = 0; k < m; k++) out[placed++] = bspline_point(s, s.tMin + k * (s.tMax - s.tMin) / m);
        } else {
            // Walks the curve in fine steps and places a bead once the straight distance from the
            // last one exceeds L / m. As L sums the same samples, there is room for fewer than m
            // such gaps.
            const double L = bspline_length(s);
            const int S = length_steps(s);
            out[placed++] = bspline_point(s, s.tMin);
            // t stays below tMax: the half-open basis is 0 at the end of a clamped curve.
            for (int k = 1; k < S && placed <= m; k++) {
                const Vec3 p = bspline_point(s, s.tMin + k * (s.tMax - s.tMin) / S);
                if (vector_distance(&p, &out[placed - 1]) > L / m) out[placed++] = p;
            }
        }
        // Subtracts the same centroid that draw_splines shifts by, so the beads lie on the drawn
        // curve.
        if (bspline_settings.centring)
            for (int k = 0; k < placed; k++) subtract_vectors(&out[k], &out[k], &s.centroid);
        append_component(placed, s.closed ? 1 : 0);
    }
}

namespace {

void print_summary(const BSpline& s) {
    print_format("%s: deg %d, tMin %f, tMax %f, #cps %d, #knots %d, ", s.name.c_str(), s.n, s.tMin, s.tMax, s.K + 1,
                 s.q + 1);
    print_text(s.closed ? "closed\n" : "open\n");
}

void print_full(const BSpline& s) {
    print_summary(s);
    for (int i = 0; i <= s.K; i++)
        print_format("v [%d] = %f, %f, %f\n", i, s.points[size_t(i)].x, s.points[size_t(i)].y, s.points[size_t(i)].z);
    for (int i = 0; i <= s.q; i++) print_format("p [%d] = %f\n", i, s.x[size_t(i)]);
    print_format("length = %f\n", bspline_length(s));
}

BSpline* find_spline(const char* name) {
    // With equal names the first loaded wins. The pointer is good until that curve leaves the
    // list.
    for (BSpline& s : bsplines)
        if (s.name == name) return &s;
    return nullptr;
}

void set_colour(ColourRGB* c, char argv[][kWordSize], int argc, const char* usage) {
    if (argc != 2) {
        print_text(usage);
        return;
    }
    double r, g, b;
    // A colour that cannot be resolved returns here, leaving the present one in place.
    if (!colour_spec_to_rgb(argv[2], nullptr, nullptr, nullptr, &r, &g, &b)) return;
    *c = ColourRGB{r, g, b};
    request_view_redisplay();
}

int spline_command(char argv[][kWordSize], int* ints, double* d, unsigned char* types, int argc) {
    const char* key = argument_word(argv, 1, argc);
    // The value arrays start with the first argument: word k's value is at k - 1.
    auto D = [d](int k) { return d[k - 1]; };
    auto I = [ints](int k) { return ints[k - 1]; };
    auto T = [types](int k) { return types[k - 1]; };
    // True when the second word is a number; "spline eval" without one falls back to 200 beads.
    const bool value = argc >= 2 && (T(2) == ARG_INT || T(2) == ARG_REAL);
    auto is = [key](const char* word) { return !std::strcmp(key, word); };
    if (is("init")) {
        bsplines.clear();
        bspline_settings.name_counter = 1;
    } else if (is("delete")) {
        if (argc < 2) {
            report_message("!specify name of spline to delete");
        } else if (BSpline* s = find_spline(argv[2])) {
            // Copied because the message follows the removal, which destroys the curve and its
            // name.
            const std::string name = s->name;
            // Compares addresses, not names, so a second curve of the same name survives.
            bsplines.remove_if([s](const BSpline& b) { return &b == s; });
            print_format("spline `%s' deleted\n", name.c_str());
            request_view_redisplay();
        } else {
            report_format("!no spline with name `%s' found", argv[2]);
        }
    } else if (is("info")) {
        if (argc < 2) {
            report_message("!specify name of spline or -all for complete info");
        } else if (!std::strcmp(argv[2], "-all")) {
            for (const BSpline& s : bsplines) print_full(s);
        } else if (const BSpline* s = find_spline(argv[2])) {
            print_full(*s);
        } else {
            report_format("!no spline with name `%s' found", argv[2]);
        }
    } else if (is("list")) {
        for (const BSpline& s : bsplines) print_summary(s);
    } else if (is("eval") || is("eqeval")) {
        evaluate_splines(value ? I(2) : 200, is("eqeval"));
    } else if (is("centre") || is("center")) {
        if (argc >= 2) bspline_settings.centring = I(2) != 0;
        print_text("spline centering is turned ");
        print_text(bspline_settings.centring ? "on\n" : "off\n");
        if (argc < 2) {
            print_text("use `");
            print_text(bspline_settings.centring ? "spline centre off" : "spline centre on");
            print_text("' to turn it ");
            print_text(bspline_settings.centring ? "off\n" : "on\n");
        }
    } else if (is("maxsize")) {
        if (argc >= 2) {
            if (I(2) < 10 || I(2) > 100000) {
                report_format("!absurd value of %d for maximum size", I(2));
                return 1;
            }
            // Changes the limit alone; the buffers are remade by the next reset_loader.
            bspline_settings.max_size = I(2);
        }
        print_format("maximum size of vertices, control points or knots set to %d\n", bspline_settings.max_size);
    } else if (!std::strncmp(key, "cpcol", 5)) {
        set_colour(&bspline_settings.control_colour, argv, argc, "usage: spline cpcolour COLOUR-NAME\n");
    } else if (!std::strncmp(key, "scol", 4)) {
        set_colour(&bspline_settings.curve_colour, argv, argc, "usage: spline scolour COLOUR-NAME\n");
    } else if (is("-cp")) {
        for (const BSpline& s : bsplines) {
            print_format("\nspline `%s', %d control points\n", s.name.c_str(), s.K + 1);
            for (int i = 0; i <= s.K; i++)
                print_format("%d: %f %f %f\n", i, s.points[size_t(i)].x, s.points[size_t(i)].y, s.points[size_t(i)].z);
        }
    } else if (is("-k")) {
        for (const BSpline& s : bsplines) {
            print_format("\nbspline `%s', %d knots, tMin = %f, tMax = %f\n", s.name.c_str(), s.q + 1, s.tMin, s.tMax);
            for (int i = 0; i <= s.q; i++) print_format("%d: %f\n", i, s.x[size_t(i)]);
        }
    } else if (is("-v")) {
        // Before the first load vertex_count is already 1 while the buffer is empty, so the size
        // is tested as well.
        for (int i = 0; i < loader.vertex_count && size_t(i) < loader.vertices.size(); i++)
            print_format("v [%d] = (%f, %f, %f)\n", i, loader.vertices[size_t(i)].x, loader.vertices[size_t(i)].y,
                         loader.vertices[size_t(i)].z);
    } else if (is("-c")) {
        for (int i = 0; i < loader.index_count; i++) print_format("curv [%d] = %d\n", i, loader.indices[size_t(i)]);
    } else if (is("-p")) {
        for (int i = 0; i < loader.knot_count; i++) print_format("parm [%d] = %f\n", i, loader.knots[size_t(i)]);
    } else if (is("_p") || is("_c")) {
        // After a change of the limit the old buffers may be smaller than the new limit allows,
        // and the limit tests would let writes run past them. Remaking them also sets the counts
        // back.
        if (loader.allocated_for != bspline_settings.max_size) reset_loader();
        for (int k = 2; k <= argc; k++) {
            if (argv[k][0] == '\\') continue;
            if (is("_p")) add_knot_value(D(k));
            else add_curve_value(T(k) == ARG_INT ? I(k) : D(k));
        }
    } else if (is("load")) {
        if (argc < 2) {
            print_text("usage: spline load BSPLINE-OBJ-FILE\n");
            print_text("       spline load BSPLINE-OBJ-FILE NAME\n");
        } else {
            load_bspline_obj(argv[2], argc >= 3 ? argv[3] : nullptr);
        }
    } else if (is("length")) {
        // Worked out afresh for each curve, with thousands of evaluations apiece.
        for (const BSpline& s : bsplines) print_format("%s: %f\n", s.name.c_str(), bspline_length(s));
    } else {
        report_format("!unknown option `%s'", key);
    }
    return 1;
}

}  // namespace

void register_spline_commands() { register_command("spline", spline_command); }
