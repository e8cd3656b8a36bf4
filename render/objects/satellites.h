// Satellites of the current knot built on its smooth tube: the two-strand cable (one component),
// the double (two parallel components) and the companion with a clasp (one component).
#pragma once

enum SatelliteKind { SATELLITE_CABLE, SATELLITE_COMPANION, SATELLITE_DOUBLE };

// The cable, companion and double commands: argc words, radius the first one's value (the tube
// radius, so the strands' distance from the core; `sradius` when argc is 0). A link of 2 to 40
// components is built one component at a time through the knot memory.
void satellite_command(SatelliteKind kind, int argc, double radius);

// Per-vertex capture of the tube drawing, ring by ring: on the first ring of every segment the
// vertices at 0 and 180 degrees become the two strand points of that bead, those at 90 and 270
// degrees the clasp points (first ten rings only); the other rings of the segment are skipped.
void companion_vertex_callback(const double p[3]);

void register_satellite_commands();
