// The history: a browser-like list of steps (command lines, or knots kept in the memo store under
// "history0" .. "history99") with the page and view shown around each, walked back and forth.
#pragma once
#include <string>

struct HistoryEntry {
    double time;          // program clock when made or last refreshed
    std::string text;     // the command line, or the memo name of the stored knot
    int kind;             // 0 command, 1 knot
    int serial;           // the history counter when the entry was made
    int page_set;         // the page shown when the entry was made (0: none)
    int page_tab;
    double view_scale;    // vscale
    double view_x;        // trx
    double view_y;        // try
    HistoryEntry* next;
    HistoryEntry* previous;
};

// The page shown with each entry, and the back and forward buttons: the page's owner installs
// them; without one every entry records page 0, tab 0.
struct HistoryPageHooks {
    int (*current_set)() = nullptr;
    int (*current_tab)() = nullptr;
    void (*show_page)(int set, int tab) = nullptr;
    void (*set_buttons_active)(bool back, bool forward) = nullptr;
};
extern HistoryPageHooks history_page_hooks;

// Each returns true when the step was added (or, for a repeated command, refreshed).
bool history_add_command(const char* text);
bool history_add_knot();
void history_back();
void history_forward();
void history_update_view();
void history_delete_last(const char* word);

// Read access for tests and the page's owner.
const HistoryEntry* history_first();
const HistoryEntry* history_current();
const HistoryEntry* history_back_target();
int history_count();
void history_clear_all(); // tests only: the history lasts the whole run

void register_history_command();
