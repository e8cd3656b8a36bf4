// The control panel's pages: their numbers and masks, the names that address them, the two tab
// rows, and what entering and leaving each page does.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/panel/panel_objects.h"

enum PanelPage {
    PAGE_MAIN = 0, PAGE_4D = 1, PAGE_SKETCH = 2, PAGE_SURF = 3, PAGE_DISP = 4, PAGE_VIEW = 5, PAGE_SCRIPT = 6,
    PAGE_EDIT = 7, PAGE_DEMOA = 8, PAGE_VELMORA = 9, PAGE_PAINT = 10, PAGE_DEMOB = 11, PAGE_DYNA = 12,
    PAGE_BENCH = 13, PAGE_TC = 14, PAGE_LORENZ = 15, PAGE_CAT = 16, PAGE_PCOMP = 17, PAGE_CLK = 18,
    PAGE_CONS = 19, PAGE_MAP = 20, PAGE_EXPORT = 21, PAGE_COMP = 22, PAGE_CELTIC = 23
};
constexpr int page_mask(int page) { return 1 << page; }

constexpr int tab_group_a = 0x285105;
constexpr int tab_group_b = 0x850A88;
constexpr int tab_other_pages = 0x7AF547;

extern std::vector<std::pair<PanelObject*, PanelObject*>> tab_pairs;
extern std::map<std::string, int> tab_pages_by_name;
extern int anchor_display_shown;

// True with the page number for a keyword prefix (case ignored, in the table's order) or for a
// word of digits (the number is then left as the caller set it); false, number 0 and
// "!Unknown control panel `%s'" otherwise.
bool panel_number_from_name(const char* word, int* number);
double build_tab_rows();
void install_panel_hooks();
// The least main page: the tab rows only, until the page's own builder fills its slot.
void build_tab_only_main_page();
// Forgets the pages' once-only flags (tests of a fresh panel).
void reset_panel_page_flags();
