// Readers of text coordinate files: plain lists of bead coordinates (with "% open", "% closed",
// "Comp" and "% cyl-rad" control lines) and the VECT polyline layout. They append to the current
// knot and never write outside its arrays, whatever the file says.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/output.h"
#include "core/strings.h"
#include "core/parameters.h"
#include "io/file_utils.h"
#include "io/load_save.h"
#include "io/text_formats.h"
#include "model/knot_arrays.h"

// Reads bead coordinates from a text stream and appends them to the arrays of the current knot.
// read_text_knot_file looks at the first line and either hands the stream to read_vect_file or
// parses a list in which control and blank lines split components. Both fill records and positions
// past the present counts, test the capacities before writing, and raise the component count only
// after the data have been read. A return of 0 can leave partial data behind for the caller to
// undo.
static int read_vect_file(FILE* stream);

bool colours_from_file = false;

// One line of the stream without its newline; at most cap characters are kept and the rest of an
// over-long line is dropped, so its tail can never pass for a line of its own. False at the end.
static bool read_line(FILE* f, std::string* line, size_t cap) {
    line->clear();
    int c;
    bool any = false;
    while ((c = getc_unlocked(f)) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (line->size() < cap) line->push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts as a line; only a stream with nothing left gives
    // false. An empty line returns true with an empty string.
    return any;
}

// "(1,2,3)" becomes " 1 2 3 ". strchr also finds the terminating zero of its list, so a zero byte
// in the text needs the extra test to stay unchanged.
static void separators_to_blanks(std::string* s) {
    for (char& c : *s)
        if (std::strchr("\t(),<>[]{}", c) && c != '\0') c = ' ';
}

// The vertex count when the line is one unsigned integer among blanks; -1 otherwise.
static long long count_line_value(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\r' || s[i] == '\n')) i++;
    size_t start = i;
    long long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Digits stop being added once the value reaches 10^12, so a very long digit string can't
        // overflow, yet still comes out as a huge count.
        if (v < 1000000000000LL) v = v * 10 + (s[i] - '0');
        i++;
    }
    if (i == start) return -1;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\r' || s[i] == '\n')) i++;
    return i == s.size() ? v : -1;
}

// A data line has a digit before any '%', letter or the end of the line.
static bool is_data_line(const std::string& s) {
    // "-1.5 2 3" is data because the sign is passed over; "% 5", "Comp 3" and a blank line are
    // not, and so they end the current component.
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isdigit(u)) return true;
        if (c == '%' || std::isalpha(u)) return false;
    }
    return false;
}

static void strip_trailing_controls(std::string* s) {
    while (!s->empty() && static_cast<unsigned char>(s->back()) <= 13) s->pop_back();
}

// Three numbers as "%lf %lf %lf" reads them (blanks skipped before each), through strtod.
static bool three_numbers(const char* s, Vec3* p) {
    // Only the first three numbers matter, and text after them is ignored. When a number is
    // missing, end stays at s and *p may be partly filled, so callers use it only on true.
    char* end = nullptr;
    for (int a = 0; a < 3; a++) {
        double v = std::strtod(s, &end);
        if (end == s) return false;
        (*p)[a] = v;
        s = end;
    }
    return true;
}

// Clears what the readers don't take from the file, since the table entry may hold an earlier
// knot's values. The bead range and the closed flag are left to the caller.
static void clear_new_component_record(ComponentRecord* r) {
    r->attributes = 0;
    r->int_word = 0;
    r->name[0] = '\0';
}

