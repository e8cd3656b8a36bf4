// Owns the page table of the control panel, the tab rows and the page hooks that the panel window
// calls. The pages' contents are built by the builders in the slot table, each once.
#include "ui/panel/panel_pages.h"

#include <GL/freeglut.h>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "render/scene/gl_state.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Holds the front and back tab of one page, in building order: places 0 to 6 are group A, 7 to 13
// group B. The pointers are bare ones into the panel's object list, so the pairs must be dropped
// when those objects are deleted.
std::vector<std::pair<PanelObject*, PanelObject*>> tab_pairs;
// Maps a lower-case tab name to its page mask, `edit' to 0x80 for instance. Relabelling a tab
// leaves its key here as it was.
std::map<std::string, int> tab_pages_by_name;
int anchor_display_shown = 0;

static bool tabs_built = false, home_complaint_armed = false;
static bool demoa_run = false, paint_run = false, demob_run = false, bench_run = false, lorenz_run = false,
            procomp_run = false;

// An empty entry is legal: run_panel_page_slot then does nothing, so a page can be entered before
// its builder has been registered.
static void (*page_slots[PANEL_SLOT_COUNT])() = {};
// Any of these functions may be null, so test the pointer before a call, as the code below does.
PanelServices panel_services;

// A slot out of range is ignored without a message; a null action empties the slot.
void set_panel_page_slot(PanelPageSlot slot, void (*action)()) {
    if (slot >= 0 && slot < PANEL_SLOT_COUNT) page_slots[slot] = action;
}
void (*panel_page_slot(PanelPageSlot slot))() { return slot >= 0 && slot < PANEL_SLOT_COUNT ? page_slots[slot] : nullptr; }
void run_panel_page_slot(PanelPageSlot slot) {
    if (void (*f)() = panel_page_slot(slot)) f();
}

// Forgets the tabs but does not delete them. Unless the panel objects are discarded as well, the
// next build_tab_rows adds a second set beside the old one. The slots and services stay filled.
void reset_panel_page_flags() {
    tabs_built = home_complaint_armed = false;
    demoa_run = paint_run = demob_run = bench_run = lorenz_run = procomp_run = false;
    tab_pairs.clear();
    tab_pages_by_name.clear();
}

// Keywords in lookup order with their page numbers; the first of which the word is a prefix wins,
// so "m" and "ma" are MAIN, "map" page 20, "c" CAT, "co" CONS, "com" COMP.
static const struct {
    const char* keyword;
    int page;
} page_keywords[] = {
    {"MAIN", 0},    {"4D", 1},     {"SKETCH", 2}, {"SURF", 3},   {"DISP", 4},    {"VIEW", 5},   {"LUA", 6},
    {"EDIT", 7},    {"DEMOA", 8},  {"TC", 14},    {"TANGLE", 14}, {"PAINT", 10}, {"DEMOB", 11}, {"DYNA", 12},
    {"BENCH", 13},  {"TSOLVE", 9}, {"VELMORA", 9}, {"LORENZ", 15}, {"CAT", 16},  {"PCOMP", 17}, {"bfacf", 18},
    {"CLK", 18},    {"CONS", 19},  {"map", 20},   {"EXPORT", 21}, {"COMP", 22},  {"CELTIC", 23},
};

bool panel_number_from_name(const char* word, int* number) {
    // No word at all counts as success and leaves *number alone, so the caller must have set it
    // beforehand.
    if (!word) return true;
    bool digits = *word != 0;
    for (const char* p = word; *p; p++)
        if (!std::isdigit(static_cast<unsigned char>(*p))) digits = false;
    // A lone "4" ends here as a number, while "4D" has a letter and goes on to the keywords.
    if (digits) return true;
    for (const auto& k : page_keywords)
        if (match_abbrev_nocase(word, k.keyword)) {
            *number = k.page;
            return true;
        }
    *number = 0;
    report_formatted_string("!Unknown control panel `%s'", word);
    return false;
}

// Where build_tab_rows places the next tab.
static double tab_x = 0, tab_front_y = 0, tab_back_y = 0, tab_width = 0, tab_height = 0;

