// The panel command: the text interface to the control panel (pages, on and off, rotation,
// listing, clicks, moves, colours, the memo), and the ppp command; registered with alert.
#include "ui/panel/panel_commands.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "model/history.h"
#include "ui/text/alert.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_drawing.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Turns the words of a panel command into changes of page, objects, colours and window.
// panel_command hands over words, numbers and the word count; panel_options picks one branch by
// the exact option name and does nothing until the main loop has been entered and a panel exists.
// Pages and sub-panels arrive as numbers or names and are turned into single-bit masks before the
// page code sees them. Registration also ties the panel to the reset and to the history.
static std::vector<std::pair<std::string, std::string>> colour_menu_list;

// Hands out the list itself, not a copy: entries added later show up in it, and an iterator kept
// across another colmenu may no longer be valid.
const std::vector<std::pair<std::string, std::string>>& colour_menu_entries() { return colour_menu_list; }

static void not_implemented() { report_message("!Not implemented yet."); }

// GLUT attaches callbacks to the current window, so this comes before the mouse functions are
// changed. Without graphics or an open panel window it does nothing.
static void select_panel_window() {
    if (graphics_enabled && window_table[PANEL_WINDOW].open) glutSetWindow(window_table[PANEL_WINDOW].id);
}

// Walks the visible chain, so the totals cover only the objects on show. Each object counts its
// own record plus the PanelObject that carries it.
static void list_panel_objects() {
    print_text("List of visible panel objects:\n");
    long total = 0, total_blocks = 0;
    for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible) {
        // The precision limits in the formats keep long names inside this buffer: two button names
        // of 150 characters and the fixed words come to about 312.
        char prefix[400];
        int size = 0;
        if (o->type == PANEL_SLIDER) {
            std::snprintf(prefix, sizeof prefix, "SLIDER %s at ", o->slider()->label);
            size = o->slider()->record_size;
        } else if (o->type == PANEL_BUTTON) {
            const PanelButton* b = o->button();
            std::snprintf(prefix, sizeof prefix, "BUTTON %.150s/%.150s at ", b->alternate_label().c_str(),
                          b->label.c_str());
            size = b->record_size;
        } else {
            const PanelRadio* r = o->radio();
            std::snprintf(prefix, sizeof prefix, "RADIO BUTTON %.300s at ", r->items.empty() ? "" : r->items[0].c_str());
            size = r->record_size;
        }
        int bytes = size + static_cast<int>(sizeof(PanelObject));
        // Goes to the next multiple of 16 above the size, even from an exact multiple: 100 bytes
        // give 112, and so do 96.
        int blocks = bytes / 16 * 16 + 16;
        total += bytes;
        total_blocks += blocks;
        print_format("%s (%.1f, %.1f), size (%.1f, %.1f), panel %d, %d (%d) bytes.\n", prefix, o->x0, o->y0,
                     o->x1 - o->x0, o->y1 - o->y0, o->page_mask, bytes, blocks);
    }
    print_format("Total memory used is %ld (%ld) bytes.\n", total, total_blocks);
    print_format("Current control panel is %d, subpanel %d\n", current_panel_page, current_subpanel);
}

// The matches are taken before any callback runs: the clicked button's command goes through the
// executor, which reuses the argument words that label points into, and may change the visible
// chain itself.
static void click_panel_button(const char* label_word, int n) {
    // A click by command obeys the same switch as the mouse: after "panel off" it does nothing.
    if (!panel_mouse_enabled || !visible_panel_objects.first) return;
    const std::string label = label_word;
    struct Match {
        std::string label;
        double x, y;
        void (*callback)(int);
        int id;
    };
    std::vector<Match> matches;
    for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible) {
        if (o->type != PANEL_BUTTON) continue;
        const PanelButton* b = o->button();
        // The whole label has to match here, unlike the abbreviation accepted by move. An empty
        // label lets every visible button through.
        if (!label.empty() && b->label != label) continue;
        matches.push_back(Match{b->label, b->x, b->y, b->callback, b->id});
    }
    int seen = 0;
    for (const Match& m : matches) {
        print_format("%s at %.0f,%.0f\n", m.label.c_str(), m.x, m.y);
        // With no label the command is only a listing and nothing is clicked.
        if (label.empty()) continue;
        // n counts the matches from 0, so 1 clicks the second button of that name. The loop goes
        // on after the click and still lists the remaining matches.
        if (seen++ == n) {
            print_format("clicking on %s at %.0f,%.0f\n", m.label.c_str(), m.x, m.y);
            if (m.callback) m.callback(m.id);
        }
    }
}

