// The wiring of the scripting link's callbacks: the view's input handlers, the relaxation step,
// the knot drawing, window resizing and the invariants' scripts reach the Lua link here.
#include "app/wiring.h"

#include "core/reset.h"
#include "core/runtime.h"
#include "core/sound_signals.h"
#include "dynamics/relax_services.h"
#include "invariants/invariant_services.h"
#include "interop/lua.h"
#include "interop/lua_callbacks.h"
#include "interop/lua_functions.h"
#include "interop/midi.h"
#include "interop/openal_sound.h"
#include "interop/plugins.h"
#include "interop/process_links.h"
#include "interop/procomp.h"
#include "interop/speech_command.h"
#include "render/scene/draw_knot.h"
#include "render/scene/frame.h"
#include "ui/views/fun_scenes.h"
#include "ui/windows/input_hooks.h"
#include "ui/panel/panel_hooks.h"
#include "ui/windows/windows.h"

static uint64_t reset_procomp(uint64_t value) {
    procomp_reset_hook();
    return value;
}

// The sound layer's notes and speech for the modules below it, the exit's MIDI step, and the
// spatial sound of each relaxation step.
static void wire_sound_hooks() {
    sound_signals.open_notes = midi_open;
    sound_signals.close_notes = midi_close;
    sound_signals.note = midi_note;
    sound_signals.click = midi_click;
    sound_signals.notes_on = midi_is_open;
    sound_signals.say_text = say_text;
    set_exit_step(EXIT_CLOSE_SOUND, midi_close);
    relax_services.step_shown = oal_relaxation_step;
}

void wire_link_hooks() {
    wire_sound_hooks();
    view_frame_beginning.join(procomp_map_channels);
    set_panel_page_slot(PANEL_ADD_CHANNEL_SIMULATOR_OBJECTS, add_procomp_panel_objects);
    register_reset_hook(reset_procomp, "procomp");
    lua_program_functions = register_lua_program_functions;
    input_hooks.mouse = lua_mouse_callback;
    input_hooks.mouse_motion = lua_motion_callback;
    input_hooks.key = lua_keyboard_callback;
    input_hooks.keyboard = lua_special_key_callback;
    relax_services.step_phase = lua_relax_callback;
    relax_services.outside_forces = call_update_plugin;
    input_hooks.write_shared_params = shm_write_params;
    knot_draw_events.component.join(lua_draw_callback);
    resize_hook = lua_resize_callback;
    invariant_services.scripts_available = lua_interpreter_available;
    invariant_services.run_script = run_in_named_lua_vm;
    invariant_services.set_script_words = set_named_lua_vm_arguments;
}
