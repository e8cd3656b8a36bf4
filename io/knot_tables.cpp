// The knot table (384 knots and links in the classical order) and the collections beside it:
// index arithmetic, the knot and link commands, random picks and batches. It only chooses file
// names; loading is the load worker's, and no name read from a file ever reaches a command line.
#include "io/knot_tables.h"

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "io/knot_info.h"
#include "io/load_save.h"
#include "model/knot_arrays.h"

// Rows: components 1 to 5; columns: crossing numbers 0 to 10. Knots to ten crossings and links
// to nine as in Rolfsen's table, each row led by the unlink of that many components.
const int knot_table_counts[kTableComponents][kTableCrossings] = {
    {1, 0, 0, 1, 1, 2, 3, 7, 21, 49, 165},
    {1, 0, 1, 0, 1, 1, 3, 8, 16, 61, 0},
    {1, 0, 0, 0, 0, 0, 3, 1, 10, 21, 0},
    {1, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

int knot_table_set = 1;
bool writhe_catalogue = false;

namespace {

const std::map<int, std::string> knot_table_directories = {{1, ""}, {2, "ms/"}, {4, "mseq/"}, {8, "mscl/"}};

struct SpecialEntry {
    std::string line;
    int age = 0;
};
std::map<int, SpecialEntry> special_collection;
bool special_collection_tried = false;

std::vector<std::string> newcd_manifest;

// Files in the catalogue directories c3..c8 and d3..d8.
const int catalogue_file_counts[2][6] = {
    {160, 162, 160, 134, 160, 63},
    {160, 160, 160, 160, 160, 64},
};

std::vector<int> used_indices;
size_t used_capacity = 0;
bool index_taken[kTableSize + 1] = {};  // the members of used_indices

constexpr int kGiveUpAfter = 1000;

int components_of(int index) {
    int c = 0;
    table_index_to_knot(index, nullptr, nullptr, &c, nullptr);
    return c;
}

void load_by_name(const std::string& name) { load_knot_file(name.c_str(), "", 1); }

}  // namespace

// The directory prefix of a table set; empty for a set without one.
static const char* knot_table_directory(int set) {
    auto it = knot_table_directories.find(set);
    return it == knot_table_directories.end() ? "" : it->second.c_str();
}

// Groups run in table order (components, then crossing number); the remainder left when the
// index first fits a group is the position within it.
bool table_index_to_knot(int index, int* crossings, int* position, int* components, std::string* name) {
    if (index < 1 || index > kTableSize) {
        print_text("index must be in the range from 1 to 384\n");
        return false;
    }
    int rest = index, comps = 1, cross = 0;
    bool found = false;
    for (int c = 0; c < kTableComponents && !found; c++)
        for (int x = 0; x < kTableCrossings && !found; x++) {
            int n = knot_table_counts[c][x];
            if (rest <= n) {
                comps = c + 1;
                cross = x;
                found = true;
            } else {
                rest -= n;
            }
        }
    if (crossings) *crossings = cross;
    if (position) *position = rest;
    if (components) *components = comps;
    if (name) {
        char sep = writhe_catalogue ? '_' : '.';
        char buf[64];
        if (comps == 1)
            std::snprintf(buf, sizeof buf, "%d%c%d", cross, sep, rest);
        else
            std::snprintf(buf, sizeof buf, "%d%c%d%c%d", cross, sep, comps, sep, rest);
        *name = std::string(knot_table_directory(knot_table_set)) + buf;
    }
    return true;
}

bool flags_all_set(const unsigned char* flags, int first, int last, int limit, unsigned char mask) {
    if (last >= limit) return false;
    if (last < first) return true;
    for (int i = first; i <= last; i++)
        if (!(flags[i] & mask)) return false;
    return true;
}

bool safe_collection_name(const std::string& name) {
    if (name.empty() || name.find("/..") != std::string::npos || name.compare(0, 2, "..") == 0) return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127) return false;
    return true;
}

// ---- special collection ----

static bool load_special_collection() {
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly("SpecialCollection.txt", "r", &f)) {
        report_message("!can't find special collection database");
        return false;
    }
    special_collection.clear();
    char buf[1024];
    int n = 0;
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.size() < 3) continue;
        special_collection[n++].line = line;
    }
    std::fclose(f);
    for (auto& e : special_collection) e.second.age = n;
    print_format("%d knots & links loaded from the special collection\n", n);
    return true;
}

