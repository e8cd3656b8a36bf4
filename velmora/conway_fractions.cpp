// Owns the Conway fraction tables (names of rational knots and links by p/q) and the fraction
// lists filled from pair arrays or fraction-pair files; never shows anything itself.
#include "velmora/conway_fractions.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "velmora/tangle_zoo.h"
#include "velmora/velmora_state.h"

static const char* const kConwayTableFiles[2] = {"ConwayFractions.txt", "ConwayFractionsLinks.txt"};

namespace {

bool table_tried[2] = {false, false};  // a look-up reads a table itself only before any read

// A whole line of the stream without its end; false at the end of the stream. A line longer than
// kMaxTableLine characters is flagged, not cut into pieces that would read as further lines.
bool read_whole_line(FILE* stream, std::string* line, bool* too_long) {
    line->clear();
    *too_long = false;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(stream)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line->size() < size_t(kMaxTableLine) + 1) line->push_back(char(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    *too_long = line->size() > size_t(kMaxTableLine);
    return any;
}

void table_failed(ConwayFractionTable& table, FILE* stream) {
    table.count = 0;
    table.entries.clear();
    std::fclose(stream);
}

// Fraction-pair files hold little-endian 32-bit two's-complement integers whatever the host.
bool read_le_int(FILE* stream, int* value) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, stream) != 4) return false;
    uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    std::memcpy(value, &u, 4);
    return true;
}

}  // namespace

// Reads the current table (knots or links by conway_index) once: a count line, then one
// "name p q" line per entry; a '*' or '^' in the name marks the mirror image of the named file.
int read_conway_fraction_table() {
    VelmoraState& s = velmora_state;
    int which = s.conway_index == 1 ? 1 : 0;
    ConwayFractionTable& table = s.conway_tables[which];
    if (table.count > 0) return table.count;
    table_tried[which] = true;
    table.file_name = kConwayTableFiles[which];
    FILE* stream = nullptr;
    if (!open_file_on_search_path(table.file_name.c_str(), "r", &stream) || !stream) return 0;
    std::string line;
    bool too_long = false;
    int count = 0;
    if (!read_whole_line(stream, &line, &too_long) || too_long || std::sscanf(line.c_str(), "%d", &count) != 1)
        count = 0;
    if (count < 1 || count > kMaxConwayFractions) {
        report_format("!Strange value of `%d' found for number of fractions.", count);
        table_failed(table, stream);
        return 0;
    }
    table.entries.assign(size_t(count), ConwayFraction{});
    for (int k = 0; k < count; ++k) {
        int line_number = k + 2;
        bool got = read_whole_line(stream, &line, &too_long);
        if (got && too_long) {
            report_format("!line #%d is longer than %d characters.", line_number, kMaxTableLine);
            table_failed(table, stream);
            return 0;
        }
        char name[kMaxTableLine + 1] = "";
        ConwayFraction& e = table.entries[size_t(k)];
        if (!got || std::sscanf(line.c_str(), "%101s %d %d", name, &e.p, &e.q) != 3) {
            report_format("!line #%d contains anomolous information of a disturbing sort!", line_number);
            table_failed(table, stream);
            return 0;
        }
        for (const char* c = name; *c; ++c) {
            if (*c == '*' || *c == '^')
                e.mirrored = 1;
            else
                e.name.push_back(*c);
        }
        e.display_name = e.mirrored ? e.name + "*" : e.name;
    }
    std::fclose(stream);
    table.count = count;
    if (params.Debug || params.verbose >= 3)
        print_format("%d fractions read from file `%s'.\n", count, table.file_name.c_str());
    return count;
}

// Names are wanted without a display too: the current table is read at the first look-up (once;
// a missing or refused table is not asked for again).
std::string fraction_name(int p, int q) {
    const VelmoraState& s = velmora_state;
    int which = s.conway_index == 1 ? 1 : 0;
    if (!table_tried[which] && s.conway_tables[which].count == 0) read_conway_fraction_table();
    const ConwayFractionTable& table = s.conway_tables[which];
    for (int k = 0; k < table.count; ++k)
        if (table.entries[size_t(k)].p == p && table.entries[size_t(k)].q == q) return table.entries[size_t(k)].display_name;
    return "";
}