// Makes two buttons for one tab, since its row depends on the page shown. A group B tab is in
// front on tab_group_b pages and at the back on tab_other_pages; a group A tab is the other way
// round. The two page masks share no bit, so a page shows one of the pair. Both lack 0x10 and
// 0x20, so pages 4 and 5 have no tabs. The tab's own mask is the button id, which show_panel_page
// receives as its argument.
static void add_tab(int mask, const char* label, int group_mask) {
    bool in_b = group_mask == tab_group_b;
    PanelObject* front = create_tab(nullptr, show_panel_page, mask, label, label, panel_colours.label,
                                    in_b ? tab_group_b : tab_other_pages, tab_x, tab_front_y, tab_width, tab_height);
    PanelObject* back = create_tab(nullptr, show_panel_page, mask, label, label, panel_colours.label,
                                   in_b ? tab_other_pages : tab_group_b, tab_x, tab_back_y, tab_width, tab_height);
    tab_pairs.emplace_back(front, back);
    std::string name = label;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    tab_pages_by_name[name] = mask;
}

// The group of the page shown sits in the front row, next to the page's contents.
double build_tab_rows() {
    // Later calls return 0, not the height, so only the first caller learns where the rows end.
    if (tabs_built) return 0.0;
    tabs_built = true;
    const WindowRecord& p = window_table[PANEL_WINDOW];
    // Seven tabs fill the width. With a panel 160 units wide, W is 22.86 and H is 22.86 * 0.4375 =
    // 10, so the two rows take the top 20 units.
    double W = (p.extent_max_x - p.extent_min_x) / 7, H = W * 0.875 * 0.5, T = p.extent_max_y - p.extent_min_y;
    tab_width = W;
    tab_height = H;
    // As y grows upwards, the front row is the lower one, touching the page's contents.
    tab_front_y = T - 2 * H;
    tab_back_y = T - H;
    // The masks of group_a add up to tab_group_a (0x285105) and those of group_b to tab_group_b
    // (0x850A88). Moving a tab to the other group means changing both constants and
    // tab_other_pages too, or it will sit in the wrong row on its own page.
    static const struct {
        int mask;
        const char* label;
    } group_a[] = {{0x1, "Main"},        {0x1000, "Dyna"},    {0x4, "Sketch"}, {0x80000, "Cons"},
                   {0x200000, "Export"}, {0x4000, "TCalc"},   {0x100, "DemoA"}},
      group_b[] = {{0x80, "Edit"},       {0x8, "Surf"},       {0x800000, "Celtic"}, {0x10000, "Cat"},
                   {0x40000, "CLK"},     {0x200, "Velmora"},  {0x800, "DemoB"}};
    for (int i = 0; i < 7; i++) {
        tab_x = i * W;
        add_tab(group_a[i].mask, group_a[i].label, tab_group_a);
    }
    for (int i = 0; i < 7; i++) {
        tab_x = i * W;
        add_tab(group_b[i].mask, group_b[i].label, tab_group_b);
    }
    return T - 2 * H;
}

void build_tab_only_main_page() { build_tab_rows(); }

// GLUT retitles the current window, so the view is made current first. It stays current
// afterwards; a caller that goes on to draw elsewhere must select its own window.
static void set_view_title(const char* title) {
    if (!view_window_live()) return;
    glutSetWindow(window_table[VIEW_WINDOW].id);
    glutSetWindowTitle(title);
}

static void run_script_once(bool* done, const char* script) {
    // The flag is set before the script is read, so a script that leads back to this page does not
    // start itself again. A script that fails is not retried either.
    if (*done) return;
    *done = true;
    read_home_script(script);
}

