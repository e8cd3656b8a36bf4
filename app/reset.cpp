// Owns the reset's fixed order, which reaches every layer, and the general commands of the same
// family (reset, record, chkmouse, NONPROP). The reset never fails: each module reports its own problems.
#include "app/reset.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/construction_buffer.h"
#include "core/command.h"
#include "core/module_state.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/startup_options.h"
#include "dna/dna_services.h"
#include "dynamics/forces.h"
#include "dynamics/masses.h"
#include "dynamics/relax.h"
#include "export/psout.h"
#include "fourd/fourd.h"
#include "model/auto_colour.h"
#include "lattice/lattice_services.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "scenery/dla.h"
#include "scenery/wavefront.h"
#include "model/draw_mode.h"
#include "render/scene/gl_state.h"
#include "render/scene/render_services.h"
#include "render/stereo/stereo.h"
#include "ui/camera/camera.h"
#include "ui/modes/modes.h"
#include "ui/events/timed_commands.h"
#include "core/timer.h"
#include "ui/windows/windows.h"

namespace {

// What joined the place, then the module state registered there.
void step(ResetPlace place) {
    // The joined steps run before the registered state is reset, so they can still see the old
    // values of that state. Swapping the two lines would take that away from them.
    announce_reset_place(place);
    reset_module_states(place);
}

// Only the first word is looked up, while the full line is executed: "vport map 1 0" checks
// "vport". A line without a space is looked up whole, because find then returns npos. An unknown
// command is skipped silently.
void run_if_known(const char* line) {
    std::string word = line;
    word = word.substr(0, word.find(' '));
    if (command_exists(word.c_str())) execute_command_line(line);
}

}  // namespace

