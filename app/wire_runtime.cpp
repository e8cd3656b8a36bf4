// The wiring of the runtime hooks (core/): each hook gets the function of the layer that serves it.
#include "app/wiring.h"

#include "core/command.h"
#include "core/condition_readers.h"
#include "core/output.h"
#include "io/knot_sequence.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/screen_size.h"
#include "core/vec.h"
#include "dynamics/energy.h"
#include "dynamics/relax.h"
#include "invariants/alexander.h"
#include "invariants/crossings.h"
#include "invariants/measures.h"
#include "lattice/lattice_services.h"
#include "interop/lua.h"
#include "model/component_pairs.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "render/colour/colour.h"
#include "render/stereo/stereo.h"
#include "ui/windows/console.h"
#include "ui/windows/graphics_init.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel.h"
#include "ui/events/timed_commands.h"
#include "ui/windows/windows.h"

// Printed text reaches the command window's console (unless the capture stack takes it).
static void wire_output_sink() {
    // Starts zeroed, so a member added to OutputSink but not set here is null instead of garbage.
    OutputSink sink = {};
    sink.console_write = console_text_write;
    sink.set_column_mode = [](int on) { console_column_mode = on; };
    install_output_sink(sink);
}

static void wire_executor_hooks() {
    ExecutorHooks hooks = {};
    // Reads lua_line_mode at each call, so a mode switched on after the wiring is seen; any
    // nonzero value counts as on.
    hooks.line_mode_on = [] { return lua_line_mode != 0; };
    hooks.run_line = lua_executor_hook;
    // Only the packed colour is wanted, so the other outputs are passed as null. The spec is a
    // plain char*, so callers need a writable buffer, not a string literal.
    hooks.parse_colour = [](char* spec, unsigned int* packed) {
        return parse_colour_spec(spec, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 packed) != 0;
    };
    // Raises the flag again for every typed line; nothing here lowers it.
    hooks.typed_line_read = [] { undo_armed = 1; };
    install_executor_hooks(hooks);
}

// The measures this build has no owner for (the knot sequence reader) stay empty: their
// conditions say so.
static void wire_condition_readers() {
    ConditionReaders r = {};
    // Plain variables are wrapped in lambdas so that a condition gets the value at the moment it
    // is tested, not the one at start-up.
    r.bead_count = [] { return knot.bead_count; };
    r.component_count = [] { return knot.component_count; };
    r.bounding_box = bounding_box;
    r.radius_about_origin = knot_radius_about_origin;
    r.diameter = knot_diameter;
    r.same_component_boxes = same_component_boxes;
    r.thickness = knot_thickness;
    r.athickness = athickness_value;
    r.midpoint_gauss_acn = midpoint_gauss_acn;
    r.determinant_at_minus_one = determinant_at_minus_one;
    r.minimum_segment_distance = minimum_segment_distance;
    r.energy = energy_function;
    r.crossing_count = crossing_count;
    r.position_is_safe = position_is_safe;
    r.components_separated = components_separated;
    r.knot_is_tight = clk_knot_is_tight;
    r.knot_moving = [] { return relaxation_running; };
    r.two_colour_view = [] { return anaglyph_mode; };
    r.split_window = [] { return split_window; };
    r.two_eye_view = stereo_or_anaglyph_on;
    r.accum_buffer_usable = [] { return accum_buffer_usable; };
    // Writes both outputs unchecked, so neither pointer may be null. The width comes from the
    // window table's record, which set_view_record_width in app/wire_stereo.cpp can overwrite:
    // after it stores 400 for an 800-wide window, this reports 400.
    r.view_window_size = [](int* width, int* height) {
        *width = window_table[VIEW_WINDOW].width;
        *height = window_table[VIEW_WINDOW].height;
    };
    // Idling is judged by whether an idle callback is registered, whatever that callback does.
    r.idling = [] { return current_idle_callback() != nullptr; };
    r.max_pending_event_delay = max_pending_event_delay;
    r.sequence_end_reached = sequence_end_reached;
    install_condition_readers(r);
}

// Each of the three helpers builds its table locally and installs it last, so a new hook must be
// assigned before the install call in its helper.
void wire_runtime_hooks() {
    wire_output_sink();
    wire_executor_hooks();
    wire_condition_readers();
    set_controls_existed_check(control_panel_existed);
    // Exit steps are told apart by their slot; the sound layer's midi_close is registered under
    // EXIT_CLOSE_SOUND, so the two do not collide.
    set_exit_step(EXIT_CONTROLS_MEMO, write_panel_memo_at_exit);
    set_screen_size_reader(glut_screen_size);
}