// A page word of digits is taken as its number; a name is looked up.
static bool page_from_word(const char* word, int value, int* page) {
    *page = value;
    // A false result makes every caller drop the command.
    return panel_number_from_name(word, page);
}

static void move_panel_buttons(const char* label, const char* page_word) {
    int page;
    int value = 0;
    // A word that does not start with a number leaves value at 0, and the lookup by name then
    // decides.
    std::sscanf(page_word, "%d", &value);
    if (!page_from_word(page_word, value, &page)) return;
    // The number becomes a shift count below, so it has to fit a 32-bit mask.
    if (page < 0 || page > 31) return;
    // Covers buttons on all pages, shown or not. The mask is replaced and not added to: page 3
    // gives 8, and the button leaves any other page it was on.
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_BUTTON && match_abbrev(label, o->button()->label.c_str())) o->page_mask = 1 << page;
}

// The page word is only checked, with an empty one read as "main"; the refresh itself takes no
// page.
static void update_panel_sliders_option(const char* page_word) {
    const char* word = *page_word ? page_word : "main";
    int page = 0;
    std::sscanf(word, "%d", &page);
    if (!panel_number_from_name(word, &page)) return;
    if (control_panel_exists) refresh_panel_sliders();
}

static void panel_set(const char* page_word, int value, int int3, int count) {
    // Tested before the page word is looked up, so 31 gets this message whatever page was named.
    if (int3 == 31) {
        report_message("Ignoring subpanel of 31.");
        return;
    }
    int page;
    if (!page_from_word(page_word, value, &page)) return;
    // Pages and sub-panels are bits of 32-bit masks; no other number names one.
    if (page < 0 || page > 31) {
        report_formatted_string("!Unknown control panel `%s'", page_word);
        return;
    }
    if (int3 < 0 || int3 > 30) {
        report_formatted_int("!panel: no sub-panel %d", int3);
        return;
    }
    // Both arguments are masks: page 3 with sub-panel 2 gives 8 and 4. Without a third word the
    // sub-panel mask is 1, which is sub-panel 0.
    set_current_panel(1 << page, count == 3 ? 1 << int3 : 1);
}

static void panel_last_subpanel(const char* page_word, int value, int int3) {
    if (int3 == 31) {
        report_message("Ignoring lastsubpanel of 31.");
        return;
    }
    int page;
    if (!page_from_word(page_word, value, &page)) return;
    if (page < 0 || page > 31 || int3 < 0 || int3 > 30) return;
    // The array is indexed by page number but holds a mask, while the hook takes masks for both.
    last_subpanel[page] = 1 << int3;
    if (PanelPageSubHook hook = after_enter_hook()) hook(1 << page, 1 << int3);
}

