// The stats command: how often the knot pierces a sphere about the origin (with the piercing
// points on file), and how many beads lie in each octant beyond a radius.
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/command.h"
#include "core/data_record.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/random.h"
#include "core/safe_file.h"
#include "core/vec.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

namespace {

bool across(double a, double b, double r2) { return (a < r2 && b > r2) || (a > r2 && b < r2); }

// The points where segment p-q meets the sphere |x| = r, solved in closed form: x = p + t (q - p)
// with A t^2 + 2 B t + C = 0, A = |q - p|^2, B = p . (q - p), C = |p|^2 - r^2. The segment was
// counted with `piercings` (1 or 2) and exactly that many points are written: one root in [0, 1]
// for an end inside, both for a chord, so a chord through the centre or a point landing exactly on
// the sphere is written like any other. (Halving the segment until the ends straddle the sphere
// lost both halves whenever a midpoint fell exactly on it.) A grazing chord whose discriminant
// rounds below zero writes its touching point twice.
void write_piercings(const Vec3& p, const Vec3& q, double a, double r2, int piercings, FILE* out) {
    const Vec3 d{q.x - p.x, q.y - p.y, q.z - p.z};
    const double A = d.x * d.x + d.y * d.y + d.z * d.z;
    if (!(A > 0)) return;
    const double B = p.x * d.x + p.y * d.y + p.z * d.z, C = a - r2;
    double disc = B * B - A * C;
    if (disc < 0) disc = 0;
    // The root pair without cancellation: k = -(B + sign(B) sqrt(disc)), roots k / A and C / k.
    const double k = -(B + std::copysign(std::sqrt(disc), B));
    double t1 = k / A, t2 = k != 0 ? C / k : t1;
    if (t1 > t2) std::swap(t1, t2);
    auto put = [&](double t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        std::fprintf(out, "%f %f %f\n", p.x + t * d.x, p.y + t * d.y, p.z + t * d.z);
    };
    if (piercings == 2) {
        put(t1);
        put(t2);
    } else {
        // One end inside: the root between the ends (the other lies beyond the inside end).
        put(std::fabs(t1 - 0.5) <= std::fabs(t2 - 0.5) ? t1 : t2);
    }
}

void pierce_sphere(const char* file_name, int count, double value) {
    const double r = count >= 2 ? value : 1.0;
    const double r2 = r * r;
    SafeFile file;
    if (count == 3 && !safe_file_open(&file, file_name, false)) return;
    static const Vec3 origin{0, 0, 0};
    int piercings = 0;
    for_each_segment([&](int b, int) {
        const Vec3& p = knot.bead_positions[b];
        const Vec3& q = knot.bead_positions[knot.next_bead[b]];
        double a = vector_length_squared(&p), c = vector_length_squared(&q);
        int here = 0;
        if (across(a, c, r2))
            here = 1;
        else if (a > r2 && c > r2 && distance_to_segment(&origin, &p, &q) < r)
            here = 2;
        piercings += here;
        if (here && file.stream) write_piercings(p, q, a, r2, here, file.stream);
    });
    print_format("knot pierces a sphere of radius %f %d time", r, piercings);
    print_text(piercings == 1 ? "\n" : "s\n");
    if (data_recording_on) data_set_int_field('P', piercings);
    if (file.stream) {
        if (safe_file_commit(&file)) print_format("intersection locations written to `%s'\n", file_name);
    }
}

void octant_counts(int count, double value) {
    if (knot.bead_count < 2) return;
    const double r = count >= 2 ? value : 0;
    int octant[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int total = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = knot.bead_positions[b];
        if (vector_length(&p) < r) continue;
        octant[4 * (p.x < 0) + 2 * (p.y < 0) + (p.z < 0)]++;
        total++;
    }
    if (total == 0) {
        print_format("no points outside radius %f\n", r);
        return;
    }
    print_text("\n");
    // The counts also float in the view as text objects of group 777, where the text objects exist.
    const bool labels = command_exists("txt");
    if (labels) {
        execute_command_line("txt push");
        execute_command_line("txt font 4");
        execute_command_line("txt cent");
        execute_command_line("txt group 777");
        execute_command_line("txt delete group 777");
    }
    for (int k = 0; k < 8; k++) {
        double x = (k & 4 ? -0.32 : 0.32) + 0.06 * rand_uniform() - 0.03;
        double y = (k & 2 ? -0.32 : 0.32) + 0.06 * rand_uniform() - 0.03;
        double z = (k & 1 ? -0.32 : 0.32) + 0.06 * rand_uniform() - 0.03;
        if (labels) execute_formatted_command("txt %f %f %f %d", x, y, z, octant[k]);
        print_format("%d: %d (%.2f%%)", k, octant[k], 100.0 * octant[k] / total);
        print_text(k == 3 || k == 7 ? "\n" : "  ");
    }
    if (labels) execute_command_line("txt pop");
    print_format("outside radius %f\n", r);
}

int stats_handler(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    const char* w = argc >= 1 ? argv[1] : "";
    if (argc >= 1 && match_abbrev(w, "pierce"))
        pierce_sphere(argument_word(argv, 3, argc), argc, doubles[1]);
    else if (argc >= 1 && match_abbrev(w, "octant"))
        octant_counts(argc, doubles[1]);
    else
        report_formatted_string("!unknown option `%s'", w);
    return 1;
}

}  // namespace

void register_stats_command() { register_command("stats", stats_handler); }
