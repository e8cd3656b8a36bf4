// Owns the knot sequence files: the open read sequence, its reader and counter, the 2SAP pairing,
// and the write sequence. Each "next" replaces the current knot; nothing else here keeps a knot.
#include "io/knot_sequence.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "io/cube_record.h"
#include "io/knot_file_hooks.h"
#include "io/load_save.h"
#include "io/native_file.h"
#include "model/construction_buffer.h"
#include "model/draw_mode_switch.h"
#include "model/knot.h"
#include "model/knot_arrays.h"

namespace {

typedef bool (*KnotReader)();

FILE* sequence_file = nullptr;
FILE* write_sequence_file = nullptr;
std::string sequence_name;
KnotReader next_knot_reader = nullptr;
bool sequence_ended = true;
bool pair_reading = false;
bool two_sap_mode = false;
int sequence_knot_counter = 1;
std::vector<int> sequence_line_values;
unsigned sequence_line_capacity = 60000;
std::vector<Vec3> record_points;  // a CUBE record is read here first, so a bad one changes no bead

constexpr int kShortPathBeads = 55;
constexpr int kMaxLineVertices = 10000000;
constexpr int kLineLimit = 107;

void end_sequence() {
    print_text("end of sequence reached\n");
    sequence_ended = true;
}

void empty_knot() {
    knot.bead_count = 0;
    knot.component_count = 0;
}

void announce(int vertices, bool lattice_kind) {
    if (lattice_kind && (pair_reading || two_sap_mode)) return;
    print_format("Knot #%d loaded with %d vertices\n", sequence_knot_counter++, vertices);
}

// The n positions become the whole knot: one closed component.
void make_closed_knot(const Vec3* points, int n) {
    empty_knot();
    for (int i = 0; i < n; i++) knot.bead_positions[i] = points[i];
    append_component(n, 1);
}

// 1. Binary cubic lattice: one CUBE record per knot.
bool read_binary_cubic() {
    int n = 0;
    record_points.resize(static_cast<size_t>(knot.bead_capacity) + 1);
    if (!read_cube_record(&n, sequence_file, record_points.data(), knot.bead_capacity)) {
        end_sequence();
        return false;
    }
    make_closed_knot(record_points.data(), n);
    announce(n, true);
    return true;
}

// 2. Native knot files laid end to end: the native reader finds each header's form feed.
// The knot is cleared only once a header letter is found, so the end of the file keeps the last knot.
bool read_native_sequence_knot() {
    int c;
    while ((c = std::fgetc(sequence_file)) != EOF && c != kNativeMagic[0]) {
    }
    if (c == EOF) {
        end_sequence();
        return false;
    }
    // A damaged knot is refused whole: the knot stays as it was, and the sequence ends there.
    if (!read_native_knot_in_place(sequence_file)) {
        report_message("!some bad data seen!");
        sequence_ended = true;
        return false;
    }
    auto_colour_if_enabled();
    announce(knot.bead_count, false);
    return true;
}

// 3. Free text: a count n, then n triples x y z.
bool read_coordinates() {
    int n = 0;
    int got = std::fscanf(sequence_file, "%d", &n);
    if (got == EOF) {
        end_sequence();
        return false;
    }
    if (got != 1) {
        report_message("!can't find next knot");
        sequence_ended = true;
        return false;
    }
    if (n < 3 || n > knot.bead_capacity) {
        report_formatted_int("!Unacceptable value of %d for number of vertices", n);
        sequence_ended = true;
        return false;
    }
    // Read whole and checked before the knot changes: a short or non-finite knot leaves it as it was.
    std::vector<Vec3> points(static_cast<size_t>(n));
    for (Vec3& p : points) {
        if (std::fscanf(sequence_file, "%lf %lf %lf", &p.x, &p.y, &p.z) != 3) {
            report_message("!error reading coordinates");
            return false;
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            report_message("!file holds numbers out of range (nan, inf or beyond the largest double)");
            sequence_ended = true;
            return false;
        }
    }
    empty_knot();
    std::copy(points.begin(), points.end(), knot.bead_positions);
    append_component(n, 1);
    announce(n, false);
    return true;
}

// 4. Increments: a start vertex, direction codes 1..6 (+x -x +y -y +z -z), then -111. The vertex
// the last step reaches closes the walk and is not stored: n codes give n vertices.
bool read_increments() {
    static const int step[7][3] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int start[3];
    for (int k = 0; k < 3; k++) {
        if (std::fscanf(sequence_file, "%d", &start[k]) != 1 || (k == 0 && start[0] == -999)) {
            end_sequence();
            return false;
        }
    }
    empty_knot();
    Vec3 p = {double(start[0]), double(start[1]), double(start[2])};
    knot.bead_positions[0] = p;
    int stored = 1;
    bool refused = false;
    for (;;) {
        int code;
        if (std::fscanf(sequence_file, "%d", &code) != 1) {
            end_sequence();
            return false;
        }
        if (code == -111) break;
        if (code < 1 || refused) continue;  // after a refusal the rest of the knot is passed over
        if (code >= 7) {
            report_formatted_int("!absurd value of %d found for increment", code);
            refused = true;
            continue;
        }
        if (stored >= knot.bead_capacity) {
            report_message("!too many vertices");
            refused = true;
            continue;
        }
        p.x += step[code][0];
        p.y += step[code][1];
        p.z += step[code][2];
        knot.bead_positions[stored++] = p;
    }
    int n = stored - 1;
    if (refused || n < 1) return false;
    append_component(n, 1);
    announce(n, true);
    return true;
}

// 5. Short paths: four arms of step letters N S E W U D separated by ':'. Arms 1 and 2 leave the
// origin, arms 3 and 4 the point (1, 0, 0); component 1 runs from the end of arm 1 through the
// origin to the end of arm 2, component 2 likewise. The whole line is checked before the knot
// changes, so a refused line leaves it as it was.
bool short_path_step(char letter, Vec3* p) {
    switch (letter) {
        case 'N': p->y += 1; return true;
        case 'S': p->y -= 1; return true;
        case 'E': p->x += 1; return true;
        case 'W': p->x -= 1; return true;
        case 'U': p->z += 1; return true;
        case 'D': p->z -= 1; return true;
        default: return false;
    }
}

bool read_short_path() {
    char line[kLineLimit + 2];
    if (!std::fgets(line, sizeof line, sequence_file)) {
        sequence_ended = true;
        return false;
    }
    line[std::strcspn(line, "\r\n")] = 0;
    std::string arms[4];
    const char* s = line;
    for (int a = 0; a < 4; a++) {
        Vec3 probe = {0, 0, 0};
        while (short_path_step(*s, &probe)) arms[a] += *s++;
        const char want = a < 3 ? ':' : 0;
        if (*s != want) {
            report_formatted_int("!impossible direction `%d' found", static_cast<unsigned char>(*s));
            sequence_ended = true;
            return false;
        }
        if (a < 3) s++;
    }
    const int beads = 2 + static_cast<int>(arms[0].size() + arms[1].size() + arms[2].size() + arms[3].size());
    if (beads > kShortPathBeads) {
        report_formatted_int("!short path line needs %d beads, more than 55", beads);
        return false;
    }
    if (!reserve_for_construction(beads, 2, 1)) return false;
    empty_knot();
    for (int c = 0; c < 2; c++) {
        const Vec3 origin = {double(c), 0, 0};
        const std::string& back = arms[2 * c];
        const std::string& forth = arms[2 * c + 1];
        ComponentRecord& r = knot.component_table[c];
        r.first_bead = knot.bead_count;
        // The first arm's points from its far end back to the start point.
        Vec3 p = origin;
        int far = knot.bead_count + static_cast<int>(back.size());
        knot.bead_positions[far] = origin;
        for (size_t i = 0; i < back.size(); i++) {
            short_path_step(back[i], &p);
            knot.bead_positions[far - 1 - static_cast<int>(i)] = p;
        }
        knot.bead_count = far + 1;
        p = origin;
        for (char letter : forth) {
            short_path_step(letter, &p);
            knot.bead_positions[knot.bead_count++] = p;
        }
        r.last_bead = knot.bead_count - 1;
        r.closed = 0;
        r.name[0] = '\0';
        knot.component_count = c + 1;
        rebuild_component_links(c);
    }
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
    return true;
}

// 6. Text cubic lattice: a line of integers, either 3n coordinates or the count n and then 3n.
bool read_text_cubic() {
    for (;;) {
        unsigned v = 0;
        bool bad = false, too_many = false, in_number = false, negative = false;
        long value = 0;
        int c;
        for (;;) {
            c = std::fgetc(sequence_file);
            if (c == EOF) {
                end_sequence();
                return false;
            }
            bool digit = c >= '0' && c <= '9';
            if (digit) {
                value = value * 10 + (c - '0');
                if (value > 2147483647L) value = 2147483647L;
                in_number = true;
                continue;
            }
            if (in_number || negative) {
                if (!in_number) bad = true;  // a '-' not directly before a number
                else if (v >= sequence_line_capacity) too_many = true;
                else sequence_line_values[v++] = static_cast<int>(negative ? -value : value);
                in_number = negative = false;
                value = 0;
            }
            if (c == '-') negative = true;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') bad = true;
            if (c == '\n') break;
        }
        if (bad) {
            report_message("!bad input seen!");
            return false;
        }
        if (too_many) {
            report_message("!Too many vertices on input line!");
            return false;
        }
        if (v == 0) continue;  // an empty line
        int n;
        const int* coords = sequence_line_values.data();
        if (v % 3 == 0) {
            n = static_cast<int>(v / 3);
        } else if (v % 3 == 1) {
            n = static_cast<int>(v / 3);
            if (coords[0] != n) {
                report_formatted_int("!unexpected number (%d) of vertices!", n);
                return false;
            }
            coords++;
        } else {
            report_formatted_int("!ridiculous number (%d) of values on input line!", static_cast<int>(v));
            return false;
        }
        if (n <= 1) {
            report_formatted_int("!worrisome value (%d) for number of vertices!", n);
            return false;
        }
        if (n > knot.bead_capacity) {
            report_formatted_int("!excessive number (%d) of vertices!", n);
            return false;
        }
        empty_knot();
        for (int i = 0; i < n; i++) knot.bead_positions[i] = {double(coords[3 * i]), double(coords[3 * i + 1]), double(coords[3 * i + 2])};
        append_component(n, 1);
        params.dirty = 1;
        params.locdirty = 1;
        announce(n, true);
        return true;
    }
}

// Decides the kind from the first 12 bytes and the rest of the line that holds byte 12 (only that
// text is searched for '.' and ':'). A file shorter than 12 bytes has no such text.
KnotReader detect_kind() {
    unsigned char head[12] = {0};
    size_t got = std::fread(head, 1, 12, sequence_file);
    if (got >= 4 && !std::memcmp(head, "CUBE", 4)) {
        print_text("binary cubic lattice sequence\n");
        switch_smooth_tubes_to_beads();
        return read_binary_cubic;
    }
    if (got == 12 && !std::memcmp(head, "Quixoran 1.0", 12)) {
        print_text("Quixoran native file sequence\n");
        return read_native_sequence_knot;
    }
    char rest[kLineLimit + 1] = {0};
    if (got == 12 && !std::fgets(rest, sizeof rest, sequence_file)) rest[0] = 0;
    if (std::strchr(rest, '.')) {
        print_text("3D sequence\n");
        return read_coordinates;
    }
    if (got >= 4 && !std::memcmp(head, "Qvmr", 4)) {
        print_text("Qvmr\n");
        switch_smooth_tubes_to_beads();
        return read_increments;
    }
    if (std::strchr(rest, ':')) {
        print_text("short path sequence\n");
        return read_short_path;
    }
    print_text("text cubic lattice sequence\n");
    switch_smooth_tubes_to_beads();
    return read_text_cubic;
}

void close_read_sequence() {
    sequence_ended = true;
    std::fclose(sequence_file);
    sequence_file = nullptr;
    print_format("closing sequence `%s'\n", sequence_name.c_str());
    sequence_name.clear();
}

// The pair's first knot is the current one: it is stored in memory, the second is read, and the
// stored one is merged back in. A sequence that ends at the second knot merges nothing.
void complete_pair() {
    execute_command_line("save |Qvmr");
    next_knot_reader();
    knot_changed();
    if (sequence_ended) return;
    execute_command_line("load comb |Qvmr");
    if (params.verbose) print_format("2SAP #%d loaded with %d vertices\n", sequence_knot_counter++, knot.bead_count);
}

}  // namespace

