// The colour-name database: colours.txt from the resource folder, read once on first use.
// Keys are a name's words joined and lower-cased, so "Alice Blue" and "aliceblue" are one colour.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/module_state.h"
#include "render/colour/colour.h"

namespace {

// Reads colour files into three tables and answers lookups by name, by nearest match and at
// random. load_colour_file clears and refills the tables together: the full entry under its key,
// all names under their packed colour, and one name for each distinct colour. Most queries call
// load_default_colours first, which makes the single attempt to read the default file;
// distinct_colour_entries does not, so its caller has to load beforehand. setColoursDatabase
// replaces the contents with another file from the resource folder.
struct ColourEntry {
    std::string name;
    int R, G, B;
};

std::unordered_map<std::string, ColourEntry> colour_table;
// The first name met for each distinct colour, in file order; later names for the same colour are
// found only in the other two tables.
std::vector<std::string> distinct_colour_names;
std::unordered_map<PackedColour, std::vector<std::string>> names_by_colour;
bool colours_loaded = false;
// Kept apart from colours_loaded so that a failed read is not repeated, and reported again, at
// every lookup.
bool colour_load_attempted = false;

// A sign is allowed in front, but a sign alone is refused, as is an empty string.
bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Draws from distinct colours, not from all names, so a colour with several names is no more
// likely than others. The pointer is into the vector and is valid only until the tables are next
// changed; the result is null when the database is empty.
const std::string* pick_random_name() {
    if (distinct_colour_names.empty()) return nullptr;
    size_t i = static_cast<size_t>(distinct_colour_names.size() * rand_uniform());
    // Guards against a product that reaches the size itself, which would index one past the end.
    if (i >= distinct_colour_names.size()) i = distinct_colour_names.size() - 1;
    return &distinct_colour_names[i];
}

}  // namespace

// Clearing the attempted flag is what makes the next lookup read the file again; clearing the
// tables alone would leave them empty.
void forget_colour_database() {
    colour_table.clear();
    distinct_colour_names.clear();
    names_by_colour.clear();
    colours_loaded = false;
    colour_load_attempted = false;
}

bool load_colour_file(const std::string& given) {
    std::string path = given;
    // "colours" becomes "colours.txt", while a name that already ends in .txt is used as it
    // stands.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".txt") != 0) path += ".txt";
    FILE* f = open_regular_file(path, "r");  // read at start: never a FIFO, never waiting
    if (!f) {
        report_formatted_string("couldn't open file `%s'", path.c_str());
        return false;
    }
    // Cleared only once the file is open, so a mistyped file name leaves the current database in
    // place.
    colour_table.clear();
    distinct_colour_names.clear();
    names_by_colour.clear();
    // Counts entries, not lines of text: skipped lines do not advance it.
    int n = 1;
    bool ok = true;
    std::string line;
    char buf[1024];
    while (ok && std::fgets(buf, sizeof buf, f)) {
        line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        std::vector<std::string> w = split_string(" ", line, true);
        // Blank lines, lines of one word and lines starting with % are skipped without error.
        if (w.size() < 2 || w[0][0] == '%') continue;
        int R = 0, G = 0, B = 0;
        size_t name_from;
        // Two forms of entry: a hexadecimal specification followed by the name, or three decimal
        // numbers followed by the name. The leading '#' keeps parse_colour_spec in its hexadecimal
        // branch, so it does not come back here to look up a name.
        if (w[0][0] == '#') {
            std::vector<char> spec(w[0].begin(), w[0].end());
            spec.resize(260, '\0');
            int saved_verbose = params.verbose;
            params.verbose = 0;
            bool parsed = parse_colour_spec(spec.data(), &R, &G, &B, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr) == 1;
            // Restored before the result is tested, so that a bad entry cannot leave the program
            // with verbose at 0.
            params.verbose = saved_verbose;
            // An entry whose colour cannot be read makes the file corrupted, never a half-read colour.
            if (!parsed) {
                report_formatted_int("colour entry %d cannot be read", n);
                ok = false;
                break;
            }
            name_from = 1;
        } else {
            if (w.size() < 4 || !all_digits(w[0]) || !all_digits(w[1]) || !all_digits(w[2])) {
                ok = false;
                break;
            }
            read_leading_int(w[0].c_str(), &R); // clamped, as typed integers are
            read_leading_int(w[1].c_str(), &G);
            read_leading_int(w[2].c_str(), &B);
            name_from = 3;
        }
        std::string display;
        // Words are joined without spaces, so the stored display name has none and can serve as a
        // single word in a command.
        for (size_t i = name_from; i < w.size(); i++) display += w[i];
        std::string key = to_lower(display);
        // The key ignores case and spacing, so "Alice Blue" after "aliceblue" is a duplicate and
        // ends the load as a failure.
        if (colour_table.count(key)) {
            char msg[200];
            std::snprintf(msg, sizeof msg, "colour `%.100s' already seen (line %d)", display.c_str(), n);
            report_message(msg);
            ok = false;
            break;
        }
        colour_table[key] = ColourEntry{display, R, G, B};
        // Red is the low byte and alpha is full: (255, 128, 0) gives 255 + 32768 = 0x80FF, hence
        // 0xFF0080FF.
        PackedColour packed = static_cast<PackedColour>(R + 256 * G + 65536 * B) + 0xFF000000u;
        auto it = names_by_colour.find(packed);
        // Only a colour not seen before adds to distinct_colour_names, which is why that list
        // holds the first name.
        if (it == names_by_colour.end()) {
            it = names_by_colour.emplace(packed, std::vector<std::string>()).first;
            distinct_colour_names.push_back(display);
        }
        it->second.push_back(display);
        n++;
    }
    std::fclose(f);
    if (ok && params.verbose > 3) {
        for (const auto& kv : names_by_colour) {
            std::printf("%x\n", kv.first);
            for (const std::string& s : kv.second) std::printf("%s ", s.c_str());
            std::printf("\n");
        }
        std::printf("size is %zu\n", names_by_colour.size());
    }
    return ok;
}

