// Text writers: the coordinate layouts chosen by `sformat` (plain, one-line, VECT, HTML, pen trace,
// entity object, base pairs, qhull, typesetting rows) and the NEWSUD letter code. Output goes
// through the stream's buffer; the caller checks the stream when it closes it.
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <string>

#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_memory.h"
#include "core/meta.h"
#include "model/knot_flags.h"
#include "model/auto_colour.h"
#include "model/tangle_holders.h"
#include "io/printf_patterns.h"
#include "io/text_formats.h"
#include "io/direction_letters.h"
#include "model/knot_arrays.h"

// Writes the current knot as text, either in the layout picked by params.sformat or as direction
// letters. write_text_knot_file refuses what a layout can't hold before a byte goes out, then
// gathers header, beads and trailer in one string, which flush empties into the stream. Layouts
// built on put_coordinate follow the pattern in coordinate_format, which changes only through a
// check in set_coordinate_format; the rest have fixed patterns. The letter writers share
// walk_newsud, which hands out one letter at a time and stops at the first step it can't express.
char coordinate_format[12] = "%.15g";
// True builds the whole letter text before writing; false makes write_newsud_file send each letter
// as it is found.
bool newsud_new_method = true;

bool set_coordinate_format(const char* pattern) {
    // Eleven characters and the terminator fill the 12-byte array, so the strcpy below fits. The
    // null test must precede strlen. After a refusal the previous pattern stays in force.
    if (!pattern || std::strlen(pattern) > 11 || !printf_pattern_is_safe(pattern, PatternKind::Real)) return false;
    std::strcpy(coordinate_format, pattern);
    return true;
}

// The format was checked when it was stored: one real conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
static void put_coordinate(std::string* out, double v) {
    char buf[400];
    // The usual pattern goes through to_chars, which gives printf's text for it, many times faster.
    if (std::strcmp(coordinate_format, "%.15g") == 0) {
        // to_chars writes no terminating zero, hence the append up to r.ptr.
        std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        out->append(buf, r.ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, coordinate_format, v);
    *out += buf;
}
#pragma GCC diagnostic pop

// The attribute lets the compiler check the arguments from the third on against the pattern in the
// second.
static void put_format(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void put_format(std::string* out, const char* fmt, ...) {
    // One call adds at most 399 characters, as vsnprintf cuts the text to the buffer. Rows that
    // grow with the knot are therefore pieced together from several calls.
    char buf[400];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    *out += buf;
}

// "F F F" + end with F the coordinate format.
static void put_bead(std::string* out, const Vec3& p, const char* end) {
    put_coordinate(out, p.x);
    *out += ' ';
    put_coordinate(out, p.y);
    *out += ' ';
    put_coordinate(out, p.z);
    *out += end;
}

static void flush(std::string* out, FILE* stream) {
    if (!out->empty()) std::fwrite(out->data(), 1, out->size(), stream);
    out->clear();
}

// Pen trace: the bead count plus one per closed component, then moves (0) and draws (1).
static void write_trace_file(std::string* out) {
    // The count stands ahead of the rows, hence this separate pass. A closed component of 3 beads
    // counts 4 lines: 0 at its first bead, 1 at the next two, and 1 at the first bead again to
    // close the loop.
    int lines = knot.bead_count;
    for (int c = 0; c < knot.component_count; c++)
        if (knot.component_table[c].closed) lines++;
    put_format(out, "%d\n", lines);
    const Vec3* p = knot.bead_positions;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (int b = r.first_bead; b <= r.last_bead; b++)
            put_format(out, "%d %f %f %f\n", b == r.first_bead ? 0 : 1, p[b].x, p[b].y, p[b].z);
        if (r.closed) put_format(out, "%d %f %f %f\n", 1, p[r.first_bead].x, p[r.first_bead].y, p[r.first_bead].z);
    }
}

static void write_basepair_file(std::string* out) {
    const Vec3* p = knot.bead_positions;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        // Each row carries its component's index, counted from 0, so no separator between
        // components is needed.
        for (int b = r.first_bead; b <= r.last_bead; b++) put_format(out, "a %d %f %f %f\n", c, p[b].x, p[b].y, p[b].z);
    }
}