static void panel_options(const char* option, const char* word2, const char* word3, int int2, int int3, int int4, int count,
                   double real2) {
    if (!main_loop_entered || !control_panel_exists) return;
    auto is = [option](const char* w) { return std::strcmp(option, w) == 0; };
    if (is("psout")) {
        // count includes the option word, so count - 1 is the number of words after it; the writer
        // uses that to tell which band limits were given.
        if (panel_services.write_panel_eps) panel_services.write_panel_eps(word2, int3, int4, count - 1);
        else not_implemented();
    } else if (is("off")) {
        // The panel has to be the current window here, or the null callbacks would go to another
        // one.
        select_panel_window();
        if (graphics_enabled) {
            glutMouseFunc(nullptr);
            glutMotionFunc(nullptr);
        }
        // Besides refusing clicks, this makes the drawing code halve its colours, so the redraw
        // shows the panel dimmed.
        panel_mouse_enabled = 0;
        redisplay_window(PANEL_WINDOW);
        panel_visible = 0;
        select_view_window();
    } else if (is("on")) {
        select_panel_window();
        if (graphics_enabled) {
            // Puts back the two callbacks that "off" removed.
            glutMouseFunc(control_panel_mouse);
            glutMotionFunc(control_panel_motion);
        }
        panel_visible = 1;
        panel_mouse_enabled = 1;
        redisplay_window(PANEL_WINDOW);
        select_view_window();
    } else if (is("set") && (count == 2 || count == 3)) {
        // With another number of words, set passes this branch by and ends in the unknown-option
        // message.
        panel_set(word2, int2, int3, count);
    } else if (is("draw")) {
        draw_control_panel();
        select_view_window();
    } else if (is("angle")) {
        // Any angle other than 0 counts as inverted: after "panel angle 30", invert goes to 0 and
        // not to 210 degrees. A missing word also means 0.
        if (match_abbrev(word2, "invert")) panel_angle = panel_angle == 0 ? 3.141592653589793 : 0;
        else set_panel_angle_degrees(*word2 ? real2 : 0);
        redisplay_window(PANEL_WINDOW);
    } else if (is("reset")) {
        panel_angle = 0;
        stroke_text_mode = 0;
        choose_panel_font();
        redisplay_window(PANEL_WINDOW);
    } else if (is("info")) {
        list_panel_objects();
    } else if (is("lastsubpanel")) {
        panel_last_subpanel(word2, int2, int3);
    } else if (is("memo")) {
        // The bare word enables the memo with a message and complains when it is already on; with
        // a further word it is switched on silently.
        if (count < 2) {
            if (panel_memo_enabled) {
                report_message("!Already enabled, no need to enable again.");
                return;
            }
            panel_memo_enabled = 1;
            print_text("\n *** Panel settings upon Quixoran exit will be restored at next session.\n\n");
        } else {
            panel_memo_enabled = 1;
        }
    } else if (is("colmenu")) {
        if (count != 3) {
            report_message("!panel: Wrong number of parameters.");
            return;
        }
        // The entry's command runs later from a menu, outside the file that gave it.
        if (file_command_mode || secure_mode) {
            report_message("!panel colmenu: not allowed in a command of a knot file");
            return;
        }
        colour_menu_list.emplace_back(word2, word3);
        // The list keeps the entry even when no menu service is installed to take it at once.
        if (panel_services.add_colour_menu_entry) panel_services.add_colour_menu_entry(word2, word3);
    } else if (is("colour") || is("color")) {
        if (count == 2) invert_or_save_panel_colours(word2);
        else if (count == 3) set_panel_colour(word2, word3);
    } else if (is("move")) {
        move_panel_buttons(word2, word3);
    } else if (is("click")) {
        // The number in the third word chooses among buttons that share the label.
        click_panel_button(word2, int3);
    } else if (is("update")) {
        update_panel_sliders_option(word2);
    } else {
        report_formatted_string("!panel: unknown option `%s'", option);
    }
}

static int panel_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    // The number arrays run one behind the words: ints[1] and doubles[1] belong to word 2, and
    // ints[2] to word 3.
    panel_options(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argument_word(argv, 3, argc), ints[1],
                  ints[2], ints[3], argc, doubles[1]);
    return 1;
}

static int ppp_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    if (graphics_enabled) not_implemented();
    return 1;
}

// The history records the page and sub-panel shown with each step and shows them again.
static int history_current_set() { return current_panel_page; }
static int history_current_tab() { return current_subpanel; }
static void history_show_panel(int set, int tab) {
    // A step stored with page mask 0 has no page to show, so the current one stays.
    if (control_panel_exists && set) set_current_panel(set, tab);
}

// The reset's step for the tangle calculator's page: off its first sub-panel the first tangle sits
// further out.
static void reset_panel_tangle_offset() {
    // Both values are masks: 0x4000 is page 14 and 1 is sub-panel 0.
    if (current_panel_page == 0x4000 && current_subpanel != 1) params.tg1offset = 6.0;
}

// The history hooks are single slots, so a later assignment would replace these functions. The two
// reset steps join at different places of the reset.
void register_panel_commands() {
    register_alert_commands();
    register_command("panel", panel_command);
    register_command("ppp", ppp_command);
    join_reset_place(RESET_STEP_4_26, refresh_panel_sliders);
    join_reset_place(RESET_STEP_22, reset_panel_tangle_offset);
    history_page_hooks.current_set = history_current_set;
    history_page_hooks.current_tab = history_current_tab;
    history_page_hooks.show_page = history_show_panel;
}