int read_text_knot_file(FILE* stream) {
    std::string line;
    if (!read_line(stream, &line, kTextLineSize - 1)) return 0;
    if (line.compare(0, 4, "VECT") == 0) return read_vect_file(stream);

    std::string first = line;
    separators_to_blanks(&first);
    long long expected = count_line_value(first);
    // "12" is used up as a count, and reading goes on with the next line. "0 0 1" gives -1, so
    // that line is kept and goes through the loop as the first bead.
    bool have_first_line = expected < 0;  // no count line: the first line is data or control
    if (expected >= 0 && expected <= 1) {
        report_formatted_int("!bad value (%d) for number of vertices in file", static_cast<int>(expected));
        return 0;
    }

    int start_components = knot.component_count;
    int components = 0;  // components made from this file
    int next_bead = knot.bead_count;
    long long beads_read = 0;
    // Starting with a component due lets a file begin with plain data. Since a record is made only
    // at a data line, several blank or control lines in a row create no empty component. The open
    // state carries over to later components until a line changes it.
    bool new_component_due = true, open = false;
    int line_number = 0;
    while (true) {
        if (have_first_line) {
            have_first_line = false;
            line = first;
        } else {
            if (!read_line(stream, &line, kTextLineSize - 1)) break;
            separators_to_blanks(&line);
        }
        line_number++;
        if (is_data_line(line)) {
            if (new_component_due) {
                int index = start_components + components;
                // Two entries at the end of the component table are kept free.
                if (index >= knot.component_capacity - 2) {
                    report_formatted_int("!too many components (%d)", index);
                    return 0;
                }
                ComponentRecord& r = knot.component_table[index];
                clear_new_component_record(&r);
                r.first_bead = next_bead;
                components++;
                new_component_due = false;
            }
            Vec3 p;
            if (!three_numbers(line.c_str(), &p)) {
                report_formatted_int("!file has deeply inappropriate data on line #%d, expecting three numbers",
                                     line_number);
                return 0;
            }
            if (next_bead >= knot.bead_capacity) {
                report_formatted_int("!too many beads (%d) in file", next_bead);
                return 0;
            }
            ComponentRecord& r = knot.component_table[start_components + components - 1];
            knot.bead_positions[next_bead] = p;
            // The record is brought up to date with each bead, so the component is complete
            // wherever the file ends and needs no closing step.
            r.last_bead = next_bead;
            r.closed = open ? 0 : 1;
            next_bead++;
            beads_read++;
        } else {
            new_component_due = true;
            if (line.compare(0, 4, "Comp") == 0) {
                std::string shown = line;
                strip_trailing_controls(&shown);
                print_std_string(shown + "\n");
                // The trailing controls had to go first, or a carriage return would hide the word
                // "open" at the end.
                open = ends_with_nocase(shown, "open");
            } else if (line.compare(0, 6, "% open") == 0) {
                open = true;
            } else if (line.compare(0, 8, "% closed") == 0) {
                open = false;
            } else if (line.compare(0, 9, "% cyl-rad") == 0) {
                double r;
                if (line.size() > 9 && std::sscanf(line.c_str() + 9, "%lf", &r) == 1) params.cyl_rad = r;
            }
        }
        // Lines after the announced number of beads are never read. A mismatch below therefore
        // means that the file ended early; the beads found are kept with a warning.
        if (expected >= 0 && beads_read >= expected) break;
    }
    if (expected >= 0 && beads_read != expected) {
        report_format("!warning: read %lld beads, expected %lld", beads_read, expected);
    }

    knot.bead_count = next_bead;
    knot.component_count = start_components + components;
    // Makes the bead ranges contiguous over the whole knot, including components that were there
    // before: last beads 9 and 24 give first beads 0 and 10.
    for (int c = 0; c < knot.component_count; c++)
        knot.component_table[c].first_bead = c == 0 ? 0 : knot.component_table[c - 1].last_bead + 1;
    if (knot.bead_count < 1) return 0;
    rebuild_bead_links();
    load_time = elapsed_seconds();
    return 1;
}

// Reads lines until one holds a digit before any '#', carriage return or newline; tabs become
// blanks and those three end the line. False at the end of the stream.
static bool read_significant_line(char* buffer, int size, FILE* stream) {
    std::string line;
    // One byte is kept for the terminator, so the memcpy below fits. When no line is found the
    // buffer stays untouched.
    size_t cap = size > 1 ? static_cast<size_t>(size - 1) : 0;
    while (read_line(stream, &line, cap)) {
        size_t end = line.find_first_of("#\r\n");
        if (end != std::string::npos) line.resize(end);
        bool digit = false;
        for (char& c : line) {
            if (c == '\t') c = ' ';
            if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
        }
        if (!digit) continue;
        if (size > 0) {
            std::memcpy(buffer, line.c_str(), line.size() + 1);
        }
        return true;
    }
    return false;
}

// Reads one integer at *p after blanks and tabs, and steps over its sign and digits.
static bool next_count(const char** p, long long* value) {
    const char* s = *p;
    while (*s == ' ' || *s == '\t') s++;
    char* end = nullptr;
    // An out-of-range number comes back as the largest or smallest long long, which the caller's
    // fit test then refuses.
    long long v = std::strtoll(s, &end, 10);
    if (end == s) return false;
    *value = v;
    *p = end;
    return true;
}

