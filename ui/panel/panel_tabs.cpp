// The tab, tabinfo and luaslider commands and the Lua page they serve: scripts relabel and
// re-point the fourteen tabs, and the Lua page's ten sliders call back into the Lua interpreter.
#include "ui/panel/panel_tabs.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"

namespace {

// Keyed by the first name, "par0" to "par9", which stays valid after luaslider changes the visible
// label.
std::map<std::string, PanelObject*> lua_sliders;
std::vector<PanelObject*> lua_slider_list;
bool lua_page_built = false;
bool tab_names_extended = false;
bool tab_map_dumped = false;
// A tab's label has room for the label it was made with and three more characters; the rooms are
// taken before the first relabeling, one per pair.
std::vector<size_t> tab_label_room;

// Flushes the program's own output before writing straight to stdout, so that the two kinds of
// text appear in the order they were produced.
void write_stdout(const std::string& text) {
    flush_standard_output();
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Returns the address of a field of params, which outlives the local array. The index is not
// checked and must be 0 to 9.
double* lua_parameter(int i) {
    double* pars[] = {&params.par0, &params.par1, &params.par2, &params.par3, &params.par4,
                      &params.par5, &params.par6, &params.par7, &params.par8, &params.par9};
    return pars[i];
}

// Measures only pairs not yet measured, so a longer label set later cannot enlarge its own room.
// "Edit" gets 4 + 3 = 7 characters.
void note_tab_rooms() {
    while (tab_label_room.size() < tab_pairs.size()) {
        PanelObject* front = tab_pairs[tab_label_room.size()].first;
        tab_label_room.push_back((front && front->type == PANEL_BUTTON ? front->button()->label.size() : 0) + 3);
    }
}

// Prints the place counted from 1, as the tab command takes it, then the off texts, the on texts
// and the target masks, front before back in each group.
void list_tab_pairs() {
    for (size_t i = 0; i < tab_pairs.size(); i++) {
        PanelButton* f = tab_pairs[i].first->button();
        PanelButton* b = tab_pairs[i].second->button();
        write_stdout(format_to_string("%d: %s %s %s %s : %d %d\n", static_cast<int>(i + 1), f->alternate_label().c_str(),
                                      b->alternate_label().c_str(), f->label.c_str(), b->label.c_str(), f->id, b->id));
    }
}

}  // namespace

// The callback gets no argument, so the Lua function is not told which of the sliders moved.
void script_slider_changed() { execute_command_line("lua . interfaceCallback ()"); }

void build_script_page() {
    if (lua_page_built) return;
    lua_page_built = true;
    create_label("Lua", page_mask(PAGE_SCRIPT), 4, 275, 40, 10);
    for (int i = 0; i < 10; i++) {
        std::string label = " par" + std::to_string(i);
        // The rows go down by 12 units with sliders 10 thick, leaving gaps of 2: par0 is at y 263,
        // par9 at 155. From x 4, a length of 152 leaves 4 units free on the right of the 160.
        PanelObject* s = create_slider(SLIDER_HORIZONTAL | SLIDER_LINEAR, lua_parameter(i), nullptr, label.c_str(),
                                       script_slider_changed, page_mask(PAGE_SCRIPT), 4, 263 - 12 * i, 10, 152, 0, 1);
        if (!s) continue;
        lua_sliders["par" + std::to_string(i)] = s;
        lua_slider_list.push_back(s);
    }
}

// Has to accompany any deletion of the panel objects, because the slider containers hold bare
// pointers. Clearing tab_names_extended makes the next tab command add its two extra names again,
// which a reset of the page table removes.
void forget_tab_state() {
    lua_sliders.clear();
    lua_slider_list.clear();
    lua_page_built = false;
    tab_label_room.clear();
    tab_names_extended = tab_map_dumped = false;
}

const std::vector<PanelObject*>& script_page_sliders() { return lua_slider_list; }

static int tabinfo_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    const char* w = argument_word(argv, 1, argc);
    // The samples exchange tabs through the tab command. In t1, place 1 (Main) becomes Edit and
    // place 8 (Edit) becomes Main.
    static const std::map<std::string, std::vector<const char*>> samples = {
        {"t1", {"tab Edit 1 Edit", "tab Main 8 Main"}},
        {"t2", {"tab Dina 1 Dyna", "tab Mane 2 Main"}},
        {"t3", {"tab Dina 8 Dyna", "tab Mane 9 Main", "tab Edad 2 Edit", "tab Serf 1 Surf"}}};
    auto it = samples.find(w);
    if (it != samples.end()) {
        for (const char* line : it->second) execute_command_line(line);
        return 1;
    }
    list_tab_pairs();
    return 1;
}

