// The linear-time force terms of the relaxation (springs, bending, noise, gravity, end attraction,
// tangential drive, drags), the quadratic pinwheel term, the after-move walls and reflections, the
// pinwheel rockets, and the commands rocket and velocity. Terms add into knot.bead_forces.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/interrupt_check.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "dynamics/relax_services.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/world.h"

Vec3 last_term_force = {0, 0, 0};

static double rocket_strength = 1.02;
static Vec3 rocket_orientation = {1, 0, 0};
static Vec3 rocket_centre = {0, 0, 0};

static inline void add_to(Vec3& a, const Vec3& f) {
    a.x += f.x;
    a.y += f.y;
    a.z += f.z;
}
static inline void subtract_from(Vec3& a, const Vec3& f) {
    a.x -= f.x;
    a.y -= f.y;
    a.z -= f.z;
}
// v / |v|; the zero vector stays zero.
static inline Vec3 unit_or_zero(const Vec3& v) {
    double l = vector_length(&v);
    if (l == 0) return v;
    return Vec3{v.x / l, v.y / l, v.z / l};
}

// ---- Chain springs.

// Segment b runs from b to next[b]; each spring pulls its two ends together equally.
void do_mech_forces() {
    motion_written();
    Vec3* force = knot.bead_forces;
    for_each_segment_with_end([&](int b, int, int n, int) {
        linear_spring_force(b, n, last_term_force);
        add_to(force[b], last_term_force);
        subtract_from(force[n], last_term_force);
    });
}

void do_alt_mech_forces() {
    motion_written();
    Vec3* force = knot.bead_forces;
    for_each_segment_with_end([&](int b, int, int n, int) {
        power_spring_force(b, n, last_term_force);
        add_to(force[b], last_term_force);
        subtract_from(force[n], last_term_force);
    });
}

// ---- Thermal noise: a random direction scaled by a further uniform draw.

void do_thermal_forces() {
    motion_written();
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3 u;
        random_unit_vector(&u);
        double s = params.thfstrength * rand_uniform();
        Vec3 f{u.x * s, u.y * s, u.z * s};
        add_to(knot.bead_forces[b], f);
        last_term_force = f;
    }
}

void do_gravity_forces() {
    motion_written();
    double g = params.grastrength;
    Vec3 f{gravity_direction.x * g, gravity_direction.y * g, gravity_direction.z * g};
    for (int b = 0; b < knot.bead_count; b++) add_to(knot.bead_forces[b], f);
    last_term_force = f;
}

// ---- Bending: d is the bead's offset from the midpoint of its neighbours; a positive bencon
// pushes it further out (|d|^2 d kspring), a negative one pulls it back.

void do_bend_forces() {
    motion_written();
    const Vec3* pos = knot.bead_positions;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& a = pos[knot.prev_bead[b]];
        const Vec3& e = pos[knot.next_bead[b]];
        double dx = pos[b].x - (a.x + e.x) * 0.5;
        double dy = pos[b].y - (a.y + e.y) * 0.5;
        double dz = pos[b].z - (a.z + e.z) * 0.5;
        double r2 = dx * dx + dy * dy + dz * dz;
        double s = r2 < 0.01 ? 0.0 : params.bencon * r2 * kspring;
        Vec3 f{dx * s, dy * s, dz * s};
        add_to(knot.bead_forces[b], f);
        last_term_force = f;
    }
}

// ---- End attraction: each pair of open ends (e > t) pulls together with a unit pull par0 and an
// inverted electric law.

