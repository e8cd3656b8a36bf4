// The history: a browser-like list of steps (command lines, or knots kept in the memo store under
// "history0" .. "history99") with the panel page and view around each, walked back and forth.
#pragma once
#include <string>

struct HistoryEntry {
    double time;          // program clock when made or last refreshed
    std::string text;     // the command line, or the memo name of the stored knot
    int kind;             // 0 command, 1 knot
    int serial;           // the history counter when the entry was made
    int panel_set;
    int panel_tab;
    double view_scale;    // vscale
    double view_x;        // trx
    double view_y;        // try
    HistoryEntry* next;
    HistoryEntry* previous;
};

// What the control panel lends the history: the page shown, showing a page, and the back and
// forward buttons. The panel installs them; without a panel every entry records page 0, tab 0.
struct HistoryPanelHooks {
    int (*current_set)() = nullptr;
    int (*current_tab)() = nullptr;
    void (*set_current_panel)(int set, int tab) = nullptr;
    void (*set_buttons_active)(bool back, bool forward) = nullptr;
};
extern HistoryPanelHooks history_panel_hooks;

// Each returns true when the step was added (or, for a repeated command, refreshed).
bool history_add_command(const char* text);
bool history_add_knot();
void history_back();
void history_forward();
void history_update_view();
void history_delete_last(const char* word);

// Read access for tests and the panel.
const HistoryEntry* history_first();
const HistoryEntry* history_current();
const HistoryEntry* history_back_target();
int history_count();
void history_clear_all(); // tests only: the history lasts the whole run

void register_history_command();
