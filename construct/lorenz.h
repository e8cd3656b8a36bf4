// Knots from the Lorenz attractor: stretches of one Euler-integrated trajectory, kept between
// commands, with a ring buffer to step back along it and a search for almost closed stretches.
#pragma once
#include "core/vec.h"

// The nlorenz command's worker: the first word's text, the integers of words 1 to 3, the number of
// words and the reals of words 2 to 4.
void construct_lorenz_command(const char* word1, int int1, int int2, int int3, int argc, double real2, double real3,
                              double real4);
// Up to `trials` stretches of n beads (n < 1: the current bead count) along the trajectory; the first
// whose ends lie closer than the tolerance becomes the knot, else the knot is emptied.
void find_closed_orbit(int trials, int n, int skip, Vec3& point, double tolerance, double sigma, double r, double b,
                       double dt);
// The flow's sigma, b and r as the par keyword left them (the Lorenz vector field reads them too).
void lorenz_parameters(double* sigma, double* b, double* r);

// The variables the Lorenz controls bind: the trajectory's current point and the three parameters.
struct LorenzControlBindings {
    double *x, *y, *z, *sigma, *b, *r;
};
LorenzControlBindings lorenz_control_bindings();