void tsolver_read_fractions(const std::vector<std::pair<int, int>>& pairs, int n, FractionList* list) {
    if (n != int(pairs.size())) {
        report_format("!number expected (%d) != number found (%d)", n, int(pairs.size()));
        return;
    }
    if (!list) {
        report_message("!tsolver_read_fractions(): null pointer");
        return;
    }
    print_format("reading %d tangles (new method)\n", n);
    list->first.resize(size_t(n));
    list->second.resize(size_t(n));
    for (int k = 0; k < n; ++k) list->first[size_t(k)] = pairs[size_t(k)].first, list->second[size_t(k)] = pairs[size_t(k)].second;
    print_format("%d fractions read (new method)\n", n);
    list->count = n;
}

// N records of numerator and denominator; n is checked against the file's size before anything
// is allocated, so a wrong count cannot ask for more memory than the file could fill.
void tsolver_read_fractions(const char* file, int n, FractionList* list) {
    if (!list) {
        report_message("!tsolver_read_fractions(): null pointer");
        return;
    }
    list->count = 0;
    FILE* stream = nullptr;
    if (!open_file_on_search_path(file, "rb", &stream) || !stream) {
        report_message("!Can't open file.");
        return;
    }
    struct stat st {};
    long long size = fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : -1;
    if (n < 0 || size < 0 || n > size / 8) {
        report_format("!%d fraction pairs cannot come from `%s' (%lld bytes, 8 for each pair)", n, file, size);
        list->first.clear(), list->second.clear();
        std::fclose(stream);
        return;
    }
    list->first.assign(size_t(n), 0);
    list->second.assign(size_t(n), 0);
    for (int k = 0; k < n; ++k) {
        int a = read_le_int(stream, &list->first[size_t(k)]) ? 1 : 0;
        int b = a ? (read_le_int(stream, &list->second[size_t(k)]) ? 1 : 0) : 0;
        if (!a || !b) {
            report_format("!End of file reached before end of data (got %d pairs, expecting %d), %d %d", k, n, a, b);
            list->first.clear(), list->second.clear();
            std::fclose(stream);
            return;
        }
    }
    std::fclose(stream);
    print_format("%d fractions read (old method)\n", n);
    list->count = n;
}

bool write_fraction_pair_file(const char* path, const std::vector<std::pair<int, int>>& pairs) {
    FILE* stream = open_output_path(path);
    if (!stream) return false;
    bool ok = true;
    for (const auto& pair : pairs) {
        for (int v : {pair.first, pair.second}) {
            uint32_t u = 0;
            std::memcpy(&u, &v, 4);
            unsigned char b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
            ok = ok && std::fwrite(b, 1, 4, stream) == 4;
        }
    }
    return finish_output(stream, ok);
}

void create_fraction_lists() {
    VelmoraState& s = velmora_state;
    if (!s.distance_list) s.distance_list = std::make_shared<FractionList>();
    if (!s.tangle_zoo_1) s.tangle_zoo_1 = std::make_shared<FractionList>();
    if (!s.tangle_zoo_2) s.tangle_zoo_2 = std::make_shared<FractionList>();
}

void read_distances_file(const char* file, int n) {
    create_fraction_lists();
    velmora_state.distance_list->index = 0;
    tsolver_read_fractions(file, n, velmora_state.distance_list.get());
}

void read_tangle_zoo_file(const char* file, int n) {
    if (!velmora_state.current_tangle_zoo) {
        report_message("!rstz: null pointer");
        return;
    }
    tsolver_read_fractions(file, n, velmora_state.current_tangle_zoo);
}

// In process the enumeration gives the page; in legacy mode the tzoo constructor writes it to a
// pair file and answers with a tzoo sub-command line.
bool build_tangle_zoo(FractionList* list, int n) {
    if (!list) {
        report_message("!rslzfg: null pointer");
        return false;
    }
    velmora_state.current_tangle_zoo = list;
    if (!velmora_state.legacy) {
        bool ok = false;
        std::vector<std::pair<int, int>> pairs = tzoo_fraction_list(n, list->index, ok);
        if (!ok) {
            report_format("!%s", tzoo_error_message().c_str());
            return false;
        }
        tsolver_read_fractions(pairs, n, list);
        return true;
    }
    std::string line = format_to_string("construct tzoo %d %d", n, list->index);
    print_format(">>> using old method tzoo: %s\n", line.c_str());
    execute_command_line(line.c_str());
    return true;
}
