// Particles released from the knot: one per component at its first bead, moved by the bead's
// velocity each frame and removed when their lifespan has passed.
#include "scenery/particles.h"

#include <GL/gl.h>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "model/knot_arrays.h"

ParticleState particle_state;

void release_particles_at_ends(double now) {
    for (int c = 0; c < knot.component_count; c++) {
        const int b = knot.component_table[c].first_bead;
        Particle p{};
        p.position = knot.bead_positions[b];
        p.velocity = knot.bead_velocities ? knot.bead_velocities[b] : Vec3{0, 0, 0};
        p.birth = now;
        p.lifespan = particle_state.lifespan;
        p.last_update = 0;
        particle_state.particles.push_back(p);
    }
    particle_state.shown = true;
}

// The displacement velocity x (now - last update) x 102.2, the interval of the first step taken
// from birth (its last update is 0 at release, which would throw it far off).
void step_particles(double now) {
    auto& list = particle_state.particles;
    for (auto it = list.begin(); it != list.end();) {
        if (now - it->birth < it->lifespan) {
            const double since = it->last_update == 0 ? now - it->birth : now - it->last_update;
            Vec3 d;
            mult_vector(&d, &it->velocity, since * 102.2);
            add_vector(&it->position, &it->position, &d);
            it->last_update = now;
            ++it;
        } else {
            it = list.erase(it);
        }
    }
}

void step_and_draw_particles() {
    if (!particle_state.shown) return;
    step_particles(elapsed_seconds());
    glDisable(GL_LIGHTING);
    glBegin(GL_POINTS);
    for (const Particle& p : particle_state.particles) glVertex3d(p.position.x, p.position.y, p.position.z);
    glEnd();
    glEnable(GL_LIGHTING);
}

namespace {
int particles_command(char argv[][kWordSize], int*, double* d, unsigned char* types, int argc) {
    const char* key = argument_word(argv, 1, argc);
    if (argc < 1) return 1;
    if (match_abbrev(key, "init")) {
        particle_state.particles.clear();
        particle_state.shown = false;
    } else if (match_abbrev(key, "ends")) {
        release_particles_at_ends(elapsed_seconds());
    } else if (match_abbrev(key, "lifespan")) {
        // word 2's value is the arrays' entry 1
        if (argc < 2 || !(types[1] == ARG_INT || types[1] == ARG_REAL)) return 1;
        if (d[1] < 0) {
            report_format("!a lifespan cannot be negative (%f)", d[1]);
            return 1;
        }
        particle_state.lifespan = d[1];
    } else {
        report_format("!unknown option `%s', choose from: ends init lifespan", key);
    }
    return 1;
}
}  // namespace

void register_particles_command() { register_command("particles", particles_command); }