int write_text_knot_file(FILE* stream) {
    const int format = params.sformat;
    // An empty knot is refused here too, as its component count is 0.
    if ((format == 5 || format == 17) && knot.component_count != 1) {
        report_message("!must be a one component knot");
        return 0;
    }
    static const int kLayouts[] = {3, 5, 6, 10, 12, 13, 15, 16, 17, 19, 20, 22, 100};
    bool known = false;
    // An unlisted number returns 0 without a message. A new layout has to be added here as well as
    // to the switches below.
    for (int f : kLayouts) known = known || f == format;
    if (!known) return 0;

    std::string out;
    out.reserve(1 << 16);
    const Vec3* p = knot.bead_positions;
    if (format == 10) {
        write_trace_file(&out);
        flush(&out, stream);
        return 1;
    }
    if (format == 22) {
        write_basepair_file(&out);
        flush(&out, stream);
        return 1;
    }

    // Headers.
    switch (format) {
        case 5: put_format(&out, "{%d}\n", knot.bead_count); break;
        case 12: out += "<html><head></head><body><pre>\n"; break;
        case 17: put_format(&out, "%d  ", knot.bead_count); break;
        case 19:
            // The third number counts colours; it equals the first because each component gets
            // one.
            put_format(&out, "VECT\n%d %d %d\n", knot.component_count, knot.bead_count, knot.component_count);
            for (int c = 0; c < knot.component_count; c++) {
                const ComponentRecord& r = knot.component_table[c];
                // A minus sign marks a closed component: a closed one of 4 beads followed by an
                // open one of 3 gives "-4 3".
                put_format(&out, "%s%s%d", c ? " " : "", r.closed ? "-" : "", r.last_bead - r.first_bead + 1);
            }
            out += "\n";
            // Each 1 announces one colour for its component; the trailer writes the colour rows in
            // the same order.
            for (int c = 0; c < knot.component_count; c++) out += c ? " 1" : "1";
            out += "\n";
            break;
        case 20:
            if (knot_name) put_format(&out, "# %s\n", knot_name);
            else out += "# a knot\n";
            put_format(&out, "%d\n", knot.bead_count);
            break;
        case 100: put_format(&out, "3\n%d\n", knot.bead_count); break;
        default: break;
    }

    // Beads, with what comes between components.
    bool blank_between = format == 3 || format == 5 || format == 6 || format == 15 || format == 12 || format == 13 ||
                         format == 17;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (c > 0 && blank_between) out += "\n";
        if (format == 16)
            put_format(&out, "Component %d of %d %s", c, knot.component_count, r.closed ? "closed\n" : "open\n");
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            switch (format) {
                case 5:
                    put_coordinate(&out, p[b].x);
                    out += ",\t ";
                    put_coordinate(&out, p[b].y);
                    out += ",\t ";
                    put_coordinate(&out, p[b].z);
                    out += "\n";
                    break;
                case 6:
                // %.0f rounds to a whole number, exact halves to the even neighbour: 2.5 gives 2
                // and 3.5 gives 4.
                case 15: put_format(&out, "%.0f %.0f %.0f\n", p[b].x, p[b].y, p[b].z); break;
                case 12: put_format(&out, "%f %f %f\n", p[b].x, p[b].y, p[b].z); break;
                case 13: put_format(&out, "%.0f & %.0f & %.0f\\\\\n", p[b].x, p[b].y, p[b].z); break;
                // No line end here: all beads stay on the line begun by the count, and the trailer
                // ends it.
                case 17: put_bead(&out, p[b], "  "); break;
                default: put_bead(&out, p[b], "\n"); break;
            }
            // Emptying the string past 65536 characters keeps memory use from growing with the
            // bead count.
            if (out.size() > (1 << 16)) flush(&out, stream);
        }
    }

    // Trailers.
    switch (format) {
        case 12: out += "</pre></body></html>\n"; break;
        case 17: out += "\n"; break;
        case 19:
            for (int c = 0; c < knot.component_count; c++) {
                const ComponentRecord& r = knot.component_table[c];
                put_format(&out, "%f %f %f 1\n", r.red, r.green, r.blue);
            }
            break;
        case 20:
            for (int c = 0; c < knot.component_count; c++) {
                const ComponentRecord& r = knot.component_table[c];
                out += r.closed ? "l" : "s";
                // Beads are named by their index in bead_positions. A closed row doesn't repeat
                // its first bead: beads 0 to 2 give "l 0 1 2".
                for (int b = r.first_bead; b <= r.last_bead; b++) {
                    put_format(&out, " %d", b);
                    if (out.size() > (1 << 16)) flush(&out, stream);
                }
                out += "\n";
            }
            break;
        default: break;
    }
    flush(&out, stream);
    return 1;
}