// The sub-panel mask picks the variant: 2, 4, 8 or 16 adds its own objects, any other value gets
// just the calculator page and the relax mode. Sub-panels 8 and 16 choose edition 1 and 4 chooses
// edition 2; the rest keep the edition last set.
static void enter_velmora_page(int sub) {
    run_panel_page_slot(PANEL_BUILD_TANGLE_CALCULATOR_PAGE);
    if (panel_services.set_velmora_relax_mode) panel_services.set_velmora_relax_mode(2);
    if (panel_services.set_velmora_edition) {
        if (sub == 16 || sub == 8) panel_services.set_velmora_edition(1);
        else if (sub == 4) panel_services.set_velmora_edition(2);
    }
    switch (sub) {
        case 2:
            run_panel_page_slot(PANEL_ADD_VELMORA_DYNA_OBJECTS);
            set_view_title("Quixoran Velmora Dynamics");
            break;
        case 4:
        case 8:
            run_panel_page_slot(PANEL_ADD_VELMORA_X_OBJECTS);
            run_panel_page_slot(PANEL_ADD_VELMORA_R_OBJECTS);
            set_view_title(sub == 4 ? "Quixoran Velmora-R" : "Quixoran Velmora-X");
            break;
        case 16:
            run_panel_page_slot(PANEL_ADD_VELMORA_EXAMPLES_OBJECTS);
            set_view_title("Quixoran Velmora Examples");
            break;
        default: break;
    }
}

// Both arguments are bit masks, not numbers: page 12 arrives as 0x1000.
static void enter_panel_page(int page, int sub) {
    // Without a home_folder_found service the home folder counts as found.
    bool home_found = !panel_services.home_folder_found || panel_services.home_folder_found();
    if (!home_found) {
        // The first entry without a home folder only arms the complaint; the second and later ones
        // print it.
        if (home_complaint_armed) {
            print_text("\n");
            report_message("!Quixoran home was not found!");
            report_message("!Quixoran is not properly installed and will not work as expected");
        }
        home_complaint_armed = true;
    }
    if (params.Debug) std::printf("Entering control panel #%d/%d.\n", page, sub);
    // These steps run on every entry, whatever the page, so a builder in a slot has to return by
    // itself once its work is done, as build_tab_rows does through tabs_built.
    run_panel_page_slot(PANEL_BUILD_MAIN_PAGE);
    run_panel_page_slot(PANEL_ADD_LATTICE_PAGES);
    refresh_panel_sliders();
    run_panel_page_slot(PANEL_RECORD_PORTAL_MATRICES);
    switch (page) {
        case 0x1:
        case 0x1000: run_panel_page_slot(PANEL_BUILD_DYNAMICS_PAGE); break;
        case 0x2:
            run_panel_page_slot(PANEL_BUILD_4D_PAGE);
            set_view_title("Quixoran 4D Arena");
            break;
        case 0x4:
            if (sub != 1) break;
            run_panel_page_slot(PANEL_BUILD_SKETCH_PAGE);
            if (panel_services.enter_sketch_mode) panel_services.enter_sketch_mode(page);
            set_view_title("Quixoran Sketch");
            break;
        case 0x8:
            run_panel_page_slot(PANEL_BUILD_SURFACE_PAGE);
            run_panel_page_slot(PANEL_BUILD_CAMERA_PAGE);
            break;
        case 0x40: run_panel_page_slot(PANEL_BUILD_SCRIPT_PAGE); break;
        case 0x80:
            run_panel_page_slot(PANEL_EDIT_PAGE_ENTRY);
            set_view_title("Quixoran Edit");
            break;
        case 0x100:
            if (sub != 1 || demoa_run) break;
            demoa_run = true;
            // The graph mode is looked at on the first entry only; changing it later does not load
            // the other script until the flags are reset.
            if (panel_services.graph_mode_on && panel_services.graph_mode_on())
                read_home_script("basic-graph-demos.qxs");
            else
                read_home_script("DemoA.qxs");
            break;
        case 0x200: enter_velmora_page(sub); break;
        case 0x400: run_script_once(&paint_run, "initialize-paint-panel.qxs"); break;
        case 0x800:
            if (sub == 1) run_script_once(&demob_run, "DemoB.qxs");
            break;
        case 0x2000:
            execute_command_line("reset all");
            execute_command_line("resize view 700");  // a bare number would be read as a window name
            print_text("\n\n\n\n");
            // The first visit reads the script, after the reset above; later visits repeat the
            // reset and run GLinfo instead.
            if (!bench_run) run_script_once(&bench_run, "initialize-benchmarks.qxs");
            else execute_command_line("GLinfo");
            break;
        case 0x4000:
            set_view_title("Tangle Calculator Stack");
            run_panel_page_slot(PANEL_BUILD_TANGLE_CALCULATOR_PAGE);
            run_panel_page_slot(PANEL_ENTER_TCALC_MODE);
            select_view_window();  // the clear colour belongs to the view's context
            set_clear_colour(pack_colour(26, 77, 77, 255));  // red 0.1, green 0.3, blue 0.3
            break;
        case 0x8000:
            // The flag covers the builder as well as the script, and the builder goes first so
            // that the script finds its page in place.
            if (lorenz_run) break;
            lorenz_run = true;
            run_panel_page_slot(PANEL_BUILD_LORENZ_PAGE);
            std::fputs("add lorenz panel\n", stdout);
            read_home_script("initialize-Lorenz.qxs");
            break;
        case 0x10000: run_panel_page_slot(PANEL_BUILD_CATALOGUE_PAGE); break;
        case 0x20000:
            if (!procomp_run) {
                procomp_run = true;
                run_panel_page_slot(PANEL_ADD_CHANNEL_SIMULATOR_OBJECTS);
                read_home_script("init_procomp.qxs");
            }
            // Stands outside the once-only block, so the hint is printed on each visit.
            print_text("See the file `ProComp_README.html' in the Quixoran resource directory for commands and "
                       "options.\n");
            break;
        case 0x80000:
            if (sub == 1) {
                run_panel_page_slot(PANEL_BUILD_CONSTRUCTIONS_PAGE);
                copy_file_to_stream(resource_dir.c_str(), "ConsPanelEntry.txt", stdout);
            } else if (sub == 2 || sub == 4) {
                // Sub-panels 2 and 4 share this step: entering either one builds both pages.
                run_panel_page_slot(PANEL_ADD_DNA_SEARCH_PAGE);
                run_panel_page_slot(PANEL_ADD_DNA_DISPLAY_PAGE);
            }
            break;
        case 0x200000: run_panel_page_slot(PANEL_BUILD_EXPORT_PAGE); break;
        case 0x400000: run_panel_page_slot(PANEL_BUILD_COMPUTATIONS_PAGE); break;
        case 0x800000:
            run_panel_page_slot(PANEL_ENTER_CELTIC_MODE);
            set_view_title("Quixoran Celtic");
            break;
        default: break;
    }
}