// An entry is drawn again only when it is at least 3N/4 picks old; at most 3N/4 entries can be
// younger, so a draw always finds one.
void special_collection_pick() {
    if (!special_collection_tried) {
        special_collection_tried = true;
        load_special_collection();
    }
    const int n = static_cast<int>(special_collection.size());
    if (n == 0) return;
    const int threshold = (3 * n) / 4;
    int r;
    for (;;) {
        r = static_cast<int>(n * rand_uniform());
        if (r >= n) r = n - 1;
        if (params.Debug) std::printf("%d:%d ", r, special_collection[r].age);
        if (special_collection[r].age >= threshold) break;
    }
    if (params.Debug) {
        std::printf("\n");
        std::fflush(stdout);
    }
    const std::string name = special_collection[r].line;
    if (safe_collection_name(name)) load_by_name(name);
    else report_formatted_string("!refusing the collection entry `%s'", name.c_str());
    for (auto& e : special_collection) e.second.age++;
    special_collection[r].age = 0;
}

// ---- newcd ----

static void newcd_pick() {
    if (newcd_manifest.empty()) {
        FILE* f = nullptr;
        if (!open_file_on_search_path("newcd/Manifest.txt", "r", &f)) return;
        char buf[102];
        while (std::fgets(buf, sizeof buf, f)) newcd_manifest.push_back(buf);
        std::fclose(f);
        print_format("found %d knots in newcd catalogue\n", static_cast<int>(newcd_manifest.size()));
    }
    if (newcd_manifest.empty()) return;
    size_t k = static_cast<size_t>(newcd_manifest.size() * rand_uniform());
    if (k >= newcd_manifest.size()) k = newcd_manifest.size() - 1;
    std::string name = newcd_manifest[k];
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    // The name goes to the load worker as a file name: it never passes the command executor.
    if (!safe_collection_name(name)) {
        report_formatted_string("!refusing the catalogue name `%s'", name.c_str());
        return;
    }
    load_by_name("newcd/" + name);
}

// ---- numbered catalogues ----

static void catalogue_pick(int number, const char* letter_word, int count) {
    char letter;
    if (count < 3 || letter_word[0] == 'a') letter = rand_uniform() < 0.5 ? 'c' : 'd';
    else letter = letter_word[0] == 'c' ? 'c' : 'd';
    if (number == 0 || count < 2) {
        number = static_cast<int>(6 * rand_uniform() + 3);
    } else if (number < 3 || number > 8) {
        report_formatted_int("!Bad catalogue number (%d).", number);
        return;
    }
    const int files = catalogue_file_counts[letter == 'c' ? 0 : 1][number - 3];
    int file = static_cast<int>(files * rand_uniform());
    if (file >= files) file = files - 1;
    char name[64];
    std::snprintf(name, sizeof name, "%c%d/%d.k", letter, number, file);
    load_by_name(name);
}

// The table index of a table name: crossings.position for a knot, crossings.components.position
// for a link, with '.' or '_' between the numbers (4.1, 4_1, 6.2.3). 0 when the text is no name of
// the table.
int table_name_to_index(const char* text) {
    int numbers[3], n = 0;
    const char* p = text;
    while (n < 3) {
        if (*p < '0' || *p > '9') return 0;
        long v = 0;
        while (*p >= '0' && *p <= '9' && v < 100000) v = v * 10 + (*p++ - '0');
        numbers[n++] = static_cast<int>(v);
        if (*p == 0) break;
        if (*p != '.' && *p != '_') return 0;
        p++;
    }
    if (*p != 0 || n < 2) return 0;
    const int cross = numbers[0], comps = n == 2 ? 1 : numbers[1], pos = numbers[n - 1];
    if (cross >= kTableCrossings || comps < 1 || comps > kTableComponents || pos < 1 ||
        pos > knot_table_counts[comps - 1][cross])
        return 0;
    int index = pos;
    for (int c = 0; c < comps; c++)
        for (int x = 0; x < kTableCrossings; x++)
            if (c < comps - 1 || x < cross) index += knot_table_counts[c][x];
    return index;
}

