// The select command: per-component hover texts and click commands (mode 4), the flex preview on
// hovered beads (mode 3), the overlay glyph scale and the edit-mode callback prefix.
#include "ui/modes/select_command.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "dynamics/bead_deletion.h"
#include "model/knot_arrays.h"
#include "ui/windows/console.h"
#include "ui/modes/edit_mode.h"
#include "ui/modes/edit_overlay.h"
#include "ui/modes/modes.h"
#include "ui/camera/trackball.h"
#include "ui/text/txt_overlay.h"
#include "ui/windows/windows.h"

// Gives knot components hover texts and click commands in the view window, and gives hovered beads
// a flex display. The select command chooses a mode and installs its passive, drag and button
// callbacks together. Hovering picks what is under the pointer and sets select_pass_to_view, which
// the button and drag callbacks read to decide whether the trackball gets the event. A click
// command runs on release, when the component held at the press is still selected. The action
// table is indexed by component number, and the held numbers are dropped whenever the knot
// changes.
SelectionAction* selection_action = nullptr;
int selection_action_count = 0;
int select_mode = 0;
int selected_component = -1;
static int pressed_component = -1;
unsigned char select_pass_to_view = 1;

// The last drawn hover state. The move callbacks compare against these so that the view is redrawn
// when the target changes, not on every pointer event.
static int last_selected_component = -1;
static int last_hover_kind = HOVER_NONE;

// The pointers are nulled after freeing, so an entry can be freed again or refilled without a
// double free.
static void free_entry(SelectionAction& e) {
    std::free(e.command);
    std::free(e.hover_text);
    e.command = e.hover_text = nullptr;
}

// The caller owns the copy and releases it through free_entry. The result is null when memory runs
// out, which the readers of an entry must allow for.
static char* copy_text(const char* s) {
    size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, s, n);
    return p;
}

// The table follows the component capacity at the time of use; growing it discards every action
// because slot numbers of a larger table need not mean the same components.
static void allocation_selection_action() {
    const int capacity = knot.component_capacity;
    // The table never shrinks. When it is replaced, calloc leaves both strings of every entry
    // null, and a failed allocation sets the count to 0 so that index checks against it reject
    // every slot.
    if (selection_action_count >= capacity) return;
    for (int k = 0; k < selection_action_count; k++) free_entry(selection_action[k]);
    std::free(selection_action);
    selection_action = static_cast<SelectionAction*>(std::calloc(static_cast<size_t>(capacity), sizeof(SelectionAction)));
    selection_action_count = selection_action ? capacity : 0;
}

static int highlighted_component() { return select_mode == 4 ? selected_component : -1; }

void mouseMoveSelect(int x, int y) {
    selected_component = -1;
    select_pass_to_view = 1;
    select_something(x, y);
    // The old hover text is cleared before the new target is examined, so empty space or a
    // component without a table slot shows none.
    txt_set_hover_text(nullptr, x, y);
    if (hover_kind == HOVER_CYLINDER && hover_index >= 0 && hover_index < knot.bead_count) {
        selected_component = component_of_bead(hover_index);
        select_pass_to_view = 0;
        if (selected_component >= 0 && selected_component < selection_action_count)
            txt_set_hover_text(selection_action[selected_component].hover_text, x, y);
    }
    if (selected_component != last_selected_component) {
        last_selected_component = selected_component;
        redisplay_view_window();
    }
}

// Press and release form one click: the press stores the component, and the release runs its
// command if the same one is still selected. Pressing on 2 and releasing on 3 runs nothing.
void mouseUpDownSelect(int button, int state, int x, int y) {
    if (select_pass_to_view) {
        trackball_mouse_up_down(button, state, x, y);
        return;
    }
    if (state == 0) {  // GLUT_DOWN
        pressed_component = selected_component;
        return;
    }
    const int k = selected_component;
    if (k >= 0 && k == pressed_component && selection_action && k < selection_action_count &&
        selection_action[k].command) {
        // The command is copied out of the table first because running it may itself be a select
        // command that frees this entry. strncpy writes no terminator when the text fills the
        // limit, hence the explicit zero.
        std::strncpy(text_buffer, selection_action[k].command, sizeof text_buffer - 1);
        text_buffer[sizeof text_buffer - 1] = 0;
        execute_command_line(text_buffer);
    }
    select_pass_to_view = 1;
    pressed_component = selected_component = -1;
}

void mouseDragSelect(int x, int y) {
    if (select_pass_to_view) {
        view_mouse_motion(x, y);
        return;
    }
    mouseMoveSelect(x, y);
    // mouseMoveSelect sets this flag back to 1 once the pointer leaves the component. It is forced
    // to 0 so that the release still reaches the select code rather than the trackball, which
    // never saw the press.
    select_pass_to_view = 0;
    // A release away from the pressed component must run nothing.
    if (selected_component != pressed_component) {
        selected_component = -1;
        txt_set_hover_text(nullptr, x, y);
    }
}

void mouseMoveBFACF(int x, int y) {
    select_pass_to_view = 1;
    select_something(x, y);
    if (hover_kind == HOVER_BEAD) {
        select_pass_to_view = 0;
        use_flex_hover_display();
    }
    if (hover_kind != last_hover_kind) {
        last_hover_kind = hover_kind;
        redisplay_view_window();
    }
}

