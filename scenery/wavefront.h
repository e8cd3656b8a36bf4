// Wavefront rings: one ring emitted per frame at the next bead, each growing with its age until its
// slot is reused; drawn by the knot drawing (mode letter w) and set up by `wavefront`/`wave`.
#pragma once
#include <vector>

#include "core/vec.h"
#include "render/colour/colour.h"

struct WaveRing {
    Vec3 centre;
    ColourRGB colour;
    double birth;
    int active;
};

struct WavefrontState {
    std::vector<WaveRing> rings;  // the slots; set by nwaves, untouched by the defaults
    int nsegments = 102;          // valid 3..1022
    double angle = 90.0;          // degrees, the polygon's first vertex
    double c = 5.0;               // a ring's scale is c times its age in seconds
    int skip = 1;
    int start = 0;
    int rotate = 1;               // rings face the viewer
    int blending = 0;             // additive blending
    int mode = 0;                 // 1: the emission colour cycles through hues
    ColourRGB colour{1.0, 0.5, 0.0};
    double cmode[4] = {33.33, 1.0, 1.0, 0.0};  // shown value, saturation, value, hue rate (deg/s)
    int next_slot = 0, next_bead = 0;
    bool initialised = false;
    int seen_beads = -1, seen_rings = -1;  // at the last emission
    bool polygon_stale = true;
};
extern WavefrontState wavefront;

// This frame's ring at time now (the drawing calls it with elapsed_seconds()).
void emit_wave_ring(double now);
void draw_wavefront();
void init_wavefront_defaults();
void register_wavefront_ring_commands();
