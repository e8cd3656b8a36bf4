// The main knot draw: one pass over the components per style chosen by knot_drawing_mode, then the
// decorations in a fixed order. It is the scene of the view frame and of the display functions
// that repeat it, and the drawing that file writers run with their own hooks installed, so every
// hookable face goes through draw_hooks and nothing here allocates.
#include "render/scene/draw_knot.h"

#include <GL/glu.h>
#include <cstdint>
#include <cstdio>

#include "construct/graph_services.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/timer.h"
#include "dna/dna_services.h"
#include "fourd/fourd.h"
#include "model/knot_flags.h"
#include "model/drawing_flags.h"
#include "model/knot_arrays.h"
#include "render/colour/hue_colours.h"
#include "render/tubes/cones.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_hooks.h"
#include "model/draw_mode.h"
#include "render/overlays/glyphs.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"
#include "render/tubes/radius_machine.h"
#include "render/overlays/scene_extras.h"
#include "render/tubes/smooth_tubes.h"
#include "render/lighting/surface_effects.h"
#include "render/scene/three_d_options.h"
#include "render/tubes/tube_cache.h"
#include "mesh/tube_mesh_rings.h"
#include "mesh/tube_mesher.h"
#include "mesh/tube_settings.h"
#include "render/tubes/tube_stream.h"

// Draws the knot by testing the bits of one mode word: at most one tube style, then cylinders or
// the glyph row, then beads, then the decorations. The pieces share state through params and
// through drawing_component and drawing_bead, which tell the drawing functions below where they
// are. Radii, resolution and hue range therefore have to be set before a component is drawn or its
// cache key is taken. Smooth tubes may be replayed from a cache instead of being computed.
// Subscribers join through knot_draw_events and knot_mode_pass, and the component ones can change
// the knot in the middle of the pass.
KnotDrawEvents knot_draw_events;

// The index is that of the lowest set bit, so 0x10000 gives passes[16]. With several bits set the
// lowest one wins, and a mode of 0 falls through to slot 31, the slot of 0x80000000. The array is
// static, so the returned reference stays valid for subscribers that join early.
Subscribers<>& knot_mode_pass(unsigned mode) {
    static Subscribers<> passes[32];
    int bit = 0;
    while (bit < 31 && !(mode & (1u << bit))) bit++;
    return passes[bit];
}

// Both ends are inclusive; draw_smooth_tubes clamps them to the existing components, so these
// defaults select every one.
int first_tube_component = 0, last_tube_component = 1000000000;
double last_tube_radius = 0.9, last_cylinder_radius = 0.06;


// True when at least one of the bits is set, not only when all are; callers pass masks such as 0x2
// | 0x8.
static bool has(unsigned mode, unsigned bits) { return (mode & bits) != 0; }

// While progressive drawing is on, a range ends at most head_count beads after the component's
// first bead (summed in 64 bits: head takes any int, 2^31 - 1 too).
static int head_limited(int first_of_component, int end) {
    // With first_of_component 100 and head_count 5 the limit is 105, so a range ending at 199 is
    // cut to 105 and one ending at 103 is kept. The narrowing cast is reached only when the limit
    // lies below end, which is itself an int.
    const int64_t limit = static_cast<int64_t>(first_of_component) + head_count;
    if (head_enabled && limit < end) return static_cast<int>(limit);
    return end;
}

// Everything the tube of a component depends on, for the screen's mesh cache.
static uint64_t tube_key(const ComponentRecord& c, int start, int end) {
    // The key hashes values, including the bead coordinates themselves, so moving a bead changes
    // it without any dirty flag. A new parameter that alters the tube's shape must be added here,
    // or a stale tube would be replayed.
    uint64_t k = key_mix(kKeySeed, &tube_geometry_generation, sizeof tube_geometry_generation);
    const double reals[] = {params.sradius, params.bezcpp, params.twist, params.vcphi, params.vcA};
    const int ints[] = {c.first_bead, c.last_bead, c.closed, start,           end,        params.nsegments,
                        params.ncurve, params.match, params.atw, params.twalign, params.vcn, params.PanicAllow};
    k = key_mix(k, reals, sizeof reals);
    k = key_mix(k, ints, sizeof ints);
    return key_mix(k, &knot.bead_positions[c.first_bead],
                   sizeof(Vec3) * static_cast<std::size_t>(c.last_bead - c.first_bead + 1));
}

