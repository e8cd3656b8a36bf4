// The L-system engine and the lsystem command (the new engine; "old" hands the words to the
// legacy front end), and the news command that draws lattice walk files.
#include "construct/lsystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "construct/legacy_lsystem.h"
#include "core/closed_world.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "model/auto_colour.h"
#include "model/draw_mode_switch.h"
#include "model/knot_arrays.h"

static LSystem current_lsystem;
static bool legacy_lsystem_active = false;
static std::string last_production;
static TurtleState last_turtle_state;

namespace {

// A rule is stored whole: longer than a word slot, it could not come back through a script line.
constexpr size_t kMaxRuleLength = kWordSize - 2;

void print_lsystem_rule(signed char c, const std::string& text) {
    print_std_string(std::string(1, static_cast<char>(c)) + " -> " + text + "\n");
}

void lsystem_show(const LSystem& l) {
    print_std_string(l.axiom.empty() ? std::string("no axiom\n") : "axiom: " + l.axiom + "\n");
    if (l.rules.empty()) print_text("no rules\n");
    for (const auto& r : l.rules) print_lsystem_rule(r.first, r.second);
    print_format("delta = %f\n", l.delta);
    print_format("alpha = %f\n", l.alpha);
}

bool check_rule_characters(const char* text) {
    for (const char* p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 33 || c > 126) {
            print_format("bad character `%c' seen\n", *p);
            return false;
        }
    }
    return true;
}

void auto_colour_and_update() {
    if (params.auto_colour) auto_colour_components();
    knot_changed();
}

// "40 edges in 1 filament": the points and filaments of the drawing just written.
void print_drawing_summary(int points, int filaments) {
    print_format("%d edge%s in %d filament%s\n", points, points == 1 ? "" : "s", filaments, filaments == 1 ? "" : "s");
}

// Writes a successful drawing into the current knot; false (knot unchanged) when there is nothing
// to write, after reporting the turtle's error text.
bool write_drawing(Knot& drawing) {
    if (drawing.numVertices() < 1 || drawing.numFilaments() < 1) {
        // The turtle names what went wrong when it can; a walk that drew nothing says so itself.
        report_message(("!" + (drawing.name.empty() ? std::string("the walk draws nothing") : drawing.name)).c_str());
        return false;
    }
    if (!drawing.copyToGlobalKnot()) return false;
    params.dirty = 1;
    return true;
}

}  // namespace

bool lsystem_produce(const LSystem& l, int n, std::string* out) {
    if (n < 1) {
        *out = l.axiom;
        return true;
    }
    std::string current = l.axiom, next;
    const size_t limit = l.size_limit < 0 ? 0 : static_cast<size_t>(l.size_limit);
    for (int g = 0; g < n; g++) {
        next.clear();
        for (char c : current) {
            auto rule = l.rules.find(static_cast<signed char>(c));
            if (rule == l.rules.end())
                next.push_back(c);
            else
                next += rule->second;
            // Stop as soon as the text passes the limit: one generation may otherwise grow far
            // beyond it before the generation ends.
            if (next.size() > limit) {
                out->clear();
                return false;
            }
        }
        // A generation that changed nothing (no rule for any symbol) repeats itself from here on.
        if (next == current) break;
        current.swap(next);
    }
    *out = std::move(current);
    return true;
}

// Draws N generations into the current knot (messages as the command prints them).
static void lsystem_draw(int n) {
    if (current_lsystem.axiom.empty()) {
        report_message("!no axiom: give one first (lsystem axiom WORD)");
        return;
    }
    std::string production;
    // A closed-world line's production stays inside its set's memory budget: each character costs
    // a turtle step and room in the drawing, taken here as kBytesPerSymbol.
    constexpr double kBytesPerSymbol = 64;
    LSystem rules = current_lsystem;
    const double budget_symbols = kClosedWorldBytes / kBytesPerSymbol;
    bool budget_bound = in_closed_world() && rules.size_limit > budget_symbols;
    if (budget_bound) rules.size_limit = static_cast<int>(budget_symbols);
    if (!lsystem_produce(rules, n, &production)) {
        if (budget_bound) closed_world_reserve("lsystem", kClosedWorldBytes * 2);
        else report_formatted_int("!production exceeds size limit (%d)", current_lsystem.size_limit);
        return;
    }
    if (!closed_world_reserve("lsystem", static_cast<double>(production.size()) * kBytesPerSymbol)) return;
    last_production = production;
    if (production.size() < 30) print_std_string(production + "\n");
    print_format("production length is %d\n", static_cast<int>(production.size()));
    Turtle turtle;
    turtle.point_limit = knot.bead_capacity - 10;
    turtle.filament_limit = knot.component_capacity;
    turtle.auto_centre = turtle_auto_centre;
    Knot drawing = turtle.interpret(production, current_lsystem.alpha, current_lsystem.delta);
    if (write_drawing(drawing)) {
        if (turtle.auto_centre) execute_command_line("centre");
        print_drawing_summary(drawing.numVertices(), drawing.numFilaments());
    }
    last_turtle_state = turtle.state;
}