static int tab_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (!tab_names_extended) {
        tab_names_extended = true;
        // These two pages have no tab of their own, so add_tab never entered their names; with
        // them here a tab can be pointed at either page.
        tab_pages_by_name["lua"] = 0x40;
        tab_pages_by_name["4d"] = 0x2;
        if (!tab_map_dumped) {
            tab_map_dumped = true;
            std::string dump;
            for (const auto& e : tab_pages_by_name) dump += format_to_string("%s %d\n", e.first.c_str(), e.second);
            write_stdout(dump);
        }
    }
    if (std::strcmp(argument_word(argv, 1, argc), "info") == 0) {
        list_tab_pairs();
        return 1;
    }
    if (argc != 3) {
        print_text("usage: tab LABEL POSITION TAB\n");
        return 1;
    }
    // The ints and types arrays start at the first argument while argv starts at the command word,
    // so ints[1] belongs to argv[2].
    int position = ints[1];
    // Before the tab rows are built there are no pairs, and any position is refused.
    if (position < 1 || position > static_cast<int>(tab_pairs.size())) {
        report_formatted_int("!`%d' is out of bounds", position);
        return 1;
    }
    std::string key = to_lower(argv[3]);
    auto page = tab_pages_by_name.find(key);
    if (page == tab_pages_by_name.end()) {
        report_formatted_string("!there is no tab named `%s'", argv[3]);
        return 1;
    }
    print_format("tab is %s %d %d\n", argv[1], position, page->second);
    note_tab_rooms();
    // With a room of 7, "Workbench" is cut to "Workben".
    std::string label = std::string(argv[1]).substr(0, tab_label_room[position - 1]);
    // Both buttons of the pair change together, so the tab reads the same and leads to the same
    // page in either row. Their page masks stay, so the tab keeps its place.
    for (PanelObject* o : {tab_pairs[position - 1].first, tab_pairs[position - 1].second}) {
        set_button_label(o, label.c_str());
        o->button()->id = page->second;
    }
    return 1;
}

static int luaslider_command(char argv[][kWordSize], int*, double*, unsigned char* types, int argc) {
    const char* name = argument_word(argv, 1, argc);
    write_stdout(std::string(name) + "\n");
    if (argc < 1 || types[0] != ARG_TEXT) return 1;
    auto it = lua_sliders.find(name);
    // The map is empty until the Lua page has first been entered, so even "par0" is not found
    // before that.
    if (it == lua_sliders.end()) {
        write_stdout(format_to_string("can't find `%s\n", name));
        return 1;
    }
    // The label keeps its leading blank; set_slider_label cuts the rest to the label's room.
    set_slider_label(it->second, argument_word(argv, 2, argc));
    return 1;
}

void register_tab_commands() {
    register_command("luaslider", luaslider_command);
    register_command("tab", tab_command);
    register_command("tabinfo", tabinfo_command);
    // Entering page 0x40 runs this slot; until it is filled, the page gets no sliders.
    set_panel_page_slot(PANEL_BUILD_SCRIPT_PAGE, build_script_page);
}
