// Owns the history list, its current entry and its back and forward targets. Commands run during a
// retrieval cannot add entries, so retrieving never changes the list.
#include "model/history.h"

#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/timespec.h"
#include "model/knot_arrays.h"
#include "core/view_requests.h"

// Keeps a doubly linked list of steps, each a command line or the name of a stored knot, and
// replays them on request. A new step is appended behind the current entry, cutting off whatever
// followed it. Moving back or forward goes through hop_to, which replays the target with
// retrieve_history and then takes both hops from its neighbours. The retrieving flag is up during
// a replay and makes adding, deleting and nested retrieval refuse. The list owns its entries, so
// code that frees one must also reset the pointers kept beside the list.
HistoryPageHooks history_page_hooks;

namespace {

HistoryEntry* first_entry = nullptr;
HistoryEntry* last_entry = nullptr;
// The entry last added or retrieved. After stepping back it lies before last_entry, and that
// difference is what makes the next addition cut the tail.
HistoryEntry* current_entry = nullptr;
HistoryEntry* back_hop = nullptr;
HistoryEntry* forward_hop = nullptr;
// Supplies serials and knot names. Deleting entries does not lower it, so a serial is not reused
// until history_clear_all.
int history_counter = 0;
// Gates adding, view updates and deletion of the last entry; stepping and retrieval do not test
// it.
bool enabled = true;
bool retrieving = false;

// Call this after changing either hop, or the installed buttons keep showing the old state.
void follow_targets() {
    if (history_page_hooks.set_buttons_active)
        history_page_hooks.set_buttons_active(back_hop != nullptr, forward_hop != nullptr);
    if (params.Debug)
        print_format("back_hop: %d, forward_hop: %d\n", back_hop ? back_hop->serial : -1,
                     forward_hop ? forward_hop->serial : -1);
}

// Drops every entry after e.
void discard_after(HistoryEntry* e) {
    HistoryEntry* p = e->next;
    while (p) {
        // The link must be read before its entry is deleted.
        HistoryEntry* n = p->next;
        delete p;
        p = n;
    }
    // The hops and current_entry are left alone here and may point at freed entries, so the caller
    // must reset them before use.
    e->next = nullptr;
    last_entry = e;
}

HistoryEntry* find_serial(int serial) {
    for (HistoryEntry* e = first_entry; e; e = e->next)
        if (e->serial == serial) return e;
    return nullptr;
}

}  // namespace

// Appends a step and makes it current, or refreshes the last one when the same command comes twice
// in a row. It returns false without touching the list when history is off or a replay is running.
static bool history_add(int kind, const char* text) {
    if (!enabled) return false;
    if (retrieving) {
        report_message("!\n");
        report_message("!Attempt to save to history whilst retrieving history!\n");
        return false;
    }
    const std::string t = text ? text : "";
    // Only commands are merged, and only with the tail of the list. The refresh changes the time
    // alone; the serial, the recorded view and the hops stay.
    if (kind == 0 && last_entry && last_entry->kind == 0 && last_entry->text == t) {
        last_entry->time = elapsed_seconds();
        return true;
    }
    // With serials 0, 1, 2 and entry 1 current, this frees entry 2; the new entry gets serial 3
    // and entry 1 as its previous. It has to run before the entry is built, because that reads
    // last_entry.
    if (current_entry && current_entry != last_entry) discard_after(current_entry);
    HistoryEntry* e = new HistoryEntry{elapsed_seconds(),
                                       t,
                                       kind,
                                       history_counter++,
                                       history_page_hooks.current_set ? history_page_hooks.current_set() : 0,
                                       history_page_hooks.current_tab ? history_page_hooks.current_tab() : 0,
                                       params.vscale,
                                       params.trx,
                                       params.try_,
                                       nullptr,
                                       last_entry};
    HistoryEntry* previous_last = last_entry;
    if (last_entry) last_entry->next = e;
    else first_entry = e;
    last_entry = current_entry = e;
    back_hop = previous_last;
    forward_hop = nullptr;
    follow_targets();
    return true;
}

bool history_add_command(const char* text) { return history_add(0, text); }

bool history_add_knot() {
    // Nothing is stored while retrieving: the knot being shown must not replace a kept step.
    if (!enabled || retrieving) return history_add(1, "");
    char name[32];
    // The name uses the counter before history_add raises it, so it matches the serial of the
    // coming entry modulo 100. Counter 107 gives "history7", the name counter 7 gave as well.
    std::snprintf(name, sizeof name, "history%d", history_counter % 100);
    save_knot_to_memory(name);
    return history_add(1, name);
}

