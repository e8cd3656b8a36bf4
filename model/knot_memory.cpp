// Owns the knot memory (named copies of the current knot), the undo counter and the undo command.
// An entry holds the bead positions packed (24 bytes a bead) and one record per component, not an
// object per vertex: undo snapshots accumulate for the whole run.
#include "model/knot_memory.h"

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/internal_files.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/timespec.h"
#include "model/auto_colour.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/tangle_holders.h"
#include "core/module_state.h"

static void list_memo_store();

unsigned char undo_armed = 0;

namespace {

// What Knot::copyFromGlobalKnot would take from the arrays, and each component's whole record,
// so that loading brings back names, radii and tube settings with the beads.
struct StoredKnot {
    // Shared, so that a load can keep the replaced knot's beads for its own failure path in the
    // undo snapshot it stores anyway, instead of in a second copy.
    std::shared_ptr<const PositionBlock> points = std::make_shared<const PositionBlock>();
    std::vector<ComponentRecord> records; // first/last index points
    bool named = false;
    std::string name;
    MetaMap metadata;
    double time = 0;

    std::string configuration() const {
        std::vector<std::pair<int, bool>> chains;
        for (const ComponentRecord& r : records) {
            int n = r.last_bead - r.first_bead + 1;
            chains.emplace_back(r.closed ? n : n - 1, r.closed != 0);
        }
        return configuration_text(chains);
    }
};

std::map<std::string, StoredKnot> memo_store;
unsigned int undo_counter = 0;
int look_back = 0;
// No undo yet: the first one never counts as following another (the clock starts at 0 too).
constexpr double kNoUndoYet = -1e9;
double last_undo_time = kNoUndoYet;

// positions: the knot's beads held already (a load hands its replaced array over); null copies them.
void store_current_knot(StoredKnot& s, std::shared_ptr<const PositionBlock> positions = nullptr) {
    if (!positions) positions = copy_bead_positions(knot.bead_count);
    if (!positions) throw std::bad_alloc();  // as the copy into a vector did
    s.points = std::move(positions);
    s.records.assign(knot.component_table, knot.component_table + knot.component_count);
    s.named = knot_name != nullptr;
    s.name = knot_name ? knot_name : "";
    s.metadata = meta_map;
    s.time = elapsed_seconds();
}

// Writes the entry's beads and records after the first `at_bead` beads and `at_component`
// components of the arrays.
void write_entry(const StoredKnot& s, int at_bead, int at_component) {
    const PositionBlock& points = *s.points;
    for (size_t i = 0; i < points.size(); i++) knot.bead_positions[at_bead + i] = points[i];
    for (size_t c = 0; c < s.records.size(); c++) {
        ComponentRecord r = s.records[c];
        r.first_bead += at_bead;
        r.last_bead += at_bead;
        knot.component_table[at_component + c] = r;
    }
    knot.bead_count = at_bead + static_cast<int>(points.size());
    knot.component_count = at_component + static_cast<int>(s.records.size());
    rebuild_bead_links();
}

void entry_to_knot(const StoredKnot& s, Knot& out) {
    for (const ComponentRecord& r : s.records) out.addFilamentFromRecord(r, s.points->data());
    if (s.named) out.name = s.name;
    if (!s.metadata.empty()) out.metadata = s.metadata;
}

// A new snapshot ends a run of quick undos: the next undo returns to it, not as far back as the
// run had reached (which, with lines coming faster than a second apart, as from a script or a
// pipe, would leave every later undo short of the store).
void start_new_undo_run() {
    look_back = 0;
    last_undo_time = kNoUndoYet;
}

}  // namespace

int save_knot_to_memory(const char* name) {
    if (knot.component_count < 1) {
        auto it = memo_store.find(name);
        if (it != memo_store.end()) {
            if (params.verbose >= 2) print_std_string(std::string("removing ") + name + " (" + it->second.configuration() + ")\n");
            memo_store.erase(it);
        }
        return 1;
    }
    store_current_knot(memo_store[name]);
    return 1;
}

bool save_undo_state() {
    if (knot.component_count < 1 || !undo_armed) return false;
    undo_armed = 0;
    start_new_undo_run();
    std::string name = "undo" + std::to_string(undo_counter++);
    save_knot_to_memory(name.c_str());
    return true;
}

bool save_undo_state_with(std::shared_ptr<const PositionBlock> positions) {
    if (knot.component_count < 1 || !undo_armed) return false;
    undo_armed = 0;
    start_new_undo_run();
    std::string name = "undo" + std::to_string(undo_counter++);
    store_current_knot(memo_store[name], std::move(positions));
    return true;
}