static int read_vect_file(FILE* stream) {
    char line[kTextLineSize];
    if (params.Debug) std::printf("\n\n-----------\n");
    int ncomp = 0, nvert = 0, ncolours = 0;
    if (!read_significant_line(line, sizeof line, stream) || std::sscanf(line, "%d%d%d", &ncomp, &nvert, &ncolours) != 3) {
        report_message("!wrong number of items on line #2 of file, expecting three integers");
        return 0;
    }
    if (params.Debug) std::printf("ncomp %d nvert %d ncolours %d\n", ncomp, nvert, ncolours);
    // Widened before the addition, so a huge count from the file can't wrap round and pass the
    // test.
    if (ncomp < 1 || static_cast<long long>(knot.component_count) + ncomp > knot.component_capacity) {
        report_formatted_int("!detestable value of %d for number of components", ncomp);
        return 0;
    }
    if (nvert < 1 || static_cast<long long>(knot.bead_count) + nvert > knot.bead_capacity) {
        report_formatted_int("!ridiculous value of %d for number of vertices", nvert);
        return 0;
    }
    if (ncolours > nvert) {
        report_formatted_int("!appalling value of %d for number of colours", ncolours);
        return 0;
    }

    // The count lines hold one number per polyline: their buffer grows with the polylines.
    std::vector<char> counts(static_cast<size_t>(ncomp) * 10 > kTextLineSize ? static_cast<size_t>(ncomp) * 10
                                                                             : kTextLineSize);
    // 50 polylines get 500 bytes, so at most 499 characters of the line are kept. The counts must
    // all stand on that one line: next_count fails if it runs out of them.
    int size = static_cast<int>(counts.size());
    if (!read_significant_line(counts.data(), size, stream)) {
        report_message("!error reading number of beads in component");
        return 0;
    }
    int c0 = knot.component_count;
    int bead = knot.bead_count;
    long long total = 0;
    const char* p = counts.data();
    for (int k = 0; k < ncomp; k++) {
        long long n;
        if (!next_count(&p, &n)) {
            report_message("!error reading number of beads in component");
            return 0;
        }
        if (n == 0) {
            report_message("!can't have 0 beads in component");
            return 0;
        }
        ComponentRecord& r = knot.component_table[c0 + k];
        // The sign carries the closed flag: -5 is a closed polyline of 5 beads, 5 an open one.
        r.closed = n < 0 ? 1 : 0;
        // The polylines must fit in the vertices the file announced (and so in the arrays); the
        // count is compared before any arithmetic on it.
        bool fits = n < 0 ? n >= -(nvert - total) : n <= nvert - total;
        // With nvert 8 and counts -5 and 4, the first fits and leaves 3, so the second is refused.
        // Testing before the negation below also keeps out the smallest long long, which has no
        // positive counterpart.
        if (!fits) {
            report_formatted_int("!polyline vertex counts exceed the number of vertices (%d)", nvert);
            return 0;
        }
        if (n < 0) n = -n;
        total += n;
        clear_new_component_record(&r);
        r.first_bead = bead;
        r.last_bead = bead + static_cast<int>(n) - 1;
        bead += static_cast<int>(n);
        if (params.Debug) std::printf("nbeads in component %d %lld closed %d\n", k, n, r.closed);
    }

    // The colour-count line is read even when there are no colours, so that a row of zeros is not
    // taken for the first bead. Only with colours announced is a missing line an error here.
    if (!read_significant_line(counts.data(), size, stream) && ncolours != 0) {
        report_message("!error reading number of colours in component");
        return 0;
    }
    std::vector<long long> colour_counts(static_cast<size_t>(ncomp), 0);
    p = counts.data();
    for (int k = 0; k < ncomp; k++) {
        ComponentRecord& r = knot.component_table[c0 + k];
        int nbeads = r.last_bead - r.first_bead + 1;
        if (ncolours != 0) {
            long long nc;
            if (!next_count(&p, &nc)) {
                report_message("!error reading number of colours in component");
                return 0;
            }
            if (params.Debug) std::printf("number of colours %lld\n", nc);
            // One colour per component is what gets stored. A count equal to the bead count is
            // accepted with a message, and its lines are read further down; other counts of 2 or
            // more end the read.
            if (nc == nbeads) {
                report_message("multiple colours per component not supported");
            } else if (nc >= 2) {
                report_formatted_int("!hideous value of %d seen for number of colours", static_cast<int>(nc));
                return 0;
            }
            colour_counts[k] = nc;
        }
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            Vec3 v;
            if (!read_significant_line(line, sizeof line, stream) || std::sscanf(line, "%lf%lf%lf", &v.x, &v.y, &v.z) != 3) {
                report_message("!error reading coordinate line, expecting three numbers");
                return 0;
            }
            knot.bead_positions[b] = v;
            if (params.Debug) std::printf("bead %d: %f, %f, %f\n", b, v.x, v.y, v.z);
        }
        rebuild_component_links(c0 + k);
    }
    knot.bead_count = bead;

    if (ncolours == 0) {
        knot.component_count = c0 + ncomp;
        colours_from_file = false;
        return 1;
    }
    // Declared outside the loop so that a component with no colour of its own takes the one before
    // it, and the first falls back on this grey. With several colour lines the last one read wins.
    double red = 0.6, green = 0.6, blue = 0.6;
    for (int k = 0; k < ncomp; k++) {
        for (long long i = 0; i < colour_counts[k]; i++) {
            if (!read_significant_line(line, sizeof line, stream)) {
                report_message("!error reading colour line, possible end of file");
                knot.component_count = c0;
                return 0;
            }
            double alpha;
            if (std::sscanf(line, "%lf%lf%lf%lf", &red, &green, &blue, &alpha) != 4) {
                report_message("!error reading colour line, expecting four numbers");
                knot.component_count = c0;
                return 0;
            }
        }
        // Only a warning: the values are stored as they were read. The alpha value is required on
        // the line but not kept.
        if (red < 0 || red > 1 || green < 0 || green > 1 || blue < 0 || blue > 1)
            report_message("warning: colour value outside of acceptible range of [0, 1]");
        ComponentRecord& r = knot.component_table[c0 + k];
        r.red = red;
        r.green = green;
        r.blue = blue;
    }
    colours_from_file = true;
    knot.component_count = c0 + ncomp;
    return 1;
}