// Replays one entry and makes it current. The hops are left to the caller.
static void retrieve_history(HistoryEntry* entry) {
    if (retrieving) {
        report_message("!\n");
        report_message("!Attempt to retrieve history whilst already retrieving history!\n");
        return;
    }
    if (!entry) {
        report_message("!NULL pointer found in retrieve_history()!!");
        return;
    }
    // Raised before the hooks and the command run, since they may call back into the history. It
    // is lowered only at the end, so an early return added in between would block all later
    // additions.
    retrieving = true;
    if (history_page_hooks.show_page) history_page_hooks.show_page(entry->page_set, entry->page_tab);
    // A copy: the entry may be discarded by what the command does (it cannot add, but stay safe).
    const std::string text = entry->text;
    if (entry->kind == 0) {
        // The command runs from the shared text_buffer, not from the stored text; a line longer
        // than the buffer is cut to fit.
        std::snprintf(text_buffer, sizeof text_buffer, "%s", text.c_str());
        execute_command_line(text_buffer);
    } else {
        if (load_knot_from_memory(text.c_str(), 0, 1, 0)) knot_changed();
        request_interaction_mode(0);
    }
    // The recorded view is put back last, so it overrides any view change made by the replayed
    // command or the loaded knot.
    current_entry = entry;
    params.vscale = entry->view_scale;
    params.trx = entry->view_x;
    params.try_ = entry->view_y;
    retrieving = false;
}

// A step either way lands on t, and the hops become t's neighbours.
static void hop_to(HistoryEntry* t, const char* missing_message) {
    if (!t) {
        report_message(missing_message);
        return;
    }
    retrieve_history(t);
    // Read after the replay, when t is still listed because adding and deleting are refused
    // meanwhile. From entry 2 of 0, 1, 2, a step back lands on 1 and leaves hops 0 and 2.
    forward_hop = t->next;
    back_hop = t->previous;
    follow_targets();
}

void history_back() { hop_to(back_hop, "!NULL pointer found in history_back()!!"); }

void history_forward() { hop_to(forward_hop, "!NULL pointer found in history_forward()!!"); }

// Overwrites the view recorded in the current entry, so a later return to it restores this view.
// It does nothing during a replay, when params may not yet hold the entry's own view.
void history_update_view() {
    if (!enabled || retrieving || !current_entry) return;
    current_entry->view_scale = params.vscale;
    current_entry->view_x = params.trx;
    current_entry->view_y = params.try_;
}

void history_delete_last(const char* word) {
    if (!enabled || !match_abbrev(word, "last")) return;
    if (retrieving) {
        // The entry being retrieved may be the last one: it must outlive its own retrieval.
        report_message("!Attempt to delete history whilst retrieving history!");
        return;
    }
    if (!last_entry) {
        report_message("!null history pointer!");
        return;
    }
    HistoryEntry* gone = last_entry;
    last_entry = gone->previous;
    if (last_entry) last_entry->next = nullptr;
    else first_entry = nullptr;
    delete gone;
    if (!last_entry) {
        current_entry = back_hop = forward_hop = nullptr;
    } else {
        // The new tail becomes current even if the user had stepped further back.
        current_entry = last_entry;
        back_hop = last_entry->previous;
        forward_hop = nullptr;
    }
    follow_targets();
}

static void list_history() {
    double now = elapsed_seconds();
    int count = 0;
    for (HistoryEntry* e = first_entry; e; e = e->next, count++)
        print_format("%d: age %s, %s, %s\n", e->serial, format_duration(now - e->time).c_str(),
                     e->kind == 0 ? "command" : "knot", e->text.c_str());
    print_formatted_int("Number of history objects is %d\n", count);
}

const HistoryEntry* history_first() { return first_entry; }
const HistoryEntry* history_current() { return current_entry; }
const HistoryEntry* history_back_target() { return back_hop; }

int history_count() {
    int n = 0;
    for (HistoryEntry* e = first_entry; e; e = e->next) n++;
    return n;
}

void history_clear_all() {
    if (first_entry) {
        HistoryEntry* head = first_entry;
        // discard_after keeps its argument; drop the head separately.
        discard_after(head);
        delete head;
    }
    first_entry = last_entry = current_entry = back_hop = forward_hop = nullptr;
    history_counter = 0;
    enabled = true;
    retrieving = false;
}

static int history_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    const std::string word = argc >= 1 ? argv[1] : "";
    const std::string second = argc >= 2 ? argv[2] : "";
    const char* w = word.c_str();
    if (match_abbrev(w, "save")) {
        if (!enabled) print_text("History not enabled.\n");
        // The confirmations follow only a step that was really added.
        else if (argc < 2) {
            if (history_add_knot()) print_text("Current knot saved to history\n");
        } else if (file_command_mode) {
            // A stored command runs when the user steps through the history, outside secure mode.
            report_message("!secure mode: no history commands from a knot file");
        } else if (history_add_command(second.c_str())) {
            print_format("Command `%s' saved to history\n", second.c_str());
        }
    } else if (match_abbrev(w, "delete")) {
        history_delete_last(second.c_str());
    } else if (match_abbrev(w, "get")) {
        // A serial that is not in the list is ignored silently.
        if (argc >= 2)
            if (HistoryEntry* e = find_serial(ints[1])) retrieve_history(e);
    } else if (match_abbrev(w, "update")) {
        history_update_view();
    } else if (match_abbrev(w, "on")) {
        enabled = true;
    } else if (match_abbrev(w, "off")) {
        enabled = false;
    } else {
        list_history();
    }
    return 1;
}

void register_history_command() { register_command("history,hist", history_command); }