// ---- NEWSUD ----

static IVec3 rounded_step(const Vec3& from, const Vec3& to) {
    // The difference is rounded, not the positions: 0.45 to 1.55 gives 1, where rounding each end
    // first would give 2.
    return IVec3{round_to_int(to.x - from.x), round_to_int(to.y - from.y), round_to_int(to.z - from.z)};
}

static void append_letters(std::string* out, int n, char positive, char negative) {
    char c = n >= 0 ? positive : negative;
    for (int i = 0; i < (n < 0 ? -n : n); i++) out->push_back(c);
}

// Walks the knot, handing each letter to emit; false (with the message) at the first step that is
// not a unit lattice step.
template <class Emit>
static bool walk_newsud(Emit emit) {
    const Vec3* p = knot.bead_positions;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (c > 0) {
            const ComponentRecord& prev = knot.component_table[c - 1];
            // The letters of a closed component lead back to its first bead, so the move to the
            // next one starts there.
            int from = prev.closed ? prev.first_bead : prev.last_bead;
            IVec3 d = rounded_step(p[from], p[r.first_bead]);
            std::string move;
            // A move may have any length and direction: (2, -1, 0) gives "ees". Its letters reach
            // emit with no mark to tell them from steps.
            append_letters(&move, d.x, 'e', 'w');
            append_letters(&move, d.y, 'n', 's');
            append_letters(&move, d.z, 'u', 'd');
            for (char m : move) emit(m);
        }
        // A closed component has one step more, from its last bead through next_bead. An open one
        // of a single bead gets an end below first_bead and gives no letters.
        int end = r.closed ? r.last_bead : r.last_bead - 1;
        for (int i = r.first_bead; i <= end; i++) {
            IVec3 d = rounded_step(p[i], p[knot.next_bead[i]]);
            // Tested ahead of the letter lookup, so that beads rounding to the same point get a
            // message of their own.
            if (d.x == 0 && d.y == 0 && d.z == 0) {
                report_message("!found an increment of zero");
                return false;
            }
            char letter;
            if (!increment_to_direction_letter(&letter, d)) {
                report_message("!knot not suitable for this output format\nconsider doing a `translate to lattice'");
                return false;
            }
            // Letters already emitted are not taken back when a later step fails; a caller that
            // wants all or nothing must collect them first.
            emit(letter);
        }
    }
    return true;
}

// Both a failed walk and a good walk over an empty knot return an empty string; success tells them
// apart and may be null.
std::string newsud_string(bool* success) {
    std::string text;
    bool ok = walk_newsud([&](char c) { text.push_back(c); });
    if (success) *success = ok;
    return ok ? text : std::string();
}

int write_newsud_file(FILE* stream) {
    if (newsud_new_method) {
        bool ok;
        // The text is complete before anything is written, so a refused knot leaves the stream as
        // it was.
        std::string text = newsud_string(&ok);
        if (!ok) return 0;
        text += "\n";
        std::fwrite(text.data(), 1, text.size(), stream);
        return 1;
    }
    print_text("using old method\n");
    // Here the letters before a refused step have already gone to the stream; only the newline is
    // held back.
    bool ok = walk_newsud([&](char c) { std::fputc(c, stream); });
    if (ok) std::fputc('\n', stream);
    return ok ? 1 : 0;
}

// Builds the whole text first whatever newsud_new_method says, so false means that nothing was
// written.
bool write_newsud_line(FILE* stream) {
    bool ok;
    std::string text = newsud_string(&ok);
    if (!ok) return false;
    text += "\n";
    std::fwrite(text.data(), 1, text.size(), stream);
    return true;
}
