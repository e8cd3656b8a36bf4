// Wavefront rings leaving the knot like sound waves: the emission cursor over beads and slots, the
// ring polygon in one display list, billboarding towards the viewer, and the `wavefront` command.
#include "scenery/wavefront.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "render/colour/hue_colours.h"
#include "render/scene/render_modes.h"

// Emits rings from the knot's beads and draws them as growing circles. Each draw_wavefront call
// rebuilds the shared unit polygon if it is stale, emits one ring through emit_wave_ring, then
// draws the active slots with a scale taken from their age. The command handler mostly just
// changes the shared state, and the next draw picks the changes up, so display list work stays in
// the drawing, where a GL context is needed. Nothing is emitted while there are no slots or no
// beads.
WavefrontState wavefront;

namespace {
// Beyond this a ring array is refused before allocating (each slot is drawn every frame).
constexpr int kMostRings = 1000000;
// Zero means no list name has been generated yet. Rebuilds reuse the name, and glNewList replaces
// the old contents.
GLuint polygon_list = 0;
bool polygon_built = false;
double billboard[16];
// Caps the explanatory note at five showings per run; restoring the defaults doesn't reset it.
int unknown_option_notes = 0;

// Records a unit circle in the xy plane. With 4 segments and angle 90 the vertices lie at 90, 180,
// 270 and 360 degrees, and GL_LINE_LOOP closes the outline. The range of nsegments is enforced
// here, not when the command sets it.
void build_ring_polygon() {
    WavefrontState& w = wavefront;
    if (w.nsegments < 3 || w.nsegments > 1022) {
        report_format("!hilarious choice of %d for number of segments is being ignored", w.nsegments);
        w.nsegments = 102;
    }
    if (!polygon_list) polygon_list = glGenLists(1);
    glNewList(polygon_list, GL_COMPILE);
    glBegin(GL_LINE_LOOP);
    const double step = 2 * M_PI / w.nsegments;
    double a = w.angle * M_PI / 180;
    for (int k = 0; k < w.nsegments; k++, a += step) glVertex3d(std::cos(a), std::sin(a), 0);
    glEnd();
    glEndList();
    polygon_built = true;
    w.polygon_stale = false;
}
}  // namespace

// Fills the next slot from the next bead, then advances both cursors by their own wrap-around.
void emit_wave_ring(double now) {
    WavefrontState& w = wavefront;
    const int beads = knot.bead_count, count = int(w.rings.size());
    if (count == 0 || beads == 0) return;
    // A changed bead or slot count could leave a cursor past the end of its array, so both restart
    // and the old rings are switched off.
    if (beads != w.seen_beads || count != w.seen_rings || !w.initialised) {
        // The second remainder handles a negative start: -3 with 10 beads gives -3, then 7.
        w.next_bead = ((w.start % beads) + beads) % beads;
        w.next_slot = 0;
        for (WaveRing& r : w.rings) r.active = 0;
    }
    w.seen_beads = beads;
    w.seen_rings = count;
    w.initialised = true;
    WaveRing& slot = w.rings[size_t(w.next_slot)];
    slot.active = 1;
    if (w.mode == 1) {
        double r, g, b;
        colour_converter(&r, &g, &b, now * w.cmode[3], w.cmode[1], w.cmode[2]);
        // The cycling colour overwrites the shared colour, so the last hue remains in use when
        // mode is set back to 0.
        w.colour = ColourRGB{r, g, b};
    }
    slot.colour = w.colour;
    // The position is copied, so a ring stays centred where it was emitted even if the bead moves
    // on.
    slot.centre = knot.bead_positions[w.next_bead];
    slot.birth = now;
    // Slots are reused in turn, oldest first: with 222 slots a ring lasts for 222 emissions.
    w.next_slot = (w.next_slot + 1) % count;
    w.next_bead = (((w.next_bead + w.skip) % beads) + beads) % beads;
}

void draw_wavefront() {
    WavefrontState& w = wavefront;
    if (!polygon_built || w.polygon_stale) build_ring_polygon();
    if (w.rings.empty()) return;
    if (w.rotate) {
        const double* m = view_matrix.m;
        // These elements serve as the ring's normal, and perpendicular_pair supplies the two
        // in-plane axes. Stored as columns, as glMultMatrixd expects, they carry the polygon's x,
        // y and z to u, v and towards.
        Vec3 towards{m[2], m[6], m[10]}, u, v;
        perpendicular_pair(&u, &v, &towards);
        const double b[16] = {u.x, u.y, u.z, 0, v.x, v.y, v.z, 0, towards.x, towards.y, towards.z, 0, 0, 0, 0, 1};
        std::memcpy(billboard, b, sizeof billboard);
    }
    glDisable(GL_LIGHTING);
    if (w.blending) set_blending_functions("one", "one", 2);
    // One clock reading serves emission and ages alike, so a ring emitted in this frame has age
    // and scale 0.
    const double now = elapsed_seconds();
    emit_wave_ring(now);
    for (const WaveRing& r : w.rings) {
        if (!r.active) continue;
        glPushMatrix();
        // The translation comes first so that scaling and turning act about the ring's own centre.
        glTranslated(r.centre.x, r.centre.y, r.centre.z);
        // The polygon has radius 1, so this is the radius itself: with c at 5, a ring 2 seconds
        // old has radius 10.
        const double s = w.c * (now - r.birth);
        glScaled(s, s, s);
        if (w.rotate) glMultMatrixd(billboard);
        glColor3d(r.colour.r, r.colour.g, r.colour.b);
        glCallList(polygon_list);
        glPopMatrix();
    }
    glEnable(GL_LIGHTING);
    if (w.blending) set_blending_functions("off", "", 1);
}