static void attract_ends(int e, int t) {
    motion_written();
    const Vec3& pe = knot.bead_positions[e];
    const Vec3& pt = knot.bead_positions[t];
    Vec3 s;
    mechforce_vector(pe, pt, s);
    Vec3 u = unit_or_zero(s);
    Vec3 f{u.x * params.par0, u.y * params.par0, u.z * params.par0};
    add_to(knot.bead_forces[e], f);
    subtract_from(knot.bead_forces[t], f);
    double dx = pe.x - pt.x, dy = pe.y - pt.y, dz = pe.z - pt.z;
    double r2 = dx * dx + dy * dy + dz * dz;
    if (r2 < kMinimumSquaredDistance) r2 = kMinimumSquaredDistance;
    double k = kelec * inverse_epow(r2);
    Vec3 g{dx * k, dy * k, dz * k};
    subtract_from(knot.bead_forces[e], g);
    add_to(knot.bead_forces[t], g);
    last_term_force = g;
}

void do_end_forces() {
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rc = knot.component_table[c];
        if (rc.closed) continue;
        const int ends_c[2] = {rc.last_bead, rc.first_bead};
        for (int e : ends_c) {
            for (int c2 = 0; c2 < knot.component_count; c2++) {
                const ComponentRecord& r2 = knot.component_table[c2];
                if (r2.closed) continue;
                const int ends_c2[2] = {r2.last_bead, r2.first_bead};
                for (int t : ends_c2)
                    if (e > t) attract_ends(e, t);
            }
        }
    }
}

void do_tangent_force() {
    motion_written();
    const Vec3* pos = knot.bead_positions;
    for_each_segment_with_end([&](int b, int, int nb, int) {
        const Vec3& n = pos[nb];
        Vec3 u = unit_or_zero(Vec3{n.x - pos[b].x, n.y - pos[b].y, n.z - pos[b].z});
        Vec3 f{u.x * params.tanmag, u.y * params.tanmag, u.z * params.tanmag};
        add_to(knot.bead_forces[b], f);
        last_term_force = f;
    });
}