// The smooth tube of one component: Bezier corners of its beads fed to the path emitter, with the
// open-end sections of an open component and the seam-matched closing of a closed one.
static void draw_smooth_tube_component(int i, unsigned mode, bool screen_cache) {
    ComponentRecord& c = knot.component_table[i];
    // Must come before tube_key, which hashes params.sradius.
    if (multi_valued_cylinders) params.sradius = c.cylinder_radius;
    begin_smooth_tube_component(i);
    int start, end;
    if (c.closed) {
        start = c.first_bead;
        end = c.last_bead;
        hue_range = 360;
    } else {
        // An open tube runs from the second bead to the last but one: beads 10 to 19 give 11 to
        // 18, where a closed component gives 10 to 19.
        start = knot.next_bead[c.first_bead];
        end = knot.prev_bead[c.last_bead];
        hue_range = open_hue_maximum;
    }
    end = head_limited(c.first_bead, end);
    // A closed tube cut short by progressive drawing does not reach its last bead, so it is not
    // joined to its start.
    bool closing = c.closed && end == c.last_bead;
    bool cached = false;
    if (screen_cache) {
        uint64_t key = tube_key(c, start, end);
        int faces;
        double best, test;
        // A still tube that was streamed whole is drawn again from its buffers; the recorded mesh
        // serves the tubes the stream cannot draw.
        cached = tube_stream_replay(i, key, &faces, &best, &test) ||
                 (!tube_stream_holds(i, key) && tube_cache_replay(i, key, &faces, &best, &test));
        if (!cached) tube_stream_expect(i, key);
        // A replay skips draw_smooth_tube_rings, so the results that later code may read are put
        // back here. The twist values are restored only for a closing tube; otherwise params keeps
        // what it had.
        if (cached) {
            params.par_Npoly = faces;
            drawing_bead = end;
            if (closing) {
                params.best_twist = best;
                params.test_twist = test;
            }
        }
    }
    if (!cached) {
        draw_smooth_tube_rings(i, start, end, closing);
        if (screen_cache) tube_stream_keep(i, params.par_Npoly, params.best_twist, params.test_twist);
        tube_cache_finish(params.par_Npoly, params.best_twist, params.test_twist);
    }
    glsl_set(0);
    if (has(mode, 0x40000)) draw_component_arrows(i);
}

static void draw_smooth_tubes(unsigned mode) {
    // When cylinders (0x2) or lines (0x8) are drawn in the same pass, the hue colouring runs only
    // if they use it too. Mode 0x3 with ccmode 4 skips it, because the cylinders then take their
    // colours from the same component records.
    if (params.scmode == 2 && (params.ccmode == 2 || !has(mode, 0x2 | 0x8))) set_component_hue_colours(1);
    // The per-component callback may run command lines that change the knot, so the range and
    // each record are read after it.
    knot_draw_events.component.announce(0, -1);
    // An empty knot gives last = -1, so the loop does not run and the cache is not consulted.
    int first = first_tube_component < 0 ? 0 : first_tube_component;
    int last = knot.component_count - 1 < last_tube_component ? knot.component_count - 1 : last_tube_component;
    bool screen_cache = last >= first && tube_cache_usable() && !radius_machine_in_use();
    for (int i = first; i <= last; i++) {
        if (knot.component_table[i].attributes & kComponentHidden) continue;
        drawing_component = i;
        if (!knot_draw_events.component.empty()) {
            knot_draw_events.component.announce(1, i);
            // The value of last was fixed before the loop, so a callback that removed components
            // could leave i past the end of the table.
            if (i >= knot.component_count) break;
        }
        ComponentRecord& c = knot.component_table[i];
        glsl_set(1);
        set_glsl_component_colours(c.red, c.green, c.blue);
        // The counts are written into params and stay there after the loop. Without this option
        // draw_knot has already made the update once for the whole pass.
        if (per_component_tube_resolution) {
            params.nsegments = c.nseg;
            params.ncurve = c.ncur;
            update_thing_for_ncur_nseg();
        }
        draw_smooth_tube_component(i, mode, screen_cache);
    }
    last_tube_radius = params.sradius;
}