bool load_default_colours() {
    if (!colour_load_attempted) {
        // Set before the read, so one failure settles the matter until forget_colour_database or
        // setColoursDatabase changes it.
        colour_load_attempted = true;
        colours_loaded = load_colour_file(resource_dir + "/colours.txt");
        if (!colours_loaded) report_message("!colours database is missing or corrupted");
    }
    return colours_loaded;
}

bool setColoursDatabase(const char* name) {
    // Uses up the default attempt first. Without this, the next lookup would read colours.txt over
    // the file chosen here.
    load_default_colours();
    if (load_colour_file(resource_dir + "/" + name)) {
        colours_loaded = true;
        return true;
    }
    return false;
}

// name is both input and output: for "random" the chosen name is written over it, so the buffer
// must hold 260 bytes. The word is matched exactly, in lower case.
static bool getNamedColour(char* name, int* R, int* G, int* B) {
    if (std::strcmp(name, "random") == 0) {
        const std::string* chosen = pick_random_name();
        if (!chosen) return false;
        std::snprintf(name, 260, "%s", chosen->c_str());
        if (params.verbose >= 2) print_formatted_string("%s\n", name);
    }
    std::string key;
    // Builds the key as the loader does, by joining lower-cased words; the two must stay in step
    // or lookups will miss.
    for (const std::string& w : split_string(" ", name, true)) key += to_lower(w);
    auto it = colour_table.find(key);
    if (it == colour_table.end()) return false;
    *R = it->second.R;
    *G = it->second.G;
    *B = it->second.B;
    return true;
}

// Silences only the report of an unknown name in get_named_colour; other messages about a bad
// specification still appear.
bool colour_lookup_quiet = false;

int get_named_colour(char* name, int* R, int* G, int* B) {
    if (!load_default_colours()) return 0;
    if (!getNamedColour(name, R, G, B)) {
        if (!colour_lookup_quiet) report_formatted_string("!colour `%s' not found", name);
        return 0;
    }
    if (params.verbose >= 2) {
        char msg[400];
        std::snprintf(msg, sizeof msg,
                      "colour `%.100s' can also be specified as `rgbi:%d/%d/%d',\n`#%02x%02x%02x' or `rgb:%.2f/%.2f/%.2f'\n",
                      name, *R, *G, *B, *R, *G, *B, *R / 255.0, *G / 255.0, *B / 255.0);
        print_text(msg);
    }
    return 1;
}

std::string randomlyChosenColourName(const char* word, int count) {
    load_default_colours();
    if (params.verbose >= 3) std::printf("`%s', %d\n", word ? word : "", count);
    const std::string* chosen = pick_random_name();
    // Returns a copy, empty when no colours are loaded.
    return chosen ? *chosen : std::string();
}

std::string getBestMatchingColourName(double r, double g, double b) {
    if (!load_default_colours()) return "unknown";
    if (colour_table.empty()) return "none";
    double best = 1e9;
    std::string name;
    // Compares squared distances in RGB with channels from 0 to 1. For (1, 0.5, 0) an entry 255
    // 128 0 differs only by 0.00196 in green, a distance of about 0.0000038. Ties go to the entry
    // met first, and the order of an unordered map is not fixed.
    for (const auto& kv : colour_table) {
        const ColourEntry& e = kv.second;
        double dr = e.R / 255.0 - r, dg = e.G / 255.0 - g, db = e.B / 255.0 - b;
        double d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            name = e.name;
        }
    }
    return name;
}

// Returns copies, so a caller can run commands that consult or reload the database while it loops
// over the result.
std::vector<NamedColourEntry> distinct_colour_entries() {
    std::vector<NamedColourEntry> out;
    for (const std::string& name : distinct_colour_names) {
        const ColourEntry& e = colour_table[to_lower(name)];
        out.push_back(NamedColourEntry{name, e.name, e.R, e.G, e.B});
    }
    return out;
}

void listColours() {
    load_default_colours();
    for (const std::string& name : distinct_colour_names) {
        const ColourEntry& e = colour_table[to_lower(name)];
        print_format("%d %d %d %s\n", e.R, e.G, e.B, name.c_str());
    }
}

namespace {
// Read again on next use (a test that moved the home may have failed to read it).
const bool colours_registered = register_module_state("colour names", nullptr, forget_colour_database);
}  // namespace