// ---- Pinwheel segment forces.
//
// Segment p = p0-p1 acts on segment q = q0-q1. rhat is the unit vector from p's midpoint to q's,
// rho that distance, alpha the angle of p to rhat and beta the angle of q to rhat. The radial part
// sytmag K / rho along rhat goes to both ends of q, with K = |p| |q| sin(alpha) syfmag / rho^2; the
// turning part K |cos beta| syrmag, perpendicular to q in the plane of q and rhat, turns q towards
// being perpendicular to rhat (F on q1, -T on q0). Both are scaled by 0.01.
// Segments of zero length, or with coinciding midpoints (the two segments of a two-bead loop),
// have no direction to act along and get no force.
double symmetrical_energy_force(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& E,
                                Vec3& F, int want_torque) {
    E = Vec3{0, 0, 0};
    F = Vec3{0, 0, 0};
    Vec3 rhat{(q0.x + q1.x - p0.x - p1.x) * 0.5, (q0.y + q1.y - p0.y - p1.y) * 0.5,
              (q0.z + q1.z - p0.z - p1.z) * 0.5};
    double rho = vector_length(&rhat);
    Vec3 dc{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    double mag_dc = vector_length(&dc);
    Vec3 fe{q1.x - q0.x, q1.y - q0.y, q1.z - q0.z};
    double mag_fe = vector_length(&fe);
    if (!(rho > 0) || !(mag_dc > 0) || !(mag_fe > 0)) return 0.0;
    rhat = Vec3{rhat.x / rho, rhat.y / rho, rhat.z / rho};
    Vec3 dchat{dc.x / mag_dc, dc.y / mag_dc, dc.z / mag_dc};
    Vec3 fehat{fe.x / mag_fe, fe.y / mag_fe, fe.z / mag_fe};
    double cos_alpha = dchat.x * rhat.x + dchat.y * rhat.y + dchat.z * rhat.z;
    if (1.0 - cos_alpha * cos_alpha < 0.0001) return 0.0;
    double sin_alpha = std::sqrt(1.0 - cos_alpha * cos_alpha);
    double K = mag_fe * mag_dc * sin_alpha * params.syfmag / (rho * rho);
    double radial = params.sytmag * K / rho;
    Vec3 rad{rhat.x * radial, rhat.y * radial, rhat.z * radial};
    add_to(E, rad);
    add_to(F, rad);
    double cos_beta = fehat.x * rhat.x + fehat.y * rhat.y + fehat.z * rhat.z;
    if (std::fabs(cos_beta) >= 1e-5) {
        Vec3 up{rhat.y * fehat.z - rhat.z * fehat.y, rhat.z * fehat.x - rhat.x * fehat.z,
                rhat.x * fehat.y - rhat.y * fehat.x};
        Vec3 that;
        if (cos_beta < 0)
            that = Vec3{up.y * fehat.z - up.z * fehat.y, up.z * fehat.x - up.x * fehat.z, up.x * fehat.y - up.y * fehat.x};
        else
            that = Vec3{fehat.y * up.z - fehat.z * up.y, fehat.z * up.x - fehat.x * up.z, fehat.x * up.y - fehat.y * up.x};
        bool zero = std::fabs(that.x) <= 1e-5 && std::fabs(that.y) <= 1e-5 && std::fabs(that.z) <= 1e-5;
        if (!zero) {
            that = unit_or_zero(that);
            double s = K * std::fabs(cos_beta) * params.syrmag;
            Vec3 T{that.x * s, that.y * s, that.z * s};
            add_to(F, T);
            subtract_from(E, T);
        } else if (params.Debug) {
            print_format("found zero `that', cos_beta = %f\n", cos_beta);
        }
    }
    E = Vec3{E.x * 0.01, E.y * 0.01, E.z * 0.01};
    F = Vec3{F.x * 0.01, F.y * 0.01, F.z * 0.01};
    if (params.Debug >= 1001) {
        print_format("rhat = %.11f %.11f %.11f\nrho = %.11f\n", rhat.x, rhat.y, rhat.z, rho);
        print_format("dchat = %.11f %.11f %.11f\nfehat = %.11f %.11f %.11f\n", dchat.x, dchat.y, dchat.z, fehat.x,
                     fehat.y, fehat.z);
        print_format("K = %.11f\ncos_alpha = %.11f\ncos_beta = %.11f\n", K, cos_alpha, cos_beta);
        print_format("E = %.11f %.11f %.11f\nF = %.11f %.11f %.11f\n", E.x, E.y, E.z, F.x, F.y, F.z);
    }
    if (!want_torque) return 0.0;
    double c = std::fabs(cos_beta);
    if (1.0 - c * c < 1e-5) return 0.0;
    return K * std::sqrt(1.0 - c * c);
}

// Segment i acts on segment j only; every ordered pair of distinct beads.
bool do_symmetrical_energy_forces() {
    motion_written();
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    Vec3 E, F;
    for (int i = 0; i < knot.bead_count; i++) {
        if (!long_loop_may_go_on("relaxation step")) return false;
        for (int j = 0; j < knot.bead_count; j++) {
            if (j == i) continue;
            symmetrical_energy_force(pos[i], pos[next[i]], pos[j], pos[next[j]], E, F, 0);
            add_to(knot.bead_forces[j], E);
            add_to(knot.bead_forces[next[j]], F);
            last_term_force = F;
        }
    }
    return true;
}

// ---- Mouse drag of the dragged bead towards the drag point (kept in the spare slot).

static double drag_time_now = 0, drag_time_before = 0;

void do_magnet_forces() {
    motion_written();
    drag_time_before = drag_time_now;
    drag_time_now = elapsed_seconds();
    if (relax_services.enable_magnet) relax_services.enable_magnet(1);
    int h = relax_services.dragged_bead ? relax_services.dragged_bead() : -1;
    if (h < 0 || h >= knot.bead_count) return;
    Vec3& target = knot.bead_positions[knot.bead_capacity];
    Vec3 ray;
    int push_sign = 1;
    if (relax_services.magnet_push && relax_services.magnet_push(&ray, &push_sign)) {
        double s = (drag_time_now - drag_time_before) * 10.0 * push_sign;
        target.x += ray.x * s;
        target.y += ray.y * s;
        target.z += ray.z * s;
        if (relax_services.drag_point_moved) relax_services.drag_point_moved();
    }
    const Vec3& p = knot.bead_positions[h];
    double k = params.dragmag * 0.33333;
    Vec3 f{(p.x - target.x) * k, (p.y - target.y) * k, (p.z - target.z) * k};
    subtract_from(knot.bead_forces[h], f);
    last_term_force = f;
}

void do_velocity_dependant_forces() {
    motion_written();
    double k = params.velmag;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& v = knot.bead_velocities[b];
        Vec3 f{v.x * k, v.y * k, v.z * k};
        subtract_from(knot.bead_forces[b], f);
    }
}