std::shared_ptr<const PositionBlock> stored_bead_positions(const char* name) {
    auto it = memo_store.find(name);
    return it == memo_store.end() ? nullptr : it->second.points;
}

std::string last_undo_name() { return undo_counter ? "undo" + std::to_string(undo_counter - 1) : std::string(); }

UndoMark undo_mark() { return UndoMark{undo_counter, look_back, last_undo_time, undo_armed}; }

void drop_undo_states_since(const UndoMark& mark) {
    // A store cleared in between has nothing of the command's left to drop.
    if (undo_counter < mark.counter) return;
    for (unsigned int k = mark.counter; k < undo_counter; k++) memo_store.erase("undo" + std::to_string(k));
    undo_counter = mark.counter;
    look_back = mark.look_back;
    last_undo_time = mark.last_undo_time;
    undo_armed = mark.armed;
}

int load_knot_from_memory(const char* name, int combine, int report_missing, int save_redo) {
    auto it = memo_store.find(name);
    if (it == memo_store.end()) {
        if (report_missing && params.verbose) report_formatted_string("!`%s' not found (M)", name);
        return 0;
    }
    if (save_redo) save_knot_to_memory("redo");
    // "redo" may be the entry itself: look it up again after storing.
    it = memo_store.find(name);
    if (it == memo_store.end()) return 0;
    const StoredKnot& s = it->second;
    if (!combine || knot.component_count == 0) {
        if (!ensure_knot_capacity(static_cast<int>(s.points->size()), static_cast<int>(s.records.size()))) return 0;
        write_entry(s, 0, 0);
        if (s.named && !s.name.empty()) set_knot_name(s.name.c_str());
        if (!s.metadata.empty()) meta_map = s.metadata;
    } else {
        long long beads = static_cast<long long>(knot.bead_count) + static_cast<long long>(s.points->size());
        long long comps = static_cast<long long>(knot.component_count) + static_cast<long long>(s.records.size());
        if (beads > 2147483000LL || !ensure_knot_capacity(static_cast<int>(beads), static_cast<int>(comps))) return 0;
        if (params.verbose >= 2) {
            Knot combined, entry;
            combined.copyFromGlobalKnot();
            entry_to_knot(s, entry);
            combined.appendCopies(entry);
            entry.numberVertices();
            print_std_string(combined.describe() + "\n");
            print_std_string(entry.describe() + "\n");
        }
        write_entry(s, knot.bead_count, knot.component_count);
    }
    params.dirty = 1;
    auto_colour_components();
    return 1;
}

void perform_undo(const char* word) {
    if (std::string(word) == "list") {
        list_memo_store();
        return;
    }
    if (std::string(word) == "init") {
        clear_memo_store();
        return;
    }
    double now = elapsed_seconds();
    if (now - last_undo_time < 1.0) look_back++;
    else look_back = 0;
    last_undo_time = now;
    long long k = static_cast<long long>(undo_counter) - 1 - look_back;
    if (k < 0) return;
    if (params.verbose >= 2) print_format("T = %f, look back = %d, value = %lld\n", now, look_back, k);
    std::string name = "undo" + std::to_string(k);
    if (load_knot_from_memory(name.c_str(), 0, 0, 1)) {
        clear_tangle_holders();
        // The panel, text labels and relaxation state follow the restored knot.
        knot_changed();
    }
}

static void list_memo_store() {
    double now = elapsed_seconds();
    for (const auto& kv : memo_store)
        print_std_string(kv.first + ": " + kv.second.configuration() + " " + format_duration(now - kv.second.time) + "\n");
}

void clear_memo_store() {
    memo_store.clear();
    undo_counter = 0;
    look_back = 0;
    last_undo_time = kNoUndoYet;
    undo_armed = 0;
    clear_internal_files();
}

bool memo_entry_exists(const char* name) { return memo_store.count(name) != 0; }

bool memo_entry_as_knot(const char* name, Knot& out) {
    auto it = memo_store.find(name);
    if (it == memo_store.end()) return false;
    entry_to_knot(it->second, out);
    return true;
}

size_t memo_store_bytes() {
    size_t bytes = 0;
    for (const auto& kv : memo_store)
        bytes += kv.second.points->size() * sizeof(Vec3) + kv.second.records.capacity() * sizeof(ComponentRecord);
    return bytes;
}

int memo_store_size() { return static_cast<int>(memo_store.size()); }

static int undo_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    perform_undo(argc >= 1 ? argv[1] : "");
    return 1;
}

void register_knot_memory_commands() { register_command("undo", undo_command, kOpenInClosedWorld); }

namespace {
// The memo store and the undo it drives; the tests need not empty it.
const bool memo_registered =
    register_module_state("memo store", nullptr, nullptr, RESET_STEP_3, clear_memo_store);
}  // namespace