// Walks the numbered steps in order, letting modules act at each place through step(). The words
// keepview and sliders return early; all, dclean and clean only add work to the full pass. A null
// word counts as empty.
void reset_command(const char* word_in) {
    const std::string word = word_in ? word_in : "";
    const char* w = word.c_str();

    // 1. Flags of the file reader and writer, the drawing code and the crossing finder.
    step(RESET_STEP_1);

    // 2.
    if (match_abbrev(w, "keepview")) {
        // Nothing in this function clears the flag, so later resets also leave viewport,
        // perspective and look-at alone. By now step 1 has already run.
        keep_view = 1;
        std::printf("not allowing change of view parameters in reset");
        // The message has no newline, so without the flush a buffered terminal could hold it back.
        std::fflush(stdout);
        return;
    }

    // 3.
    run_reset_hooks(0);
    step(RESET_STEP_3);
    if (!timers_survive_reset) resetTimers();

    // 4.
    if (match_abbrev(w, "sliders")) {
        // The full pass reaches this same place in step 26, so "reset sliders" shares its code.
        // The hooks, step 3 and the timer reset have already run by this point.
        step(RESET_STEP_4_26);
        return;
    }

    // 5.
    step(RESET_STEP_5);

    // 6.
    step(RESET_STEP_6);

    // 7.
    step(RESET_STEP_7);

    // 8.
    if (match_abbrev(w, "all") || match_abbrev(w, "dclean")) {
        delete_component(0, "all", 1);
        temporary_location.clear();
    }

    // 9. From here on the modules' own messages do not show (until the user's alias has run).
    set_knot_name(nullptr);
    params.silent = 1;
    step(RESET_STEP_9);

    // 10.
    if (graphics_enabled) run_if_known("panel on");

    // 11.
    step(RESET_STEP_11);
    step(RESET_STEP_11_AFTER_MODE);

    // 12.
    step(RESET_STEP_12);

    // 13.
    if (knot.bead_count >= 2) set_reciprocal_masses(0, knot.bead_count - 1, 1.0);
    step(RESET_STEP_13);

    // 14.
    if (!graphics_enabled) {
        set_draw_method("nothing");
    } else {
        reset_dla(0);
        init_wavefront_defaults();
        reset_bptriad_defaults();
        reset_value_plot();
        if (!timers_survive_reset) reset_tfuncs(0, true);
        // OpenGL state belongs to the current context, so the view window is selected before the
        // GL calls below.
        select_view_window();
        glEnable(GL_LIGHTING);
        glDisable(GL_SCISSOR_TEST);
        run_if_known("vport map 1 0");
        if (!keep_view) {
            const WindowRecord& v = window_table[VIEW_WINDOW];
            glViewport(0, 0, v.width, v.height);
            set_eye_geometry(v.width, v.height);
        }
        set_draw_method("normal");
        set_blending_functions("off");
        glDisable(GL_CULL_FACE);
        set_depth_test();
        set_clear_buffers("zf");
        set_double_buffering(1);
        build_material_lists();
        step(RESET_STEP_14_GRAPHICS);
    }

    // 15.
    step(RESET_STEP_15);
    set_idle_function("", 0);

    // 16.
    step(RESET_STEP_16);
    set_4d_projection_mode(0, "persp", 1);
    set_4d_axes_option("axes", "x", "y", "z", "w", 5);

    // 17.
    step(RESET_STEP_17);

    // 18.
    run_if_known("colour init");
    step(RESET_STEP_18);

    // 19. Every parameter to its default, except the two that say how complaints end.
    int panic = params.panic, duc = params.duc;
    // This step may overwrite panic and duc, which is why they were copied just before. They are
    // put back only in step 23, so steps 19 to 22 run with the defaults.
    step(RESET_STEP_19);
    params.silent = 1; // the defaults clear it; it stays set until the user's alias has run

    // 20.
    if (graphics_enabled) set_clear_colour(params.background);

    // 21.
    step(RESET_STEP_21);

    // 22.
    step(RESET_STEP_22);

    // 23.
    unsigned int background = start_background;
    if (startup_options.left_right_buffers || startup_options.vj_mode || stereo_or_anaglyph_on()) {
        // Clearing start_background as well as the local copy makes the black background last:
        // later resets start from 0 too, even if these modes are off by then.
        start_background = 0;
        background = 0;
    }
    params.panic = panic;
    params.duc = duc;
    step(RESET_STEP_23);
    // Set after step 23 so that nothing joined there can override it; step 24 then passes the same
    // value to GL.
    params.background = background;

    // 24.
    if (graphics_enabled) {
        set_clear_colour(background);
        if (!keep_view) {
            // The two depth arguments follow the viewing distance: a v_dist of 18 gives 11 and 38.
            set_perspective(1, params.fov, params.v_dist - 7, params.v_dist + 20, 3, nullptr, nullptr, nullptr);
            set_look_at(0, nullptr, nullptr);
        }
        auto_colour_components();
        step(RESET_STEP_24_GRAPHICS);
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        if (glIsEnabled(GL_FOG)) glDisable(GL_FOG);
    }

    // 25. The reset itself causes no redraw.
    if (match_abbrev(w, "clean") || match_abbrev(w, "dclean")) {
        check_for_dirt();
        params.dirty = 0;
    }

    // 26.
    relaxation_running = 0;
    step(RESET_STEP_4_26);

    // 27. The user's own defaults.
    params.silent = 1;
    // Runs last, so the user's settings override every default set above. Messages return only
    // afterwards, and silent ends at 0 whatever it was before the reset.
    execute_command_line(".user-reset");
    params.silent = 0;
}

static int reset_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // argc leaves out the command name, so argv[1] is the first argument and exists only when argc
    // is at least 1.
    std::string word = argc >= 1 ? argv[1] : "";
    reset_command(word.c_str());
    return 1;
}

static int record_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    std::string name = argv[1], command = argv[2];
    record_information(name.c_str(), command.c_str(), argc);
    return 1;
}

// Accepts the command with any arguments, does nothing and returns 1 like the other handlers here.
static int chkmouse_handler(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

static int nonprop_handler(char[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    // Needs exactly three arguments, each with at least one of the two low type bits set;
    // otherwise it prints the usage and leaves the scaling unchanged.
    if (argc != 3 || !(types[0] & 3) || !(types[1] & 3) || !(types[2] & 3)) {
        print_text("usage: NONPROP x y z\n");
        return 1;
    }
    // Unlike argv, doubles and types start at the first argument: "NONPROP 1 1 2" stores
    // doubles[0] to doubles[2] as 1, 1 and 2.
    for (int k = 0; k < 3; k++) permanent_nonprop_scaling[k] = doubles[k];
    print_format("PERMANENT non-proportional scaling set to %f, %f, %f\n", doubles[0], doubles[1], doubles[2]);
    return 1;
}

void register_reset_commands() {
    register_command("reset", reset_handler);
    register_command("record", record_handler);
    register_command("chkmouse", chkmouse_handler);
    register_command("NONPROP", nonprop_handler);
}