// ---- Walls, after the moves: a bead below a plane wall is mirrored and its velocity turned.

static void plane_wall(int axis) {
    motion_written();
    double w = params.walvalue;
    for (int b = 0; b < knot.bead_count; b++) {
        double& x = knot.bead_positions[b][axis];
        if (x < w) {
            x = 2.0 * w - x;
            double& v = knot.bead_velocities[b][axis];
            v = -v;
        }
    }
}

static void sphere_rule(int rule) {
    motion_written();
    const Vec3& C = utility_sphere_centre;
    double R = utility_sphere_radius;
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3& p = knot.bead_positions[b];
        Vec3 d{p.x - C.x, p.y - C.y, p.z - C.z};
        double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        bool movable = knot.bead_masses[b] != 0.0;
        switch (rule) {
            case 101:
            case 102: {
                if (!movable) break;
                if (rule == 101 ? d2 < R * R : d2 > R * R) break;
                double target = rule == 101 ? R - 0.01 : R + 0.01;
                // A bead at the centre has no direction of its own: it goes out along +z.
                Vec3 u = d2 > 0 ? Vec3{d.x / std::sqrt(d2), d.y / std::sqrt(d2), d.z / std::sqrt(d2)} : Vec3{0, 0, 1};
                p = Vec3{C.x + u.x * target, C.y + u.y * target, C.z + u.z * target};
                break;
            }
            case 103:
                if (d2 >= R * R) {
                    Vec3& v = knot.bead_velocities[b];
                    v = Vec3{-v.x, -v.y, -v.z};
                }
                break;
            case 104:
                if (d2 > R * R) {
                    Vec3 u = unit_or_zero(p);
                    knot.bead_velocities[b] = Vec3{-params.par0 * u.x, -params.par0 * u.y, -params.par0 * u.z};
                }
                break;
            default: break;
        }
    }
}

static void fix_beads_wrt_sphere() { sphere_rule(params.walindex); }

void fix_beads_wrt_wall() {
    int w = params.walindex;
    if (w >= 0 && w <= 2) {
        plane_wall(w);
    } else if (w < 100) {
        sphere_rule(103);
        plane_wall(2);
    } else {
        fix_beads_wrt_sphere();
    }
}

void fix_beads_wrt_obstacles() {
    motion_written();
    if (!relax_services.inside_obstacle) return;
    for (int b = 0; b < knot.bead_count; b++) {
        if (relax_services.inside_obstacle(knot.bead_positions[b])) {
            Vec3& v = knot.bead_velocities[b];
            v = Vec3{-v.x, -v.y, -v.z};
        }
    }
}

// ---- Pinwheel rockets: thrust tangent to the circle about the rocket axis.

void add_pinwheel_rocket_force(int b) {
    motion_written();
    const Vec3& pos = knot.bead_positions[b];
    const Vec3& o = rocket_orientation;
    Vec3 w{pos.x - rocket_centre.x, pos.y - rocket_centre.y, pos.z - rocket_centre.z};
    double along = o.x * w.x + o.y * w.y + o.z * w.z;
    Vec3 axis_point{o.x * along + rocket_centre.x, o.y * along + rocket_centre.y, o.z * along + rocket_centre.z};
    Vec3 r = unit_or_zero(Vec3{pos.x - axis_point.x, pos.y - axis_point.y, pos.z - axis_point.z});
    Vec3 t{o.y * r.z - o.z * r.y, o.z * r.x - o.x * r.z, o.x * r.y - o.y * r.x};
    if (params.Debug) std::fprintf(stderr, "bead %d:  dot (pwro, w) = %f\n", b, along);
    Vec3 f{t.x * rocket_strength, t.y * rocket_strength, t.z * rocket_strength};
    add_to(knot.bead_forces[b], f);
}

