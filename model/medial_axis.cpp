// The medial-axis tracer: owns medial_axis, a path grown inside a closed curve of the xy plane.
// Each step goes 0.2 from the path's end to the point of that circle that lies inside the curve
// and is farthest (its clearance) from both the curve and the path already traced.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/output.h"
#include "model/knot_objects.h"

Filament medial_axis;
unsigned char axis_verbose = 0;

static const int kAxisTextSize = 2222;
static char* axis_text_buffer = nullptr;

static const double kStepRadius = 0.2;
static const double kAngleStep = 0.017453277777777776; // 3.14159 / 180, summed step by step
static const double kDegreesPerRadian = 57.29577951308232;
static const double kMostTurn = 102.2;                  // degrees, with the angle test on
static const int kPanicSteps = 1023;
// Growth stops here, twice the warning level: a path that has not met its end by then is
// wandering, and each further step costs more than the last.
static const int kMostSteps = 2 * kPanicSteps;

char* axis_text() {
    if (!axis_text_buffer) axis_text_buffer = static_cast<char*>(std::calloc(kAxisTextSize, 1));
    return axis_text_buffer;
}

static void axis_print(const char* fmt, double a, double b, bool two) {
    char* buf = axis_text();
    if (two) std::snprintf(buf, kAxisTextSize, fmt, static_cast<int>(a), static_cast<int>(b));
    else std::snprintf(buf, kAxisTextSize, fmt, a);
    print_text(buf);
}

void reset_medial_axis() {
    medial_axis = Filament();
    medial_axis.name = "medial axis";
    if (axis_verbose == 1) print_std_string("axis init\n");
}

// A step without a qualifying candidate (no point of the circle inside the curve with any
// clearance, as always for a curve without edges) is refused, which ends the growth loops.
int choose_axis_step(const Filament& boundary, Vec3& best, const Vec3& end, const Vec3& previous, bool has_direction,
                     bool check_angle) {
    double best_clearance = 0;
    bool found = false;
    double a = 0;
    for (int i = 0; i < 360; i++, a += kAngleStep) {
        Vec3 candidate{end.x + kStepRadius * std::cos(a), end.y + kStepRadius * std::sin(a), end.z};
        if (!boundary.contains(candidate)) continue;
        double clearance = std::fmin(boundary.distanceTo(candidate), medial_axis.distanceTo(candidate));
        if (clearance > best_clearance) {
            best_clearance = clearance;
            best = candidate;
            found = true;
        }
    }
    if (!found) return 0;
    if (!has_direction) return 1;
    Vec3 u, w;
    subtract_vectors(&u, &end, &previous);
    subtract_vectors(&w, &best, &end);
    double lu = vector_length(&u), lw = vector_length(&w);
    if (lu < 1e-5 || lw < 1e-5) return 0;
    double c = dot_product(&u, &w) / (lu * lw);
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    double turn = std::acos(c) * kDegreesPerRadian;
    if (axis_verbose == 1) axis_print("turning angle is %.1f degrees\n", turn, 0, false);
    return (check_angle && turn > kMostTurn) ? 0 : 1;
}

int grow_medial_axis(const Filament& boundary, bool at_end, bool check_angle) {
    Vec3 end{0, 0, 0}, previous{0, 0, 0};
    bool has_direction = false;
    if (medial_axis.edges.empty()) {
        if (boundary.edges.empty()) return 0;
        end = boundary.edges.front().a.point;
    } else if (at_end) {
        end = medial_axis.edges.back().b.point;
        previous = medial_axis.edges.back().a.point;
        has_direction = true;
    } else {
        end = medial_axis.edges.front().a.point;
        previous = medial_axis.edges.front().b.point;
        has_direction = true;
    }
    Vec3 best{0, 0, 0};
    int accepted = choose_axis_step(boundary, best, end, previous, has_direction, check_angle);
    if (accepted) medial_axis.extendWithVertex(Vertex(best), at_end);
    if (axis_verbose == 1)
        axis_print("numVertices = %d, numEdges = %d\n", medial_axis.numElements(), medial_axis.numEdges(), true);
    return accepted;
}

// Four steps from the curve's first point, then the first two edges dropped: what is left is
// one edge that starts well inside the curve.
void seed_medial_axis(const Filament& boundary) {
    for (int i = 0; i < 4; i++) grow_medial_axis(boundary, true, false);
    medial_axis.removeEndEdge(0);
    medial_axis.removeEndEdge(0);
    medial_axis.rebuildElements();
}

void grow_medial_axis_fully(const Filament& boundary) {
    int steps = 0;
    for (int at_end = 1; at_end >= 0; at_end--) {
        while (steps < kMostSteps && grow_medial_axis(boundary, at_end == 1, true)) {
            if (steps >= kPanicSteps) print_std_string("PANIC!\n");
            steps++;
        }
    }
}

void print_axis_distances() {
    print_std_string("\n\n");
    if (test_knot.filaments.empty()) return;
    const Filament& curve = test_knot.filaments.front();
    for (const Vertex& v : medial_axis.vertices) axis_print("%f\n", curve.distanceTo(v.point), 0, false);
}

void trace_medial_axes() {
    if (test_knot.filaments.empty()) {
        print_std_string("Nothing to trace\n");
        return;
    }
    axis_verbose = 0;
    FilamentList axes;
    axes.reserve(test_knot.filaments.size());
    for (size_t i = 0; i < test_knot.filaments.size(); i++) {
        const Filament& curve = test_knot.filaments[i];
        reset_medial_axis();
        seed_medial_axis(curve);
        grow_medial_axis_fully(curve);
        medial_axis.name = std::to_string(i);
        medial_axis.raiseEnds(-0.5);
        axes.push_back(medial_axis);
    }
    reset_medial_axis();
    test_knot.filaments.swap(axes);
    axis_verbose = 1;
}
