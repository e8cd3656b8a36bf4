// Spun and suspended surfaces of the knot in R^4: the records, the spin plane and its frame, the
// builds and their reprojection, the twist check.
#pragma once
#include <cstdint>

#include "core/vec.h"

// One quad of a spun surface: corners A(phi0), B(phi0), B(phi1), A(phi1) as (x, y, z, w), their
// 3-D images, normal unit((P3 - P1) x (P0 - P2)) (the back face's is its negative, made where it is
// drawn: a spun knot holds millions of records), a packed colour (red in the low byte) and the
// active byte (1 shown, 0 hidden; an opcode in the tube-path styles).
struct SpinSegment4ds {
    double corners[4][4];
    double projected[4][3];
    double normal[3];
    uint32_t colour;
    unsigned char active;
};

// One knot edge of a suspension: the images P, Q of bead i and bead (i + 1) mod n, and the normals
// of the triangles (P, Q, E+) and (Q, P, E-) with their negatives.
struct Segment4ds {
    Vec3 p, q;
    Vec3 upper_normal, lower_normal;
    Vec3 upper_back, lower_back;
};

struct SpinSurface {
    SpinSegment4ds* records = nullptr;
    int count = 0;     // filled records
    int capacity = 0;
};
extern SpinSurface spin_surface;

struct SpinFrame {
    Vec3 origin, e0, e1, e2;  // e0, e1 span the plane, e2 its unit normal
};
extern SpinFrame spin_frame;

struct SpinPlaneState {
    int bead_a = 0, bead_b = 1;           // the two spin-plane beads
    int last_a = -1022, last_b = -1022;   // their last set values
    int start_bead = 0, end_bead = 0;     // the arc that is spun
    int spin_mode = 0;                    // 1 suspension, 2 spinning
    int plane_positioned = 0;             // knot_changed clears it
    int spun_ready = 0, suspension_ready = 0;
    int rebuild_needed = 1;
    double hue_step = 0.0;                // 260 / bead count, set with the plane
};
extern SpinPlaneState spin_state;

// The surface style derived from 4dsm and 4dscm (1 at first).
extern int surface_colour_mode;
// The colour of a depth value: hue A below a, hue B above b, hue A + slope (x - a) between.
struct CurveColourMap {
    int on = 0;
    double a = -10.0, b = 10.0, hue_a = 0.0, hue_b = 222.0, slope = 1.0;
};
extern CurveColourMap curve_colour_map;
double curve_hue(double x);

// Spins the arc of the one-component knot about the spin plane (or only reprojects when nothing
// it depends on changed). Returns 1 when built, 0 when refused.
int spin_knot();
// Cones every edge to the poles (0, 0, 0, +-4dw); graphics only.
void suspend_knot();
void reproject_spun_surface();
void draw_suspension();
void set_spin_plane(int bead1, int bead2, int count, double angle);
void start_twist_check(int count, double seconds);
// Twist spinning's set-up and turn (frame coordinates); setup returns 0 when tsba, tsbb are refused.
int setup_twist_spinning();
Vec3 twist_point(const Vec3& p, double phi);
// After a load from a file: the surface is shown and reprojected, independent of the knot.
void clear_spin_plane_positioned();
// The bead count the records were last allocated for (-1 before any).
int spin_records_bead_count();

void save_spun_surface(const char* name, int count);
void load_spun_surface(const char* name, int count);