static int rocket_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    if (argc >= 1) {
        const char* w = argv[1];
        if (match_abbrev(w, "strength"))
            rocket_strength = doubles[1];
        else if (match_abbrev(w, "centre"))
            rocket_centre = Vec3{doubles[1], doubles[2], doubles[3]};
        else if (match_abbrev(w, "orientation"))
            rocket_orientation = Vec3{doubles[1], doubles[2], doubles[3]};
    }
    print_format("Pinwheel Rockets: strength %.2f           orientation (%.2f, %.2f, %.2f),  centre (%.2f, %.2f, "
                 "%.2f)\n",
                 rocket_strength, rocket_orientation.x, rocket_orientation.y, rocket_orientation.z, rocket_centre.x,
                 rocket_centre.y, rocket_centre.z);
    return 1;
}

// ---- velocity: one velocity, or a radial speed, for all beads or a component or bead range.

static bool is_number(unsigned char type) { return type == ARG_INT || type == ARG_REAL; }

static int velocity_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    bool radial = argc >= 1 && types[0] == ARG_TEXT && match_abbrev(argv[1], "radial");
    int need = radial ? 2 : 3;
    if (argc < need) {
        report_message("Missing a parameter");
        return 1;
    }
    for (int k = radial ? 2 : 1; k <= need; k++) {
        if (!is_number(types[k - 1])) {
            report_format("!Unknown option `%s'", argv[k]);
            return 1;
        }
    }
    Vec3 v{doubles[0], doubles[1], doubles[2]};
    double speed = doubles[1];
    int first = 0, last = knot.bead_count - 1;
    // Each range option replaces the one before; the last one counts.
    for (int k = need + 1; k <= argc;) {
        const char* w = argv[k];
        bool comp = match_abbrev(w, "comp");
        bool bead = !comp && match_abbrev(w, "bead");
        if (!comp && !bead) {
            report_format("!Unknown option `%s'", w);
            return 1;
        }
        int follow = argc - k;
        if (follow < 1) {
            report_message("Missing a parameter");
            return 1;
        }
        int lo, hi;
        if (comp && std::strcmp(argv[k + 1], "last") == 0) {
            lo = hi = knot.component_count - 1;
            k += 2;
        } else if (!is_number(types[k])) {
            report_format("!Unknown option `%s'", argv[k + 1]);
            return 1;
        } else if (follow >= 2 && is_number(types[k + 1])) {
            lo = ints[k];
            hi = ints[k + 1];
            if (lo > hi) std::swap(lo, hi);
            k += 3;
        } else {
            lo = hi = ints[k];
            k += 2;
        }
        if (comp) {
            if (lo < 0 || hi >= knot.component_count) {
                report_format("!Component numbers %d to %d out of range", lo, hi);
                return 1;
            }
            first = knot.component_table[lo].first_bead;
            last = knot.component_table[hi].last_bead;
        } else {
            if (lo < 0 || hi >= knot.bead_count) {
                report_format("!Bead numbers %d to %d out of range", lo, hi);
                return 1;
            }
            first = lo;
            last = hi;
        }
    }
    motion_written();
    for (int b = first; b <= last; b++) {
        if (radial) {
            Vec3 u = unit_or_zero(knot.bead_positions[b]);
            knot.bead_velocities[b] = Vec3{u.x * speed, u.y * speed, u.z * speed};
        } else {
            knot.bead_velocities[b] = v;
        }
    }
    return 1;
}

void register_force_commands() {
    register_command("rocket", rocket_command, kOpenInClosedWorld);
    register_command("velocity,velo,veloc", velocity_command, kOpenInClosedWorld);
}