bool open_sequence(const char* name) {
    if (sequence_file) close_read_sequence();
    if (sequence_line_values.size() < sequence_line_capacity + 4) {
        try {
            sequence_line_values.assign(sequence_line_capacity + 4, 0);
        } catch (const std::bad_alloc&) {
            report_message("!couldn't get enough memory!");
            return false;
        }
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "rb", &f)) return false;
    sequence_file = f;
    sequence_name = name;
    print_format("Sequence `%s' opened as ", name);
    sequence_knot_counter = 1;
    next_knot_reader = detect_kind();
    std::rewind(sequence_file);
    if (next_knot_reader == read_increments) {
        char header[102];
        if (!std::fgets(header, sizeof header, sequence_file)) header[0] = 0;
    }
    sequence_ended = false;
    next_knot_reader();
    knot_changed();
    pair_reading = false;
    return true;
}

static bool open_pair_sequence(const char* name) {
    two_sap_mode = true;
    if (!open_sequence(name)) return false;
    if (!sequence_ended) complete_pair();
    pair_reading = true;
    return true;
}

static bool open_write_sequence(const char* name) {
    // A second write sequence closes the first, so everything written to it reaches its file.
    if (write_sequence_file) {
        FILE* done = write_sequence_file;
        write_sequence_file = nullptr;
        if (std::fclose(done) == 0) print_text("write sequence closed\n");
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "wb", &f)) return false;
    write_sequence_file = f;
    return true;
}