// The start-up values; the ring array stays, and the polygon is rebuilt only when its shape changes.
void init_wavefront_defaults() {
    WavefrontState& w = wavefront;
    // Must be worked out before the assignment below, which overwrites the old shape and sets
    // polygon_stale to true.
    const bool stale = w.polygon_stale || w.nsegments != 102 || w.angle != 90.0;
    std::vector<WaveRing> rings;
    rings.swap(w.rings);
    // Also clears initialised, so the kept slots are switched off and the cursor restarts at the
    // next emission.
    w = WavefrontState();
    w.rings.swap(rings);
    w.polygon_stale = stale;
}

namespace {

bool is_number(unsigned char type) { return type == ARG_INT || type == ARG_REAL; }

void set_ring_count(int n) {
    WavefrontState& w = wavefront;
    // Zero and negative counts select 222 slots; a count above the limit leaves the present array
    // alone.
    if (n < 1) n = 222;
    if (n > kMostRings) {
        report_format("!absurd number of soundwaves (%d), at most %d", n, kMostRings);
        return;
    }
    w.rings.assign(size_t(n), WaveRing{});
    // Forces a restart even when the new count equals the old one, which the count comparison
    // would miss.
    w.initialised = false;
}

int wavefront_command(char argv[][kWordSize], int* ints, double* d, unsigned char* types, int argc) {
    WavefrontState& w = wavefront;
    const char* key = argument_word(argv, 1, argc);
    // The value arrays start with the first argument: word k's value is at k - 1.
    auto D = [d](int k) { return d[k - 1]; };
    auto I = [ints](int k) { return ints[k - 1]; };
    // Tells whether the word after the keyword is a number. Most settings ignore any other word
    // and keep their value.
    const bool value = argc >= 2 && is_number(types[1]);
    if (argc >= 1 && match_abbrev(key, "nwaves")) {
        if (value) set_ring_count(I(2));
        else print_format("current number of soundwaves is %d\n", int(w.rings.size()));
    } else if (argc >= 1 && match_abbrev(key, "nsegments")) {
        if (value) w.nsegments = I(2);
        if (argc >= 3 && is_number(types[2])) w.angle = D(3);
        // Set even when no value was given; the rebuild waits for the next draw.
        w.polygon_stale = true;
    } else if (argc >= 1 && match_abbrev(key, "c")) {
        if (value) w.c = D(2);
    } else if (argc >= 1 && match_abbrev(key, "skip")) {
        if (value) w.skip = I(2);
    } else if (argc >= 1 && match_abbrev(key, "start")) {
        // Takes effect when the cursor restarts, for example after `init`; a running emission
        // carries on from its present bead.
        if (value) w.start = I(2);
    } else if (argc >= 1 && match_abbrev(key, "init")) {
        w.initialised = false;
    } else if (argc >= 1 && match_abbrev(key, "blending")) {
        if (argc >= 2) {
            const char* v = argv[2];
            // At least three letters are required, so a shorter word isn't taken for toggle.
            if (std::strlen(v) >= 3 && match_abbrev(v, "toggle")) w.blending = !w.blending;
            else w.blending = I(2);
        }
        if (params.verbose) print_text(w.blending ? "blending is on\n" : "blending is off\n");
    } else if (argc >= 1 && match_abbrev(key, "rgb")) {
        if (argc >= 4) w.colour = ColourRGB{D(2), D(3), D(4)};
    } else if (argc >= 1 && match_abbrev(key, "colour")) {
        if (argc >= 2) {
            double r, g, b;
            if (colour_spec_to_rgb(argv[2], nullptr, nullptr, nullptr, &r, &g, &b)) w.colour = ColourRGB{r, g, b};
        }
    } else if (argc >= 1 && match_abbrev(key, "rotate")) {
        if (value) w.rotate = I(2);
    } else if (argc >= 1 && match_abbrev(key, "info")) {
        print_format("wavefront rotate %d\nwavefront nsegments %d %f\nwavefront start %d\nwavefront skip %d\n"
                     "wavefront c %f\nwavefront nwaves %d\nwavefront rgb %f %f %f\n",
                     w.rotate, w.nsegments, w.angle, w.start, w.skip, w.c, int(w.rings.size()), w.colour.r,
                     w.colour.g, w.colour.b);
        print_format("wavefront cmode %f %f %f %f\nwavefront mode %d\n", w.cmode[0], w.cmode[1], w.cmode[2],
                     w.cmode[3], w.mode);
    } else if (argc >= 1 && match_abbrev(key, "mode")) {
        if (value) w.mode = I(2);
    } else if (argc >= 1 && match_abbrev(key, "cmode")) {
        // A "-" keeps that component: `cmode - - - 60` changes just the hue rate. Missing trailing
        // words keep theirs too.
        for (int k = 0; k < 4 && k + 2 <= argc; k++)
            if (std::strcmp(argv[k + 2], "-") != 0) w.cmode[k] = D(k + 2);
        print_format("wave cmod %f %f %f %f\n", w.cmode[0], w.cmode[1], w.cmode[2], w.cmode[3]);
    } else {
        report_format("!unknown option `%s'", key);
        if (unknown_option_notes < 5) {
            unknown_option_notes++;
            print_text("Note: the old `wavefront' command has been repurposed.\n"
                       "     Use `objout' if you want to export Alias|Wavefront OBJ files.\n");
        }
    }
    return 1;
}

}  // namespace

void register_wavefront_ring_commands() { register_command("wavefront,wave", wavefront_command); }