static void draw_tube_mesh(unsigned mode) {
    if (params.scmode == 2 && (params.ccmode == 2 || !has(mode, 0x2 | 0x8))) set_component_hue_colours(1);
    // The mesher draws to the screen functions, not the active hooks.
    tube_callbacks = TubeCallbacks{nullptr,    OpenGL_begin_quad, OpenGL_begin_polygon, OpenGL_begin_triangles,
                                   OpenGL_end, OpenGL_vertex,     OpenGL_normal};
    for (int i = 0; i < knot.component_count; i++) {
        const ComponentRecord& c = knot.component_table[i];
        if (params.scmode == 1) use_material(0);
        else if (params.scmode == 2 || params.scmode == 4)
            set_material_colour("smoothtubes", nullptr, 3, c.red, c.green, c.blue);
        drawTube(i);
    }
    if (graphics_enabled) {
        // Asked only with graphics enabled, as glGetError needs a current context. It reports a
        // recorded error that may come from GL calls made before this function. gluErrorString can
        // return null for a code it does not know, hence the empty text.
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) {
            const GLubyte* what = gluErrorString(e);
            print_format("\n\n *** OpenGL Error: %s\n\n", what ? reinterpret_cast<const char*>(what) : "");
        }
    }
}

static void draw_curvature_frame_tubes() {
    for (int i = 0; i < knot.component_count; i++) {
        const ComponentRecord& c = knot.component_table[i];
        drawing_component = i;
        params.par_Npoly = 0;
        if (params.scmode == 1) use_material(0);
        else if (params.scmode == 2 || params.scmode == 4)
            set_material_colour("smoo", nullptr, 3, c.red, c.green, c.blue);
        int span = c.last_bead - c.first_bead;
        // The size equals ncurve times the number of beads: beads 0 to 9 with ncurve 5 give 5 * 9
        // + 5 = 50.
        initialize_fancy_drawing(params.ncurve * span + params.ncurve);
        const Vec3* p = knot.bead_positions;
        int j = c.first_bead;
        // This takes three steps more than there are beads, 13 for 10 beads. The index follows
        // next_bead rather than counting up, so a closed component wraps round to its first beads.
        for (int k = 0; k < span + 4; k++) {
            frenet_draw_curved_cylinder(&p[j], &p[knot.prev_bead[j]], &p[knot.next_bead[j]]);
            j = knot.next_bead[j];
        }
    }
}

static void draw_cylinders(unsigned mode) {
    if (graphics_enabled && params.ccmode == 1) use_material(7);
    if (params.ccmode == 2) set_component_hue_colours(1);
    const Vec3* p = knot.bead_positions;
    for (int i = 0; i < knot.component_count; i++) {
        const ComponentRecord& c = knot.component_table[i];
        if (c.attributes & kComponentHidden) continue;
        drawing_component = i;
        if (multi_valued_cylinders) params.cradius = c.cylinder_radius;
        if (params.ccmode == 2 || params.ccmode == 4) set_material_colour("cyl", nullptr, 3, c.red, c.green, c.blue);
        // A single bead has no neighbour to join, so there is no segment to draw.
        if (c.first_bead == c.last_bead) continue;
        // Each step draws from bead j to its successor. A closed component of 10 beads gets 10
        // segments, the last one returning to the first bead; an open one stops a bead earlier and
        // gets 9.
        int end = c.closed ? c.last_bead : knot.prev_bead[c.last_bead];
        end = head_limited(c.first_bead, end);
        for (int j = c.first_bead; j <= end; j++) {
            drawing_bead = j;
            int next = knot.next_bead[j];
            // Plain cylinders win when both 0x2 and 0x4 are set. The bevelled form also needs the
            // bead before and the bead after the segment.
            if (has(mode, 0x2)) draw_cylinder_segment(params.cradius, &p[j], &p[next]);
            else draw_bevelled_cylinder(&p[knot.prev_bead[j]], &p[j], &p[next], &p[knot.next_bead[next]], params.cradius);
        }
    }
    last_cylinder_radius = params.cradius;
}