static void leave_panel_page(int page, int sub) {
    if (params.Debug) std::printf("Leaving cp #%d/%d.\n", page, sub);
    switch (page) {
        case 0x4:
            // Sketch mode is entered from sub-panel 1 alone, so only that one leaves it; the title
            // is put back for any sub-panel.
            if (sub == 1) run_panel_page_slot(PANEL_LEAVE_SKETCH_MODE);
            set_view_title("Quixoran Arena");
            break;
        case 0x80:
            run_panel_page_slot(PANEL_EDIT_PAGE_EXIT);
            set_view_title("Quixoran Arena");
            break;
        case 0x200: set_view_title("Quixoran Arena"); break;
        case 0x4000:
            if (sub == 1) run_panel_page_slot(PANEL_LEAVE_TCALC_MODE);
            else execute_command_line("string");
            set_view_title("Quixoran Arena");
            // The view must be current before its clear colour is put back, for the same reason as
            // on entering.
            select_view_window();
            set_clear_colour(params.background);
            break;
        case 0x800000:
            run_panel_page_slot(PANEL_LEAVE_CELTIC_MODE);
            set_view_title("Quixoran Arena");
            break;
        default: break;
    }
}

static void after_entering_panel_page(int, int) {}

// Refreshes anchor_display_shown for the dynamics page only (mask 0x1000); on other pages it keeps
// its last value. It is 1 when an anchor is set and the drawing mode has bit 0x4000.
static void panel_page_drawing_hook(int page) {
    if (page != 0x1000) return;
    anchor_display_shown = (params.anchor && (knot_drawing_mode & 0x4000)) ? 1 : 0;
}

void install_panel_hooks() {
    set_page_shown_hook(panel_page_drawing_hook);
    set_enter_page_hook(enter_panel_page);
    set_leave_page_hook(leave_panel_page);
    set_after_enter_hook(after_entering_panel_page);
    // Fills the slot only if it is empty, so a real main page builder survives whether it is
    // registered before or after this call.
    if (!panel_page_slot(PANEL_BUILD_MAIN_PAGE)) set_panel_page_slot(PANEL_BUILD_MAIN_PAGE, build_tab_only_main_page);
}