// A press on a bead is kept from the trackball, and its release hands the mouse back to the view.
// No stored command runs in this mode.
void mouseUpDownBFACF(int button, int state, int x, int y) {
    if (select_pass_to_view) {
        trackball_mouse_up_down(button, state, x, y);
        return;
    }
    if (state == 0) {
        pressed_component = selected_component;
        return;
    }
    select_pass_to_view = 1;
    pressed_component = selected_component = -1;
}

static void mouseDragBFACF(int x, int y) {
    if (select_pass_to_view) {
        view_mouse_motion(x, y);
        return;
    }
    mouseMoveBFACF(x, y);
    select_pass_to_view = 0;
    if (selected_component != pressed_component) {
        selected_component = -1;
        txt_set_hover_text(nullptr, x, y);
    }
}

// A null motion leaves the present drag callback in place, while a null passive is passed on and
// removes the hover callback.
static void install_select_callbacks(void (*passive)(int, int), void (*motion)(int, int),
                                     void (*mouse)(int, int, int, int)) {
    if (!graphics_enabled) return;
    install_view_passive_motion(passive);
    if (motion) install_view_motion(motion);
    install_view_mouse(mouse);
}

static int set_selection(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int count) {
    const char* w = count >= 1 ? argv[1] : "";
    if (graphics_enabled) select_view_window();
    if (count >= 1 && (match_abbrev(w, "off") || match_abbrev(w, "init"))) {
        // Both words turn selection off, but init also frees the stored strings. The table itself
        // stays allocated with empty entries.
        if (w[0] == 'i' && selection_action)
            for (int k = 0; k < selection_action_count; k++) free_entry(selection_action[k]);
        select_mode = 0;
        install_select_callbacks(nullptr, view_mouse_motion, trackball_mouse_up_down);
        selected_component = -1;
    } else if (count >= 1 && match_abbrev(w, "on")) {
        allocation_selection_action();
        set_edit_targets("c");
        select_mode = 4;
        install_select_callbacks(mouseMoveSelect, mouseDragSelect, mouseUpDownSelect);
    } else if (count >= 1 && match_abbrev(w, "z")) {
        if (graphics_enabled) install_view_mouse(mouseUpDownSelect);
    } else if (count >= 1 && match_abbrev(w, "bfacf")) {
        edit_callbacks_on = 1;
        set_edit_targets("bc");
        select_mode = 3;
        install_select_callbacks(mouseMoveBFACF, mouseDragBFACF, mouseUpDownBFACF);
    } else if (count >= 1 && match_abbrev(w, "action")) {
        // Stored commands run later, outside the secure context that stored them.
        if (secure_mode) {
            report_message("!secure mode: select action not allowed");
            return 1;
        }
        allocation_selection_action();
        // For `select action 2 text cmd`, ints[1] is 2, argv[3] is the hover text and argv[4] the
        // command.
        const int k = ints[1];  // numbers are indexed from the keyword: ints[0] is argv[1]
        // The capacity and the table size are both tested: the table may be larger than the
        // present capacity, or have size 0 after a failed allocation.
        if (k < 0 || k >= knot.component_capacity || k >= selection_action_count) {
            report_message("!Bad value for component number");
            return 1;
        }
        if (count < 3) return 1;
        free_entry(selection_action[k]);
        selection_action[k].hover_text = copy_text(argv[3]);
        selection_action[k].command = copy_text(count >= 4 ? argv[4] : "");
    } else if (!std::strcmp(w, "scale")) {
        if (count == 1) print_formatted_double("select scale is %f\n", select_scale);
        else if (count == 2) select_scale = doubles[1];
    } else if (!std::strcmp(w, "callback")) {
        if (secure_mode) {
            report_message("!secure mode: select callback not allowed");
            return 1;
        }
        std::strncpy(select_callback, count >= 2 ? argv[2] : "", sizeof select_callback - 1);
        select_callback[sizeof select_callback - 1] = 0;
    } else {
        report_formatted_string("!unknown option `%s'", w);
    }
    return 1;
}

// Bead and component numbers held between events mean nothing once the knot has changed under
// them: a later click must neither write past the arrays nor reach into another knot.
// The component under the pointer and at the press are dropped.
static void select_forget_knot_indices() {
    if (selected_component >= 0 && graphics_enabled) txt_set_hover_text(nullptr, 0, 0);
    selected_component = pressed_component = last_selected_component = -1;
    select_pass_to_view = 1;
}

static void reset_selections() {
    hover_kind = HOVER_NONE;
    hover_index = -1;
    select_mode = 0;
    selected_component = -1;
    select_scale = 1.0;
    select_callback[0] = 0;
}

// The value handed to the hook is returned unchanged; the reset works purely through its side
// effects.
static uint64_t reset_selections_hook(uint64_t value) {
    reset_selections();
    return value;
}

void register_select_commands() {
    register_command("select", set_selection);
    register_reset_hook(reset_selections_hook, "select");
    edit_overlay_hooks.highlighted_component = highlighted_component;
    knot_events.changed.join(select_forget_knot_indices);
}
