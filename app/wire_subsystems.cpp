// The wiring of the subsystem hooks (io/, invariants/, dynamics/, construct/ and the tools): each hook gets the function of the layer that serves it.
#include "app/wiring.h"
#include "core/interrupt_check.h"

#include "construct/tangle_calculator_link.h"
#include "dynamics/energy.h"
#include "dynamics/relax.h"
#include "dynamics/relax_services.h"
#include "export/psout.h"
#include "invariants/invariant_services.h"
#include "io/knot_file_services.h"
#include "io/knot_info.h"
#include "render/colour/colour.h"
#include "tangles/tangle_calculator.h"
#include "model/component_surgery.h"
#include "render/colour/component_style.h"
#include "render/colour/hue_colours.h"
#include "ui/text/alert.h"
#include "ui/camera/camera.h"
#include "ui/modes/modes.h"
#include "ui/text/txt.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

static void wire_knot_file_services() {
    // The information commands: window positions and hues; graph mode's listing has no
    // implementation yet, so its slot stays empty.
    knot_info_services.world_to_window = [](const double world[3], double window[3]) { world_to_screen(world, window); };
    knot_info_services.rgb_to_hsv = rgb_to_hsv;
    knot_info_services.write_postscript = write_postscript_named;
    knot_file_services.fix_component_twists = fix_component_twists;
    knot_file_services.set_component_hue_colours = set_component_hue_colours;
    knot_file_services.knot_energy = energy_function;
    set_surgery_hue_colour_hook(set_component_hue_colours);
}

// The code routine's labels are text objects in the scratch group, made with the linking-number
// settings while Lk = Tw + Wr is computed.
static bool crossing_labels_on() { return txt_xing_labels; }
static void begin_crossing_text(bool linking_numbers) {
    txt_linking_label_mode = linking_numbers;
    txt_use_scratch_group(true);
}
static void end_crossing_text() {
    txt_use_scratch_group(false);
    txt_linking_label_mode = false;
}
static void camera_world_to_window(const double world[3], double window[3]) { world_to_screen(world, window); }

static void wire_invariant_services() {
    invariant_services.world_to_window = camera_world_to_window;
    invariant_services.crossing_labels_on = crossing_labels_on;
    invariant_services.begin_crossing_labels = begin_crossing_text;
    invariant_services.crossing_label = txt_crossing_label;
    invariant_services.linking_number_label = txt_linking_number_label;
    invariant_services.end_crossing_labels = end_crossing_text;
    invariant_services.ask = alert_box;
    invariant_services.position_is_safe = position_is_safe;
    invariant_services.minimum_segment_distance = minimum_segment_distance;
}

// The relaxation's edit-mode magnet, camera flight, panel and exhibit state belong to the window
// layer; scenery, graph mode, the plug-ins, sound and the script's relax callback register
// themselves when they exist, so their slots stay empty.
static void flight_step() {
    if (camera_flying) fly_step();
}
static int dragged_bead_now() { return dragged_bead; }
static bool magnet_push_along_ray(Vec3* ray, int* sign) {
    if (!push_along_ray) return false;
    *ray = pick_ray_direction;
    *sign = push_sign;
    return true;
}
static bool panel_drawn_when_idle() { return panel_wanted && draw_panel_when_idle; }
static bool exhibit_stop() { return exhibit_stop_requested != 0; }

static void wire_relax_services() {
    relax_services.step_begins = flight_step;
    relax_services.colour_spec_to_rgb = colour_spec_to_rgb_array;
    relax_services.enable_magnet = enable_magnet;
    relax_services.dragged_bead = dragged_bead_now;
    relax_services.magnet_push = magnet_push_along_ray;
    relax_services.drag_point_moved = update_drag_point_window_position;
    relax_services.unattended_step = check_for_exhibit_interrupt;
    relax_services.show_run_state = draw_control_panel;
    relax_services.run_state_shown_first = panel_drawn_when_idle;
    relax_services.unattended_stop_requested = exhibit_stop;
    relax_services.user_interrupt = check_user_interrupt;
    install_interrupt_check(check_user_interrupt);
}

void wire_subsystem_hooks() {
    wire_knot_file_services();
    wire_invariant_services();
    wire_relax_services();
    tangle_calculator_link.run_string = run_tangle_calc_string;
}
