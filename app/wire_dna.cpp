// Fills the DNA models' hooks: the timed retry of a search, the view redisplay, the caption and
// zone rings of the looping display, its panel pages and preference line, and the triads' GL lists
// and sequence labels.
#include "app/wiring.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dna/bptriad.h"
#include "dna/dna_display.h"
#include "dna/dna_loop.h"
#include "render/objects/bptriad_drawing.h"
#include "render/objects/dna_looping_drawing.h"
#include "render/colour/hue_colours.h"
#include "ui/pages/dna_panels.h"
#include "ui/panel/panel_hooks.h"
#include "ui/events/timed_commands.h"
#include "ui/text/txt.h"

namespace {
// Without graphics no timer runs, so a retry would never come: say so instead.
int schedule_retry(double delay, const char* line) {
    if (!graphics_enabled) return 0;
    return schedule_timed_command(delay, line, 0, 0, 0, false) >= 0;
}
void redisplay() {
    if (graphics_enabled) request_view_redisplay();
}
// The sequence label is a screen text object at x 10 below the previous one ("txt 10 a"); like
// the txt command, nothing without graphics.
void add_sequence_label(const char* text) {
    if (graphics_enabled)
        txt_create(static_cast<int>(kTxtScreen), 0, text, nullptr, "10", "a", 0, 10, 0, txt_settings().depth);
}
void pop_labels() {
    if (graphics_enabled) txt_push_or_pop(false);
}
}  // namespace

void wire_dna_hooks() {
    dna_loop_hooks.schedule_command = schedule_retry;
    dna_loop_hooks.redisplay = redisplay;
    dna_loop_hooks.hue_colours = set_component_hue_colours;
    dna_loop_hooks.show_caption = dna_show_caption;
    dna_loop_hooks.zones_changed = dna_zones_changed;
    set_panel_page_slot(PANEL_ADD_DNA_SEARCH_PAGE, add_dna_search_panel);
    set_panel_page_slot(PANEL_ADD_DNA_DISPLAY_PAGE, add_dna_display_panel);

    BptriadHooks& b = bptriad_hooks;
    b.generate_lists = bptriad_generate_lists;
    b.delete_lists = bptriad_delete_lists;
    b.build_lists = build_bptriad_lists;
    b.compile_atom = compile_atom_model;
    b.compile_base = compile_base_model;
    b.redisplay = redisplay;
    b.add_label = add_sequence_label;
    b.pop_labels = pop_labels;
}
