// Particles: short-lived points released at each component's first bead with that bead's velocity,
// moved and drawn every frame while shown, and the `particles` command.
#pragma once
#include <list>

#include "core/vec.h"

struct Particle {
    Vec3 position, velocity;
    double birth, lifespan;
    double last_update;  // 0 at release: the first step is measured from birth
};

struct ParticleState {
    std::list<Particle> particles;  // in order of release
    bool shown = false;
    double lifespan = 22.0;
};
extern ParticleState particle_state;

void release_particles_at_ends(double now);
// One frame at time now: steps the living particles, removes the expired ones.
void step_particles(double now);
void step_and_draw_particles();
void register_particles_command();