void close_sequence() {
    if (write_sequence_file) {
        FILE* done = write_sequence_file;
        write_sequence_file = nullptr;
        if (std::fclose(done) == 0) print_text("write sequence closed\n");
    } else if (sequence_file) {
        close_read_sequence();
    } else {
        report_message("!no sequence opened");
    }
}

void sequence_next() {
    if (!sequence_file || sequence_ended) return;
    next_knot_reader();
    knot_changed();
    if (pair_reading && !sequence_ended) complete_pair();
}

static void set_sequence_line_capacity(int n, bool value_given) {
    if (value_given) {
        if (n <= 1) {
            report_message("!number of vertices should be greater than 1");
            return;
        }
        // A line buffer beyond this would be larger than any knot the program can hold.
        if (n > kMaxLineVertices) {
            report_formatted_int("!number of vertices should be at most %d", kMaxLineVertices);
            return;
        }
        sequence_line_values.clear();
        sequence_line_values.shrink_to_fit();
        sequence_line_capacity = 3u * static_cast<unsigned>(n) + 22u;
    }
    print_format("maximum number of vertices is about %d\n", static_cast<int>(sequence_line_capacity / 3));
}

int sequence_end_reached() { return sequence_ended ? 1 : 0; }
FILE* write_sequence_stream() { return write_sequence_file; }