static void draw_decorations(unsigned mode) {
    if (has(mode, 0x40000000)) drawKnotShadow(shadow_component);
    if (has(mode, 0x20000000)) knot_mode_pass(0x20000000).announce();
    if (has(mode, 0x20)) draw_beads_as_points();
    if (has(mode, 0x80)) draw_clusters();
    if (has(mode, 0x4000)) draw_anchors();
    // Bit 0x8000 marks the lights, which draw nothing.
    if (has(mode, 0x8)) {
        if (params.scmode == 2 && params.ccmode == 2) set_component_hue_colours(1);
        draw_knot_as_lines();
    }
    if (has(mode, 0x10000)) knot_mode_pass(0x10000).announce();
    if (has(mode, 0x4000000)) knot_mode_pass(0x4000000).announce();
    if (has(mode, 0x20000)) draw_eofill_polygon();
    if (has(mode, 0x80000)) knot_mode_pass(0x80000).announce();
    if (has(mode, 0x100000)) knot_mode_pass(0x100000).announce();
    if (has(mode, 0x200000)) draw_knobs();
    if (has(mode, 0x10000000)) drawKnotNew();
    // Not tied to a mode bit, but reached only when draw_knot gets as far as the decorations: the
    // custom drawing, the graph and an empty knot return earlier.
    knot_draw_events.after_decorations.announce();
    if (has(mode, 0x400000)) {
        use_material(2);
        draw_bptriads();
    }
    if (has(mode, 0x1000000 | 0x2000000)) {
        use_material(1);
        for (int i = 0; i < knot.bead_count; i++) {
            Vec3 v;
            // The scaled velocity itself is the point handed to the sphere; the bead's position is
            // not added.
            mult_vector(&v, &knot.bead_velocities[i], params.par0);
            draw_bead_sphere(params.bradius, &v);
        }
    }
    if (has(mode, 0x40)) {
        use_material(2);
        for (int i = 0; i < knot.bead_count; i++)
            draw_cone_segment(&knot.bead_positions[i], &knot.bead_forces[i], params.fscale, 7, 22, 42, 12);
    }
}

void draw_knot() {
    if (cbc_mode) {
        customBeadsCylsDraw();
        return;
    }
    frame_time = elapsed_T_start();
    if (!per_component_tube_resolution) update_thing_for_ncur_nseg();
    // A loaded 4D object is drawn even without beads. This return leaves npoly and the dirty flags
    // untouched.
    if (knot.bead_count == 0 && !fourd_object_loaded) return;
    params.npoly = 0;
    bool textured = texture_on && graphics_enabled;
    if (textured) glEnable(GL_TEXTURE_2D);
    if (params.HVA) {
        draw_a_graph();
        // Texturing is not left on for whatever is drawn after the graph.
        if (textured) glDisable(GL_TEXTURE_2D);
        return;
    }
    // Read once, so a command line run by a component callback cannot switch styles halfway
    // through this pass.
    const unsigned mode = static_cast<unsigned>(knot_drawing_mode);
    // The first matching bit decides, so 0x1 hides the other tube styles. Cylinders and beads are
    // tested separately and can be combined with it: 0x13 draws tubes, cylinders and beads.
    if (has(mode, 0x1)) draw_smooth_tubes(mode);
    else if (has(mode, 0x800000)) draw_tube_mesh(mode);
    else if (has(mode, 0x200)) draw_curvature_frame_tubes();
    else if (has(mode, 0x800)) draw_4d();

    if (has(mode, 0x2 | 0x4)) draw_cylinders(mode);
    else if (has(mode, 0x100)) draw_glyph_test_row();

    if (has(mode, 0x10))
        for (int i = 0; i < knot.component_count; i++) {
            if (knot.component_table[i].attributes & kComponentHidden) continue;
            glsl_set(2);
            draw_component_beads(i);
            glsl_set(0);
        }
    draw_decorations(mode);
    if (textured) glDisable(GL_TEXTURE_2D);
    // Cleared only after a complete pass; the early returns above leave both flags as they were.
    params.locdirty = 0;
    params.dirty = 0;
}
