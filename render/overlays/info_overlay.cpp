// Owns the information overlay: the readouts drawn as one line after the scene, the frame-rate and
// iteration-rate averages, the backdrop gradient and the captions. Reads show_flags, never sets it.
#include "render/overlays/info_overlay.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/module_state.h"
#include "core/runtime.h"
#include "dynamics/energy.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "render/scene/knot_geometry.h"
#include "render/overlays/specials.h"
#include "render/overlays/specials_hooks.h"
#include "render/stereo/stereo.h"
#include "render/scene/three_d_options.h"

// Starts at 1 so the first draw that shows the energy measures it. That draw clears it, and later
// draws print cached_energy until this is set nonzero again.
int energy_stale = 1;
double cached_energy = 0.0;
// Counts the frame-rate readouts drawn since the last reset; while it is below kStabilizing the
// readout shows no number.
int frames_since_input = 0;
int ips_calls = 0;
// Camera space: lower-left, lower-right, upper-right, upper-left.
static Vec3 backdrop_corners[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
// Red sits in the lowest byte and alpha in the highest, so 0xFF884422 is an opaque red 34, green
// 68, blue 136. The order is that of backdrop_corners: two lower corners, then two upper.
static unsigned int backdrop_colours[4] = {0xFF884422u, 0xFF884422u, 0xFF330033u, 0xFF330033u};
// While nonzero, each backdrop draw recomputes the corners from the viewport, so positions given
// with the backdrop command hold only while this is 0.
unsigned char backdrop_follows_viewport = 1;
static double iteration_rate = 0.0;

namespace {

// The frame-rate readout stabilizes again after a reset.
const bool frame_rate_registered =
    register_module_state("frame-rate readout", nullptr, nullptr, RESET_STEP_6, [] { frames_since_input = 0; });

constexpr int kRing = 54;         // samples averaged
// Kept above kRing: by the time a number is shown, all 54 slots have been passed over again, and
// the first sample, taken against a last_time of 0 or from before a pause, has been replaced.
constexpr int kStabilizing = 58;  // calls shown as "stabilizing"
constexpr double kAverageEvery = 555.0;  // milliseconds between averages

// The samples are rates per second, not durations, so the readout is the mean of the single rates.
// The frame and iteration readouts have an instance each and do not disturb one another.
struct RateAverager {
    double samples[kRing] = {};
    int index = 0;
    double last_time = 0, last_average_time = 0;
};
RateAverager fps_rate, ips_rate;
int ips_last_iteration = 0;
bool first_item = true;
char* caption_lines[2] = {nullptr, nullptr};

// Acn and writhe are O(N^2): they are recomputed only when a bead has moved or the knot changed.
struct AcnCache {
    // Copies of the bead positions and links the stored values were measured on; components starts
    // at -1, which no real count equals, so the first request measures.
    std::vector<Vec3> positions;
    std::vector<int> prev;
    int components = -1;
    double acn = 0, writhe = 0;
} acn_cache;

double now_ms() { return specials_hooks.clock_ms ? specials_hooks.clock_ms() : elapsed_seconds() * 1000.0; }

// The first readout of a draw is placed at overlay_position, turned from window into camera
// coordinates; later ones are sent as continuations after a comma. Without a text hook nothing is
// drawn and first_item stays true.
void item(const char* text) {
    if (!specials_hooks.draw_text) return;
    if (first_item) {
        double window[3] = {overlay_position.x, overlay_position.y, overlay_position.z}, at[3] = {0, 0, 0};
        if (specials_hooks.unproject_camera) specials_hooks.unproject_camera(window, at);
        specials_hooks.draw_text(1, text, at[0], at[1], at[2]);
    } else {
        specials_hooks.draw_text(0, ", ", 0, 0, 0);
        specials_hooks.draw_text(0, text, 0, 0, 0);
    }
    first_item = false;
}

// One sample per call (none when no time passed); the average of the whole ring every 555 ms.
// Returns whether the readout is still stabilizing.
bool sample_rate(RateAverager& r, double value_per_second_numerator, double now, double* average, int calls) {
    // With a numerator of 1 and 20 ms since the last call the sample is 1 * 1000 / 20 = 50 per
    // second. Equal times would divide by zero, so the slot then keeps its older value while the
    // index still moves on.
    if (now != r.last_time) r.samples[r.index] = value_per_second_numerator * 1000.0 / (now - r.last_time);
    r.index = (r.index + 1) % kRing;
    if (now - r.last_average_time > kAverageEvery) {
        double sum = 0;
        for (double s : r.samples) sum += s;
        *average = sum / kRing;
        r.last_average_time = now;
    }
    r.last_time = now;
    if (calls < kStabilizing) {
        // Makes the average due again at the next call, so the first number shown after
        // stabilizing comes from the current ring and not from an average up to 555 ms old.
        r.last_average_time = 0;
        return true;
    }
    return false;
}

void frame_rate_item() {
    char text[64];
    if (sample_rate(fps_rate, 1.0, now_ms(), &params.fps, frames_since_input)) std::snprintf(text, sizeof text, "stabilizing");
    else std::snprintf(text, sizeof text, "fps = %.2f", params.fps);
    item(text);
    frames_since_input++;
}

void iteration_rate_item() {
    char text[64];
    double now = now_ms();
    // Iterations since the previous readout: 300 of them in 20 ms give 300 * 1000 / 20 = 15000 per
    // second.
    double done = static_cast<double>(params.iteration) - ips_last_iteration;
    bool stabilizing = sample_rate(ips_rate, done, now, &iteration_rate, ips_calls);
    ips_last_iteration = params.iteration;
    if (stabilizing) std::snprintf(text, sizeof text, "stabilizing");
    else std::snprintf(text, sizeof text, "ips = %.2f", iteration_rate);
    item(text);
    ips_calls++;
}

bool knot_moved_since_cache() {
    const int n = knot.bead_count;
    // Sizes are compared first so that the byte comparisons below read equally long arrays.
    if (acn_cache.components != knot.component_count || static_cast<int>(acn_cache.positions.size()) != n) return true;
    if (n == 0) return false;
    // The comparison is exact, byte for byte: the smallest shift of one bead counts as a move. The
    // links are compared too, since a changed connection alters the values even when no bead
    // moves.
    return std::memcmp(acn_cache.positions.data(), knot.bead_positions, n * sizeof(Vec3)) != 0 ||
           std::memcmp(acn_cache.prev.data(), knot.prev_bead, n * sizeof(int)) != 0;
}

void acn_values(double* acn, double* writhe) {
    if (knot_moved_since_cache()) {
        const int n = knot.bead_count;
        exact_acn_writhe_pair(&acn_cache.acn, &acn_cache.writhe);
        // A stopped measure (NaN) is shown once and measured again at the next draw.
        if (std::isnan(acn_cache.acn) || std::isnan(acn_cache.writhe)) {
            *acn = acn_cache.acn;
            *writhe = acn_cache.writhe;
            // An empty copy fails the size test in knot_moved_since_cache, which is what forces
            // the new measurement.
            acn_cache.positions.clear();
            return;
        }
        acn_cache.positions.assign(knot.bead_positions, knot.bead_positions + n);
        acn_cache.prev.assign(knot.prev_bead, knot.prev_bead + n);
        acn_cache.components = knot.component_count;
    }
    *acn = acn_cache.acn;
    *writhe = acn_cache.writhe;
}

// The corners run round the rectangle, so the polygon does not cross itself, and smooth shading
// blends the lower colours into the upper. The shade model belongs to the lighting group, so the
// caller's glPopAttrib restores it.
void draw_backdrop() {
    compute_backdrop_v();
    glShadeModel(GL_SMOOTH);
    glBegin(GL_POLYGON);
    for (int i = 0; i < 4; i++) {
        set_colour_rgba32(backdrop_colours[i]);
        glVertex3d(backdrop_corners[i].x, backdrop_corners[i].y, backdrop_corners[i].z);
    }
    glEnd();
}

}  // namespace

std::string overlay_acn_text() {
    double acn = 0, writhe = 0;
    acn_values(&acn, &writhe);
    char text[128];
    std::snprintf(text, sizeof text, "acn = %f, space writhe = %f", acn, writhe);
    return text;
}

void compute_backdrop_v() {
    if (!backdrop_follows_viewport) return;
    int vp[4] = {0, 0, 0, 0};
    if (specials_hooks.view_viewport) specials_hooks.view_viewport(vp);
    const double x = vp[0], y = vp[1], w = vp[2], h = vp[3];
    // A window depth of 0.999 lies just before the far end of the default range 0 to 1. With depth
    // testing on, the scene drawn earlier therefore stays in front of the backdrop.
    const double window[4][3] = {{x, y, 0.999}, {x + w, y, 0.999}, {x + w, y + h, 0.999}, {x, y + h, 0.999}};
    for (int i = 0; i < 4; i++) {
        double out[3] = {0, 0, 0};
        if (specials_hooks.unproject_camera) specials_hooks.unproject_camera(window[i], out);
        backdrop_corners[i] = {out[0], out[1], out[2]};
    }
}

void set_default_backdrop_colours() {
    const unsigned int low = anaglyph_mode ? 0xFF555555u : 0xFF884422u;
    const unsigned int high = anaglyph_mode ? 0xFF292929u : 0xFF330033u;
    backdrop_colours[0] = backdrop_colours[1] = low;
    backdrop_colours[2] = backdrop_colours[3] = high;
}

void set_view_caption(int line, const char* text) {
    if (line == 0) {
        for (char*& c : caption_lines) {
            std::free(c);
            c = nullptr;
        }
        return;
    }
    if (line != 1 && line != 2) return;
    std::free(caption_lines[line - 1]);
    caption_lines[line - 1] = text ? strdup(text) : nullptr;
}

// The readouts form one line in the overlay font; the lighting group is pushed and popped here,
// so the overlay alone (the knot zoo's cells) leaves the GL attribute stack as it found it.
void draw_info_overlay() {
    if (!show_flags || !graphics_enabled) return;
    const unsigned int f = show_flags;
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    if (anaglyph_mode || quad_stereo || split_window) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    set_colour_rgba32(overlay_text_colour);
    // Set anew for each draw, so whichever readout is switched on first gets the absolute
    // position.
    first_item = true;
    void* saved_font = specials_hooks.select_text_font ? specials_hooks.select_text_font(overlay_font) : nullptr;
    char text[128];
    if (f & 0x40) {
        if (energy_stale) {
            cached_energy = energy_function();
            energy_stale = 0;
        }
        const char* format = energy_format ? energy_format : "E = %f";  // checked when it was set
        std::snprintf(text, sizeof text, format, cached_energy);
        item(text);
    }
    // The temporary string lives until the end of this statement, long enough for item to draw it.
    if (f & 0x100) item(overlay_acn_text().c_str());
    if (f & 0x200) {
        // Measures component 0 alone; a knot without components shows 0 instead of asking for one.
        std::snprintf(text, sizeof text, "rog = %f", knot.component_count > 0 ? component_radius_of_gyration(0) : 0.0);
        item(text);
    }
    if (f & 0x10000) {
        item("Length (mx / mn : aver) =");
        for (int k = 0; k < knot.component_count; k++) {
            double ratio = 0, average = 0, total = 0;
            component_edge_stats(0, k, &ratio, &average, &total);
            std::snprintf(text, sizeof text, " (%.3f %.3f)", ratio, average);
            // Goes straight to the hook because item would put a comma before each component's
            // pair.
            if (specials_hooks.draw_text) specials_hooks.draw_text(0, text, 0, 0, 0);
        }
    }
    if (f & 0x80000) frame_rate_item();
    if (f & 0x100000) iteration_rate_item();
    if (f & 0x80) {
        double ax = 0, ay = 0, az = 0;
        matrix_to_euler_angles(&ax, &ay, &az, &view_matrix);
        std::snprintf(text, sizeof text, "%.1f %.1f %.1f", ax, ay, az);
        item(text);
    }
    if (f & 0x800) draw_backdrop();
    if (f & 0x8000000) {
        set_colour_rgba32(overlay_text_colour);  // the backdrop's corners changed the colour
        for (char* caption : caption_lines) {
            if (!caption || !specials_hooks.draw_text) continue;
            if (first_item) {
                item(caption);
            } else {
                // A caption after other text is appended without the comma that item would add.
                specials_hooks.draw_text(0, caption, 0, 0, 0);
            }
        }
    }
    if (specials_hooks.restore_text_font) specials_hooks.restore_text_font(saved_font);
    glPopAttrib();
}

// backdrop W C X Y Z: W's first letter p (position) or c (colour), its second letter a..d the corner.
static int backdrop_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    const char* w = argument_word(argv, 1, argc);
    if (w[0] && match_abbrev(w, "all")) return 0;
    // The second letter gives the index: "pc" is 'c' - 'a' = 2, the upper right corner. A
    // one-letter word gives 0 - 97 = -97 and an empty one -1, both refused below.
    int corner = w[0] ? w[1] - 'a' : -1;
    if (corner < 0 || corner > 3) {
        report_message("!Bad value for index.");
        return 0;
    }
    if (w[0] == 'p') {
        // doubles[0] belongs to the corner word itself, so the coordinates start at index 1.
        backdrop_corners[corner] = {doubles[1], doubles[2], doubles[3]};
    } else if (w[0] == 'c') {
        char spec[kWordSize];
        std::snprintf(spec, sizeof spec, "%s", argument_word(argv, 2, argc));
        int r = 0, g = 0, b = 0;
        if (!colour_spec_to_rgb_ints(spec, &r, &g, &b)) return 0;
        // Anaglyph mode keeps the backdrop grey by taking the plain mean: pure red 255, 0, 0
        // becomes 85, 85, 85.
        if (anaglyph_mode) r = g = b = (r + g + b) / 3;
        backdrop_colours[corner] = static_cast<unsigned>(r) | static_cast<unsigned>(g) << 8 |
                                   static_cast<unsigned>(b) << 16 | 0xFF000000u;
    } else {
        char message[64];
        std::snprintf(message, sizeof message, "!unknown option `%c'", w[0]);
        report_message(message);
        return 0;
    }
    // Reached only after a corner was changed; the refusals above return before it.
    params.dirty = 1;
    return 0;
}

void register_backdrop_command() { register_command("drop,backdrop", backdrop_command); }