// The walk file (lattice letters, optionally after a header line with a start location) drawn
// into the current knot; 1 when the file was read.
static int load_news_walk(const char* name) {
    if (legacy_lsystem_active) return legacy_lsys_load_news(name);
    switch_smooth_tubes_to_beads();
    int ok = 0;
    std::string found = find_path_on_search_path(name, "r", true, &ok);
    if (!ok) return 0;
    std::ifstream in(found);
    if (!in) return 0;
    std::string line, walk;
    std::getline(in, line);
    bool located = false;
    int at[3] = {0, 0, 0};
    if (line.find(' ') != std::string::npos) {
        print_format("found `%s'\n", line.c_str());
        std::vector<std::string> pieces = split_string(" ", line, true);
        if (pieces.size() == 4) {
            for (int k = 0; k < 3; k++) at[k] = std::atoi(pieces[static_cast<size_t>(k) + 1].c_str());
            located = true;
            print_format("starting location set to %d %d %d\n", at[0], at[1], at[2]);
        }
        std::getline(in, walk);
    } else {
        walk = line;
    }
    LSystem l;
    l.axiom = walk;
    std::string production;
    lsystem_produce(l, 0, &production);
    Turtle turtle;
    Knot drawing = turtle.interpret(production, 0, 0);
    if (params.verbose >= 2) print_std_string("knot configuration is `" + drawing.configurationString() + "'");
    if (!write_drawing(drawing)) return 1;
    if (located)
        execute_formatted_command("translate to %d %d %d", at[0], at[1], at[2]);
    else if (turtle_auto_centre) {
        execute_command_line("centre");
        execute_command_line("translate to lattice");
    }
    auto_colour_and_update();
    return 1;
}

namespace {

int lsystem_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* w1 = argc >= 1 ? argv[1] : "";
    if (argc >= 1 && (!std::strcmp(w1, "new") || !std::strcmp(w1, "old"))) {
        bool want_legacy = !std::strcmp(w1, "old");
        if (legacy_lsystem_active == want_legacy) print_text("already ");
        legacy_lsystem_active = want_legacy;
        print_std_string(std::string("using ") + (want_legacy ? "legacy" : "new") + " L-systems\n");
        return 1;
    }
    if (legacy_lsystem_active) {
        // The legacy engine keeps no budget: a closed-world line does not reach it.
        if (in_closed_world()) {
            report_message("!closed world: `lsystem' of the legacy engine is not allowed here");
            return 1;
        }
        return legacy_lsys_command(argv, ints, doubles, types, argc);
    }
    LSystem& l = current_lsystem;
    if (argc == 0) {
        lsystem_show(l);
    } else if (!std::strcmp(w1, "init")) {
        l = LSystem{};
    } else if (!std::strcmp(w1, "show")) {
        lsystem_show(l);
    } else if (!std::strcmp(w1, "axiom")) {
        l.axiom = argc >= 2 ? argv[2] : "";
    } else if (!std::strcmp(w1, "delta")) {
        if (argc == 2) l.delta = doubles[1];
    } else if (!std::strcmp(w1, "alpha")) {
        if (argc == 2) l.alpha = doubles[1];
    } else if (!std::strcmp(w1, "limit")) {
        if (argc == 2) {
            if (ints[1] < 0)
                report_formatted_int("!a size limit of %d makes no sense; it stays", ints[1]);
            else
                l.size_limit = ints[1];
        }
        print_format("size limit is %d\n", l.size_limit);
    } else if (!std::strcmp(w1, "produce")) {
        print_std_string(last_production + "\n");
    } else if (!std::strcmp(w1, "state")) {
        const Vec3& p = last_turtle_state.position;
        print_format("%f %f %f\n", p.x, p.y, p.z);
    } else if (std::strlen(w1) == 1 && argc >= 2) {
        if (!check_rule_characters(argv[2])) return 1;
        std::string text;
        for (int k = 2; k <= argc; k++) text += argv[k];
        if (text.size() > kMaxRuleLength) {
            report_format("!the rule for `%c' has %d characters, more than %d", w1[0], static_cast<int>(text.size()),
                          static_cast<int>(kMaxRuleLength));
            return 1;
        }
        signed char c = static_cast<signed char>(w1[0]);
        l.rules[c] = text;
        print_lsystem_rule(c, text);
    } else if (argc == 1 && (types[0] & ARG_TEXT)) {
        l.axiom = w1;
        lsystem_draw(0);
        auto_colour_and_update();
    } else if (argc == 1 && (types[0] & ARG_INT)) {
        lsystem_draw(ints[0]);
        auto_colour_and_update();
    } else {
        report_message("!incorrect usage of this command");
    }
    return 1;
}

int news_file_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc < 1) {
        report_message("!incorrect usage of this command");
        return 1;
    }
    load_news_walk(argv[1]);
    return 1;
}

// The size limit guards the user's own later productions: the closed world may read it, never
// set it (a rule for the letter l stays open).
const char* lsystem_closed_form(char argv[][kWordSize], int argc) {
    return argc >= 2 && !std::strcmp(argv[1], "limit") ? "limit" : nullptr;
}

}  // namespace

void register_lsystem_commands() {
    register_command("news,newsud", news_file_command);
    register_command("lsystem,lsys", lsystem_command, open_except("old", lsystem_closed_form));
    register_turtle_command();
}