// The table's files keep the coordinates they were made with (radius about 13), larger than the
// default view shows: a table entry loaded with windows gets a view scale at which its nearest
// point still lies inside the field of view, never more than the start-up scale 0.35. With s the
// scale, R the radius about the centre (tube included), d the eye distance and t = tan(fov/2):
// a point at distance s R from the centre, s R nearer the eye, lies in the view when
// s R <= t (d - s R), so s = t d / (R (1 + t)).
void fit_view_to_table_knot() {
    if (!graphics_enabled || knot.bead_count == 0 || params.fov <= 0 || params.fov >= 180 || params.v_dist <= 0) return;
    Vec3 c = {0, 0, 0};
    for (int i = 0; i < knot.bead_count; i++) {
        c.x += knot.bead_positions[i].x;
        c.y += knot.bead_positions[i].y;
        c.z += knot.bead_positions[i].z;
    }
    c.x /= knot.bead_count;
    c.y /= knot.bead_count;
    c.z /= knot.bead_count;
    double r2 = 0;
    for (int i = 0; i < knot.bead_count; i++) {
        const Vec3& p = knot.bead_positions[i];
        const double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    const double radius = std::sqrt(r2) + std::max(0.0, params.cyl_rad);
    if (!(radius > 0) || !std::isfinite(radius)) return;
    const double t = std::tan(params.fov * M_PI / 360.0);
    const double fit = t * params.v_dist / (radius * (1 + t));
    params.vscale = std::min(0.35, fit);
    params.dirty = 1;
}

// ---- the knot worker ----

// The worker of `knot`: words 1 to 3, the integer values of words 1 and 2, the word count.
static void knot_command(const char* word1, const char* word2, int value1, int value2, const char* word3, int count) {
    if (match_abbrev(word1, "special")) {
        special_collection_pick();
        return;
    }
    const bool vary = match_abbrev(word1, "vary");
    if (vary) {
        value1 = rand_integer(1, 100) >= 30 ? 2 : 1;
    } else if (match_abbrev(word1, "catalog") || match_abbrev(word1, "catalogue")) {
        if (count >= 2) {
            if (match_abbrev_nocase(word2, "topoII") || match_abbrev_nocase(word2, "writhe"))
                writhe_catalogue = true;
            else if (match_abbrev_nocase(word2, "QX") || match_abbrev_nocase(word2, "Quixoran"))
                writhe_catalogue = false;
            else
                report_message("unknown option, choose from: writhe Quixoran");
        }
        print_text(writhe_catalogue ? "knot catalog is currently writhe\n" : "knot catalog is currently Quixoran\n");
        return;
    }
    int index;
    if (!vary && (match_abbrev(word1, "number") || match_abbrev(word1, "name"))) {
        // A table name (4.1) reads as its index; a bare number stays the index itself.
        const int named = table_name_to_index(word2);
        if (!named && (std::strchr(word2, '.') || std::strchr(word2, '_'))) {
            report_formatted_string("!no knot or link `%s' in the table", word2);
            return;
        }
        index = named ? named : value2;
    } else {
        switch (value1) {
            case -1: index = rand_integer(251, 384); break;
            case 1: index = rand_integer(2, 251); break;
            case 2: index = rand_integer(251, 343); break;
            case 3: index = rand_integer(343, 379); break;
            case 4: index = rand_integer(379, 384); break;
            default: index = rand_integer(1, 384); break;
        }
    }
    if (match_abbrev(word1, "cd")) {
        catalogue_pick(value2, word3, count);
        return;
    }
    if (!std::strcmp(word1, "newcd")) {
        newcd_pick();
        return;
    }
    int crossings, position, components;
    std::string name;
    if (!table_index_to_knot(index, &crossings, &position, &components, &name)) return;
    if (params.verbose) print_format("%4d: ", index);
    if (count == 3 && std::strlen(word3) >= 2) name = std::string(word3) + "/" + name;
    if (!load_knot_file(name.c_str(), "", 1)) return;
    fit_view_to_table_knot();
    if (match_abbrev(word1, "name")) {
        if (components == 1) set_table_name(crossings, position, 0, 2);
        else set_table_name(crossings, components, position, 3);
    }
}

void knot_command_from_controls(const char* word1, int value1, int value2, const char* word3, int count) {
    knot_command(word1, "", value1, value2, word3, count);
}

// ---- random batches ----

const std::vector<int>& used_table_indices() { return used_indices; }

void reset_used_table_indices(int n) {
    size_t capacity = n < 0 ? 0 : static_cast<size_t>(n);
    if (n >= kTableSize + 1) {
        report_message("Number too large.");
        capacity = 25;
    }
    used_indices.clear();
    used_indices.reserve(capacity);
    used_capacity = capacity;
    for (bool& t : index_taken) t = false;
}

static bool index_used(int index) { return index_taken[index]; }

// Draws 1..383 until one is new to the batch and (unless ncomp is 0) has ncomp components. Only
// wrong-component draws are counted towards giving up; a batch that has taken every index it
// could accept stops at once instead of drawing for ever.
int random_table_knot(int ncomp) {
    bool any_left = false;
    for (int i = 1; i < kTableSize && !any_left; i++)
        any_left = !index_used(i) && (ncomp == 0 || components_of(i) == ncomp);
    bool wrong_left = false;
    for (int i = 1; i < kTableSize && !wrong_left; i++) wrong_left = ncomp != 0 && components_of(i) != ncomp;
    if (!any_left && !wrong_left) {
        report_message("!every table entry has been handed out in this batch");
        return -1;
    }
    int wrong = 0;
    for (;;) {
        int index = static_cast<int>(383 * rand_uniform() + 1);
        if (index < 1) index = 1;
        if (index > kTableSize - 1) index = kTableSize - 1;
        if (ncomp != 0 && components_of(index) != ncomp) {
            if (++wrong >= kGiveUpAfter) {
                report_formatted_int("!Giving up after %d trys.", kGiveUpAfter);
                return -1;
            }
            continue;
        }
        if (!any_left) continue;  // only wrong-component draws remain: they end the loop above
        if (index_used(index)) continue;
        if (used_indices.size() < used_capacity) {
            used_indices.push_back(index);
            index_taken[index] = true;
        }
        return index;
    }
}

void random_table_knots_script(int n, const char* word, int value2, int count) {
    const int ncomp = count == 3 && match_abbrev(word, "ncomp") ? value2 : 0;
    reset_used_table_indices(n);
    for (int i = 0; i < n; i++) {
        int index = random_table_knot(ncomp);
        if (index < 0) break;  // nothing can be drawn any more: the rest of the batch would fail too
        int crossings, position, components;
        std::string name;
        table_index_to_knot(index, &crossings, &position, &components, &name);
        print_formatted_string("\nload %s\n", name.c_str());
        if (params.twist != 0.0) print_formatted_double("twist = %f\n", params.twist);
        print_text("twfix\n");
        if (components == 1) print_format("name %d %d\n", crossings, position);
        else print_format("name %d %d %d\n", crossings, components, position);
        char first = i < 26 ? ' ' : static_cast<char>('a' - 1 + i / 26);
        print_format("psout %c%c\n", first, static_cast<char>('a' + i % 26));
        print_text("rot unit\n");
    }
    print_text("\n");
}

void forget_knot_collections() {
    special_collection.clear();
    special_collection_tried = false;
    newcd_manifest.clear();
}

// ---- commands ----

namespace {

int knot_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    knot_command(argument_word(argv, 1, argc), argument_word(argv, 2, argc), ints[0], ints[1],
                 argument_word(argv, 3, argc), argc);
    return 1;
}

int link_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    char line[] = "knot -1";
    run_command_line(line);
    return 1;
}

}  // namespace

void register_knot_table_commands() {
    register_command("knot,k", knot_handler);
    register_command("link", link_handler);
}
