// Size changes of the knot that the fitto command and the drawing's special views offer: fitting the knot into a sphere about
// its centre, and putting every bead on a sphere about the origin. Both raise `dirty` and
// `locdirty` and store no undo snapshot.
#pragma once

// Scales the knot about the mean of its beads so that the largest bead distance from that mean
// becomes radius; nothing when that distance is not positive.
void fit_knot_to_radius(int flag, double radius);
// Radius = the given one when flag is non-zero, else 3.0; 0 reports "Bad value for parameter.".
// Every bead at a non-zero distance r from the origin is multiplied by radius / r.
void project_beads_to_sphere(int flag, double radius);