static int sequence_command(char argv[][260], int* ints, double*, unsigned char* types, int argc) {
    const char* option = argument_word(argv, 1, argc);
    const char* file = argument_word(argv, 2, argc);
    if (!*option) {
        report_formatted_string("!unknown option `%s'", option);
    } else if (match_abbrev(option, "open")) {
        two_sap_mode = false;
        if (argc == 2) open_sequence(file);
        else if (sequence_file) print_format("Sequence `%s' is open\n", sequence_name.c_str());
    } else if (match_abbrev_nocase(option, "2SAP")) {
        if (argc == 2) open_pair_sequence(file);
        else if (sequence_file) print_format("Sequence `%s' is open\n", sequence_name.c_str());
    } else if (match_abbrev(option, "next") || !std::strcmp(option, "+")) {
        sequence_next();
    } else if (match_abbrev(option, "close")) {
        close_sequence();
    } else if (match_abbrev(option, "write")) {
        if (argc == 2) open_write_sequence(file);
        else print_text("Usage: sequence write FILE\n");
    } else if (match_abbrev(option, "numv")) {
        set_sequence_line_capacity(ints[1], argc >= 2 && (types[1] & (ARG_INT | ARG_REAL)));
    } else {
        report_formatted_string("!unknown option `%s'", option);
    }
    return 1;
}

// A Qvmr file given to load opens as a sequence: its first knot becomes the current knot.
static int load_as_sequence(const char* name) { return open_sequence(name) ? 1 : 0; }

void register_sequence_command() {
    register_command("sequence,sequ,seq", sequence_command);
    register_file_reader(FileKind::KnotSequence, load_as_sequence);
}
