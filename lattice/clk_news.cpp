// Owns the NEWS strings of lattice knots: the canonical form (growable working and best strings,
// made once and kept), the knot built from a string and the news sub-command of the lattice command.
#include "lattice/clk_news.h"

#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "lattice/clk_command.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"

const char kNewsTurnSequence[] = "xxxxzyyyyzxxxxzyyyyxzzzzxxzzzzxz";

// Letter maps as tables over the byte value; letters other than the six never reach them.
struct LetterMap {
    char to[128];
};
static LetterMap make_map(const char* from, const char* to) {
    LetterMap m;
    for (int i = 0; i < 128; i++) m.to[i] = static_cast<char>(i);
    for (int i = 0; from[i]; i++) m.to[static_cast<int>(from[i])] = to[i];
    return m;
}
// x: N->U->S->D->N; y: E->D->W->U->E; z: E->N->W->S->E; inversion: N<->S, E<->W, U<->D.
static const LetterMap turn_x = make_map("NUSD", "USDN");
static const LetterMap turn_y = make_map("EDWU", "DWUE");
static const LetterMap turn_z = make_map("ENWS", "NWSE");
static const LetterMap inversion = make_map("NSEWUD", "SNWEDU");

static bool is_news_letter(char c) { return c == 'N' || c == 'E' || c == 'W' || c == 'S' || c == 'U' || c == 'D'; }

static void apply_map(std::string& s, const LetterMap& m) {
    for (char& c : s) c = m.to[static_cast<unsigned char>(c) & 127];
}

std::string inverted_news_string(const std::string& s) {
    std::string r = s;
    apply_map(r, inversion);
    return r;
}

std::string reversed_news_walk(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    apply_map(r, inversion);
    return r;
}

// The working copy, the best string so far, and a doubled copy of working whose windows of n
// letters are its cyclic shifts (so a shift costs nothing). Kept for the run; they only grow.
static std::string working, best, doubled;

static void min_over_shifts_of_working() {
    size_t n = working.size();
    doubled.assign(working);
    doubled.append(working);
    for (size_t k = 0; k < n; k++)
        if (std::memcmp(best.data(), doubled.data() + k, n) >= 0) best.replace(0, n, doubled, k, n);
}

// One orientation's share of the canonical form: best = min(best, every shift of working and of
// its reversed walk); working is left as it came.
static void news_minimum_over_shifts() {
    min_over_shifts_of_working();
    working = reversed_news_walk(working);
    min_over_shifts_of_working();
    working = reversed_news_walk(working);
}

static void all_turns() {
    for (const char* t = kNewsTurnSequence; *t; t++) {
        apply_map(working, *t == 'x' ? turn_x : *t == 'y' ? turn_y : turn_z);
        news_minimum_over_shifts();
    }
}

void canonical_news_string(std::string& s, int mirror) {
    std::string filtered;
    filtered.reserve(s.size());
    for (char c : s)
        if (is_news_letter(c)) filtered += c;
    s = filtered;
    working = s;
    best = s;
    all_turns();
    if (mirror) {
        apply_map(working, inversion);
        all_turns();
        apply_map(working, inversion);
    }
    if (working == s) s = best;
    else report_message("!Not back to original conformation!");
}

static IVec3 letter_step(char c) {
    switch (c) {
    case 'N': return IVec3{0, 1, 0};
    case 'E': return IVec3{1, 0, 0};
    case 'W': return IVec3{-1, 0, 0};
    case 'S': return IVec3{0, -1, 0};
    case 'U': return IVec3{0, 0, 1};
    default: return IVec3{0, 0, -1};
    }
}

// The walk is checked whole before the knot is touched: letters, closure, length, room.
int load_news_string(const char* s) {
    int n = static_cast<int>(std::strlen(s));
    IVec3 p{0, 0, 0};
    for (int k = 0; k < n; k++) {
        if (!is_news_letter(s[k])) {
            report_message("!not a NEWS string");
            return 0;
        }
        IVec3 d = letter_step(s[k]);
        p = IVec3{p.x + d.x, p.y + d.y, p.z + d.z};
    }
    if (p.x != 0 || p.y != 0 || p.z != 0) {
        report_message("!knot doesn't close up");
        return 0;
    }
    if (n < 4) {
        report_message("!too short of a NEWS string");
        return 0;
    }
    if (!ensure_knot_capacity(n + 1, 1)) {
        report_formatted_int("!no room for a knot of %d beads", n);
        return 0;
    }
    p = IVec3{0, 0, 0};
    for (int k = 0; k < n; k++) {
        knot.bead_positions[k] = Vec3{static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
        IVec3 d = letter_step(s[k]);
        p = IVec3{p.x + d.x, p.y + d.y, p.z + d.z};
    }
    make_one_component(n);
    knot.component_table[0].closed = 1;
    knot_changed();
    execute_command_line("centre");
    execute_command_line("trans to lattice");
    execute_command_line("bfacf load");
    return 1;
}

int clk_engine_news_canonical(std::string& buffer, int mirror) {
    if (!clk_engine) {
        buffer.clear();
        return 0;
    }
    buffer = clk_news_string(clk_engine);
    canonical_news_string(buffer, mirror);
    return 1;
}

void news_command(const char* word2, const char* word3) {
    if (word2[0] >= 'A' && word2[0] <= 'Z') {
        load_news_string(word2);
        return;
    }
    if (clk_engine_guard()) return;
    std::string s = clk_news_string(clk_engine);
    if (match_abbrev(word2, "canonical") || match_abbrev(word2, "standard")) canonical_news_string(s, 0);
    else if (match_abbrev(word2, "acanonical") || match_abbrev(word2, "astandard")) canonical_news_string(s, 1);
    print_std_string(s + "\n");
    if (match_abbrev(word3, "load")) load_news_string(s.c_str());
}
