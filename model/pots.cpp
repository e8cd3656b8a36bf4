// The pot joining: owns the pot table, the loop being traced and the knot that receives the
// loops. Its traces go straight to standard output (not through the console output routine).
#include "model/pots.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "model/knot_memory.h"
#include "core/output.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

static int assemble_pots();

bool pot_debug = false;
bool pot_dump_requested = false;

// The table keeps its pots in creation order, which fixes where each loop starts and so the
// start point and direction of every component the joining makes.
static std::vector<Pot> pot_table;
static std::unordered_map<std::string, size_t> pot_index;
static std::vector<Vec3> pot_points;
static Knot pot_output_knot;
static int pot_serial = 0;
// The filament additions already traced in the current loop (see join_at_pots).
static std::unordered_set<int> traced_serials;

static const char* const end_role_names[2] = {"end", "start"};
static const char* const orientation_names[2] = {"unchanged", "reversed"};

const std::vector<Pot>& pot_list() { return pot_table; }

static void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void say(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

static void empty_pot_table() {
    pot_table.clear();
    pot_index.clear();
}

static Pot* find_pot(const std::string& name) {
    auto it = pot_index.find(name);
    return it == pot_index.end() ? nullptr : &pot_table[it->second];
}

static Pot& create_pot_if_missing(const std::string& name) {
    if (Pot* p = find_pot(name)) return *p;
    if (pot_debug) say("creating pot %s\n", name.c_str());
    pot_index[name] = pot_table.size();
    pot_table.emplace_back();
    pot_table.back().name = name;
    return pot_table.back();
}

static void add_end_to_pot(Pot& pot, const Filament& f, bool is_start, int serial) {
    pot.filaments.push_back(f);
    pot.isStart.push_back(is_start);
    pot.serials.push_back(serial);
}

static void add_filament_to_pots(const Filament& filament) {
    create_pot_if_missing(filament.startPot);
    create_pot_if_missing(filament.endPot);
    int serial = pot_serial++;
    // Look both up again: creating the second pot may have moved the first.
    add_end_to_pot(*find_pot(filament.startPot), filament, true, serial);
    add_end_to_pot(*find_pot(filament.endPot), filament, false, serial);
}

static void print_pots() {
    say("%zu pots:\n", pot_table.size());
    for (const Pot& p : pot_table) say("%s|%d   ", p.name.c_str(), p.done ? 1 : 0);
    say("\n");
}

// The lattice point nearest p, halves away from zero, as "x:y:z".
static std::string lattice_pot_name(const Vec3& p) {
    return std::to_string(round_to_int(p.x)) + ":" + std::to_string(round_to_int(p.y)) + ":" +
           std::to_string(round_to_int(p.z));
}

static int create_pots(Knot& knot) {
    for (size_t k = 0; k < knot.filaments.size(); k++) {
        Filament& f = knot.filaments[k];
        f.name = "c" + std::to_string(k);
        f.startPot = lattice_pot_name(f.startPoint());
        f.endPot = lattice_pot_name(f.endPoint());
        if (f.startPot == f.endPot) {
            report_message("endpoints in same pot");
            say("\n\n *** endpoints in same pot!\n");
            return 0;
        }
        create_pot_if_missing(f.startPot);
        create_pot_if_missing(f.endPot);
    }
    if (pot_debug) print_pots();
    return 1;
}

int join_filaments_by_pots(Knot& knot) {
    if (pot_debug) {
        say("\n\n\n\n###############################\n\n");
        say("%s %d filaments\n", knot.name.c_str(), knot.numFilaments());
    }
    empty_pot_table();
    if (knot.numFilaments() < 2) return 0;
    if (!create_pots(knot)) return 0;
    pot_output_knot = Knot();
    for (const Filament& f : knot.filaments) {
        if (f.closed) {
            report_message("not expecting any closed components!");
            return 0;
        }
        if (pot_debug) say("%s: %s %s\n", f.name.c_str(), f.startPot.c_str(), f.endPot.c_str());
        int serial = pot_serial++;
        add_end_to_pot(*find_pot(f.startPot), f, true, serial);
        add_end_to_pot(*find_pot(f.endPot), f, false, serial);
    }
    return assemble_pots();
}

int join_filaments_in_order(Knot& knot) {
    pot_debug = true;
    pot_stage(0);
    // A closed filament has no ends to join: tracing it as an open chain would merge the
    // components of a link into one knot with a long edge across, and repeat its first bead.
    for (const Filament& f : knot.filaments)
        if (f.closed) {
            report_message("!not expecting any closed components!");
            return 0;
        }
    int n = knot.numFilaments();
    for (int i = 0; i < n; i++) {
        Filament& f = knot.filaments[i];
        f.startPot = std::to_string(i);
        f.endPot = std::to_string((i + 1) % n);
        add_filament_to_pots(f);
    }
    return assemble_pots();
}

int pot_stage(int mode) {
    if (mode == 0) {
        empty_pot_table();
        pot_output_knot = Knot();
        return 1;
    }
    if (mode == 2) return assemble_pots();
    return 1;
}

void potInit() {
    pot_stage(0);
    pot_debug = true;
    say("potInit\n");
}

void potAdd(Knot& knot, const std::string& startName, const std::string& endName) {
    say("potAdd %s %s\n", startName.c_str(), endName.c_str());
    pot_debug = true;
    for (Filament& f : knot.filaments) {
        f.startPot = startName;
        f.endPot = endName;
        add_filament_to_pots(f);
    }
}

int potFinish() {
    say("potFinish\n");
    return assemble_pots();
}

void pot_check() {
    say("\n\n *** Riduro is checking the pots\n");
    pot_dump_requested = true;
}

// Every end point of every filament in every pot, one "%f %f %f" line each and an empty line
// after each filament, into "_tmp.txt"; "_tmp.qxs" is made empty beside it.
static void write_pot_dump() {
    if (pot_table.empty() || !pot_dump_requested) return;
    pot_dump_requested = false;
    // Through the shared opener, so secure mode refuses the dump like any other write.
    FILE* text = nullptr;
    FILE* script = nullptr;
    open_file_on_search_path("_tmp.txt", "w", &text);
    if (text) open_file_on_search_path("_tmp.qxs", "w", &script);
    if (text) {
        for (const Pot& p : pot_table) {
            for (const Filament& f : p.filaments) {
                if (f.edges.empty()) continue;
                for (const Edge& e : f.edges) std::fprintf(text, "%f %f %f\n", e.a.point.x, e.a.point.y, e.a.point.z);
                const Vec3& b = f.edges.back().b.point;
                std::fprintf(text, "%f %f %f\n\n", b.x, b.y, b.z);
            }
        }
        std::fclose(text);
    }
    if (script) std::fclose(script);
}

// A pot's point ends one filament and starts the next: where the two ends coincide it is taken
// once, so that the loop has no bead twice and no edge of length zero.
static void append_pot_point(const Vec3& p) {
    if (!pot_points.empty() && equal_vectors(&pot_points.back(), &p)) return;
    pot_points.push_back(p);
}

static void add_filament_points(const Filament& f, bool reversed) {
    if (pot_debug) say("adding filament %s %s\n", f.name.c_str(), orientation_names[reversed ? 1 : 0]);
    if (f.edges.empty()) return;
    if (!reversed) {
        append_pot_point(f.edges.front().a.point);
        for (const Edge& e : f.edges) append_pot_point(e.b.point);
    } else {
        for (auto it = f.edges.rbegin(); it != f.edges.rend(); ++it) append_pot_point(it->b.point);
        append_pot_point(f.edges.front().a.point);
    }
}

// The filament with an end in both pots, matched by name: from's filament 0 against to's two,
// then from's filament 1. Two pots joined by two filaments (a loop of two arcs) match either
// way; the walk takes a filament not yet traced in this loop first, so each arc is traced once.
static void join_at_pots(const std::string& from, const std::string& to) {
    Pot* p = find_pot(from);
    Pot* q = find_pot(to);
    if (!p || !q) return;
    if (pot_debug) {
        say("\nbegin\n");
        for (size_t i = 0; i < p->filaments.size(); i++)
            say("filament %s isStart %d\n", p->filaments[i].name.c_str(), p->isStart[i] ? 1 : 0);
        say("\nend\n");
        for (size_t i = 0; i < q->filaments.size(); i++)
            say("filament %s isStart %d\n", q->filaments[i].name.c_str(), q->isStart[i] ? 1 : 0);
        say("\n");
    }
    int match = -1;
    for (int pass = 0; pass < 2 && match < 0; pass++) {
        for (int i = 0; i < 2 && match < 0; i++) {
            for (int j = 0; j < 2 && match < 0; j++) {
                if (p->filaments[i].name != q->filaments[j].name) continue;
                if (pass == 0 && traced_serials.count(p->serials[i])) continue;
                match = i;
            }
        }
    }
    if (match < 0) return;
    traced_serials.insert(p->serials[match]);
    add_filament_points(p->filaments[match], !p->isStart[match]);
}

static void finish_pot_component() {
    // The loop closes on its first point, which is already there.
    if (pot_points.size() >= 2 && equal_vectors(&pot_points.back(), &pot_points.front())) pot_points.pop_back();
    if (pot_points.size() < 3) {
        say("\n\nnot enough points!!\n\n");
        return;
    }
    Filament loop(pot_points, 1);
    pot_output_knot.filaments.push_back(loop);
}

// Removes the done pots; returns how many went.
static size_t delete_done_pots() {
    if (pot_debug) say("%zu pots before\ndeleting: ", pot_table.size());
    std::vector<Pot> kept;
    kept.reserve(pot_table.size());
    size_t removed = 0;
    for (Pot& p : pot_table) {
        if (p.done) {
            if (pot_debug) say("%s  ", p.name.c_str());
            removed++;
        } else {
            kept.push_back(std::move(p));
        }
    }
    pot_table.swap(kept);
    pot_index.clear();
    for (size_t i = 0; i < pot_table.size(); i++) pot_index[pot_table[i].name] = i;
    if (pot_debug) {
        say("\n%zu pots after\n", pot_table.size());
        print_pots();
    }
    return removed;
}

// The pot the walk goes to from the current one, or null when every candidate is done.
static Pot* next_pot(const Pot& current) {
    for (int i = 0; i < 2; i++) {
        const Filament& f = current.filaments[i];
        Pot* s = find_pot(f.startPot);
        if (s && !s->done) {
            if (pot_debug) say("first not done %s\n", s->name.c_str());
            return s;
        }
        Pot* e = find_pot(f.endPot);
        if (e && !e->done) {
            if (pot_debug) say("second not done %s\n", e->name.c_str());
            return e;
        }
    }
    return nullptr;
}

static int assemble_pots() {
    // The dump comes first: it is for checking the pots, most of all the ones that fail.
    write_pot_dump();
    for (const Pot& p : pot_table) {
        if (p.filaments.size() != 2 || p.isStart.size() != 2) {
            say("bad sizes! %zu %zu  %s\n", p.filaments.size(), p.filaments.size(), p.name.c_str());
            for (size_t i = 0; i < p.filaments.size(); i++) say("%i: %s\n", static_cast<int>(i), p.filaments[i].name.c_str());
            report_message("!bad sizes!!");
            return 0;
        }
        if (pot_debug) {
            say("pot %s: ", p.name.c_str());
            for (int i = 0; i < 2; i++)
                say("%s of %s  `%s'", end_role_names[p.isStart[i] ? 1 : 0], p.filaments[i].name.c_str(), p.name.c_str());
            say("\n");
        }
    }

    int component = 0;
    while (!pot_table.empty()) {
        std::string first_name = pot_table.front().name;
        if (pot_debug) say("starting with pot %s\n", first_name.c_str());
        pot_points.clear();
        traced_serials.clear();
        int arc = 1;
        Pot* current = &pot_table.front();
        for (;;) {
            if (pot_debug) say("\n\nprocessing pot %s %d\n", current->name.c_str(), current->done ? 1 : 0);
            if (current->done) {
                report_format("!pot %s already done!", current->name.c_str());
                return 0;
            }
            std::string from = current->name;
            current->done = true;
            if (pot_debug) {
                say("currentPot is %s %d\n", current->name.c_str(), 1);
                for (int i = 0; i < 2; i++)
                    say("filament %d (%s) in pots %s and %s\n", i, current->filaments[i].name.c_str(),
                        current->filaments[i].startPot.c_str(), current->filaments[i].endPot.c_str());
            }
            Pot* next = next_pot(*current);
            std::string to = next ? next->name : first_name;
            if (pot_debug) say("component %d, arc %d, moving from %s to %s, %d\n", component, arc, from.c_str(), to.c_str(), 0);
            arc++;
            join_at_pots(from, to);
            if (!next) break;
            current = next;
        }
        finish_pot_component();
        component++;
        if (delete_done_pots() == 0) {
            print_text("hmm...\n");
            break;
        }
    }

    long elements = 0;
    for (Filament& f : pot_output_knot.filaments) elements += f.numElements();
    if (elements >= 4) {
        save_undo_state();
        if (!pot_output_knot.copyToGlobalKnot()) return 0;
        knot_changed();
        return 1;
    }
    report_message("!less than 4 beads");
    say("*** less than 4 beads\n");
    return 0;
}
