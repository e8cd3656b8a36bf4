// The data recorder's file, format and writer, and the "data" command. The fields themselves and
// their setters live in core/data_record.cpp, so that measures of every layer can fill them.
#include "lattice/data_recorder.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/data_record.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

namespace {

// Lays out one record as a line by walking a format string: plain text is gathered and flushed,
// backslash escapes are translated, and a slash plus a letter is replaced by a field's value or,
// in a header line, its name. Values come from the shared data_fields, the knot arrays and the
// parameters; the file, the format and the counters sit in one static recorder. The "data" command
// opens a file, sets a format, counts samples and asks for records. A new format is first tried as
// a silent header, and only one that passes is kept for writing records.
struct Recorder {
    FILE* file = nullptr;
    std::string file_name;
    std::string format;
    bool format_set = false;
    int output_enabled = 1;
    int next_record = 1;
    int records_written = 0;
    int no_newline = 0;
};
Recorder rec;

// Every piece goes to the console and, when one is open, to the data file.
void emit(const std::string& text) {
    // Switching output off silences the console and the file together, which is how a format can
    // be tried without leaving a trace.
    if (!rec.output_enabled || text.empty()) return;
    print_text(text.c_str());
    if (rec.file) std::fputs(text.c_str(), rec.file);
}

// Used for the bead coordinates, which give three numbers per bead and are therefore not echoed on
// the console.
void emit_file_only(const std::string& text) {
    if (rec.output_enabled && rec.file) std::fputs(text.c_str(), rec.file);
}

// Integer fields may be held as doubles, so the cast drops a fraction towards zero: 2.9 prints as
// 2.
std::string fmt_int(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, (int)v);
    return b;
}

std::string fmt_double(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// Besides naming columns, this is the list of known letters: emit_field rejects any other letter
// for which it returns null. A header made from "/N /l" reads "Nbeads Length".
const char* header_name(char c) {
    switch (c) {
    case '#': return "Trial";
    case '$': return "Time";
    case '0': return "User 0";
    case 'f': return "File";
    case 'i': return "ID";
    case 'n': return "name";
    case 'd': return "DT code";
    case 'h': return "HOMFLY";
    case 'B': return "BFACF -2 moves, BFACF 0 moves, BFACF +2 moves";
    case 'T': return "BFACF entropy";
    case 'D': return "Alex ev.";
    case 'E': return "Alex ev. A, Alex ev. B";
    case 'L': return "Linking Number";
    case 'U': return "Unsigned Linking Number";
    case 'w': return "Writhe";
    case 'P': return "Piercings";
    case 'F': return "Linking Numbers";
    case 'I': return "iteration";
    case 'N': return "Nbeads";
    case 'C': return "Coords";
    case 'M': return "Mean length";
    case 'l': return "Length";
    case 'a': return "ACN";
    case 'b': return "ABN";
    case 'W': return "Space Writhe";
    case 'g': return "RoG";
    case 'q': return "EQ Measure";
    case 't': return "Thickness";
    case 'e': return "Energy";
    case '=': return "TED";
    case 'R': return "R";
    case 'V': return "V";
    default: return nullptr;
    }
}

// The fields that print their value in the header line too.
bool value_in_header(char c) { return c == '*' || c == '?' || c == ':' || c == '@' || c == '/'; }

// Must cover each letter that header_name knows and that emit_field doesn't handle in a case of
// its own, because emit_field dereferences the result without a null check. A new numeric letter
// therefore needs an entry in both functions.
const double* number_field(char c) {
    const DataFields& f = data_fields;
    switch (c) {
    case 'T': return &f.entropy;
    case 'D': return &f.alex_d;
    case 'L': return &f.linking;
    case 'U': return &f.unsigned_linking;
    case 'w': return &f.writhe;
    case 'P': return &f.piercings;
    case 'M': return &f.mean_length;
    case 'l': return &f.length;
    case 'a': return &f.acn;
    case 'b': return &f.abn;
    case 'W': return &f.space_writhe;
    case 'g': return &f.rog;
    case 'q': return &f.eq_measure;
    case 't': return &f.thickness;
    case 'e': return &f.energy;
    case '=': return &f.ted;
    case 'R': return &f.r;
    case 'V': return &f.v;
    default: return nullptr;
    }
}

// These fields print without decimals, except while averaging, when the mean of whole numbers need
// not be whole: a sum of 7 over 2 samples prints as 3.500000.
bool is_int_field(char c) { return std::strchr("TDLUwP", c) != nullptr; }

// A number's text: ints "%d", doubles "%.15g"; while averaging the sum over the samples, "%f".
// False (after the message) when averaging has no samples.
bool number_text(double v, bool integer, std::string* out) {
    if (data_averaging) {
        if (data_sample_count < 1) {
            report_message("!no data values recorded");
            return false;
        }
        *out = fmt_double("%f", v / data_sample_count);
    } else {
        *out = integer ? fmt_int("%d", v) : fmt_double("%.15g", v);
    }
    return true;
}

// The upper triangle of the linking matrix from the diagonal on: the diagonal as stored, every
// entry right of it halved (the matrix holds each pair's crossings counted from both sides).
std::string matrix_text() {
    const DataFields& f = data_fields;
    std::string s;
    bool first = true;
    for (int i = 0; i < f.matrix_size; ++i)
        for (int j = i; j < f.matrix_size; ++j) {
            // The matrix is stored row by row, so entry (i, j) lies at i * size + j. With size 2
            // and values 3, 4, 4, -1 the output holds 3, 2 and -1: the diagonal is kept, the 4 at
            // (0, 1) is halved and the 4 at (1, 0) is never visited.
            int v = f.matrix[(size_t)i * f.matrix_size + j];
            if (j > i) v /= 2;
            // The separator adds to the blank already in the number format, so entries are two
            // blanks apart and the first has one in front.
            if (!first) s += ' ';
            s += fmt_int(" %d", v);
            first = false;
        }
    return s;
}

// A text that was never set appears as "?", so its column in the line isn't left empty.
std::string text_field(char c) {
    const DataFields& f = data_fields;
    switch (c) {
    case '0': return f.user0_set ? f.user0 : "?";
    case 'f': return f.file_set ? f.file : "?";
    case 'i': return f.id_set ? f.id : "?";
    case 'n': return knot_name && knot_name[0] ? knot_name : "?";
    case 'd':
        // The buffer is requested before its text is read; keep this order, here and for the other
        // buffered text below.
        data_allocate_text_buffer('d');
        return f.dowker.text;
    case 'h':
        data_allocate_text_buffer('h');
        return f.homfly.text;
    default: return "";
    }
}

// These values don't depend on the record, so header and data lines share them. The default case
// serves the doubled slash, which is how a format prints a literal slash.
std::string always_value(char c) {
    switch (c) {
    case '*': return host_name.empty() ? "?" : host_name;
    case '?': return user_name.empty() ? "?" : user_name;
    case ':': {
        char b[4096];
        return getcwd(b, sizeof b) ? std::string(b) : std::string("?");
    }
    case '@': {
        char b[kDateTextSize];
        return format_date(b, 0) ? std::string(b) : std::string("?");
    }
    default: return "/";
    }
}

// One field's output; false after a reported fault.
bool emit_field(char c, int header) {
    // Tested before the name lookup because these letters have no entry in header_name and would
    // otherwise be rejected as unknown.
    if (value_in_header(c)) {
        emit(always_value(c));
        return true;
    }
    const char* name = header_name(c);
    if (!name) {
        report_format("!unknown data field `%c'", c);
        return false;
    }
    // Returning here means that no value is read for a header, so a format can be checked before
    // any measure has run or any sample has been counted.
    if (header) {
        emit(name);
        return true;
    }
    const DataFields& f = data_fields;
    std::string s;
    switch (c) {
    case '#': emit(fmt_int("%d", rec.next_record)); return true;
    case '$': emit(fmt_double("%.15g", elapsed_seconds())); return true;
    case '0': case 'f': case 'i': case 'n': case 'd': case 'h': emit(text_field(c)); return true;
    case 'I': emit(fmt_int("%d", params.iteration)); return true;
    case 'N': emit(fmt_int("%d", knot.bead_count)); return true;
    case 'C':
        for (int b = 0; b < knot.bead_count; ++b) {
            char t[128];
            const Vec3& p = knot.bead_positions[b];
            std::snprintf(t, sizeof t, "%.12f %.12f %.12f ", p.x, p.y, p.z);
            emit_file_only(t);
        }
        return true;
    case 'F':
        // Missing data is reported but still counts as success: the field stays empty and the rest
        // of the line is written. Only an unknown letter stops a record.
        if (f.matrix_size < 1) {
            report_message("!no linking numbers available");
            return true;
        }
        emit(matrix_text());
        return true;
    case 'B':
    case 'E': {
        // Both letters print a small array as one comma-separated list, three numbers or two,
        // matching the number of names in their headers. The list is emitted only when complete,
        // so averaging without samples leaves no partial list.
        const double* v = c == 'B' ? f.lattice_moves : f.alex_e;
        int n = c == 'B' ? 3 : 2;
        std::string line;
        for (int k = 0; k < n; ++k) {
            if (!number_text(v[k], true, &s)) return true;
            line += (k ? ", " : "") + s;
        }
        emit(line);
        return true;
    }
    default:
        // The dereference relies on number_field knowing each letter that gets this far.
        if (number_text(*number_field(c), is_int_field(c), &s)) emit(s);
        return true;
    }
}

}  // namespace

// Writes one line with the format (header = 1: the header line). 1 when written, 0 after a
// reported fault (no format, unknown escape or field).
static int data_write_record(int header, const char* format) {
    // Only a warning: without a file the record still goes to the console and the counters still
    // advance.
    if (!rec.file && rec.output_enabled) report_message("!no file open for recording!");
    if (!format) {
        report_message("!no data format set!");
        return 0;
    }
    std::string literal;
    // Plain text is collected and sent out just before each field, which keeps the pieces in
    // format order. Pieces sent before a fault are not taken back.
    auto flush = [&] {
        emit(literal);
        literal.clear();
    };
    for (const char* p = format; *p; ++p) {
        if (*p == '\\') {
            // A backslash at the very end of the format reads the terminating zero here, matches
            // none of the escapes and ends the record, so the scan never steps past the end.
            char e = p[1];
            if (e == '\\') literal += '\\';
            else if (e == 'n') literal += '\n';
            else if (e == 't') literal += '\t';
            else {
                flush();
                report_format("!unknown escaped character `%c'", e);
                return 0;
            }
            ++p;
        } else if (*p == '/') {
            flush();
            char c = p[1];
            // The end-of-string test comes first, so a lone slash at the end never reaches
            // emit_field and gets its own message.
            if (!c || !emit_field(c, header)) {
                if (!c) report_format("!unknown data field `%c'", ' ');
                return 0;
            }
            ++p;
        } else {
            literal += *p;
        }
    }
    if (!rec.no_newline) literal += '\n';
    flush();
    // Flushed after each line, so finished records don't wait in the stdio buffer while a long run
    // continues.
    if (rec.file) std::fflush(rec.file);
    data_fields.alex_e_slot = 0;
    // The next average starts from no samples. Header lines reset the count as well, which is why
    // the format check has to save it and put it back.
    data_sample_count = 0;
    // Headers don't use up a trial number and aren't counted in the total reported on closing.
    if (!header) {
        rec.next_record++;
        rec.records_written++;
    }
    return 1;
}

void data_close_file() {
    if (!rec.file) {
        print_text("no data file currently opened\n");
        return;
    }
    // The handle is dropped whatever the result, and the summary is printed only when the close
    // succeeded. The file name is cleared last because the summary still needs it.
    bool written = close_file(rec.file) != 0;
    rec.file = nullptr;
    if (written) {
        print_format("%d data records written to file `%s'", rec.records_written, rec.file_name.c_str());
        if (data_averaging) print_text(" (averages)");
        print_text("\n");
    }
    rec.file_name.clear();
    data_recording_on = 0;
}

void data_open_file(const char* name, int words) {
    if (words < 1) {
        if (rec.file)
            print_format("data currently being written to file `%s'\n", rec.file_name.c_str());
        else
            print_text("no data file currently opened\n");
        return;
    }
    // The old file is closed before the new one is tried, so a failed open leaves no file open and
    // recording off.
    if (rec.file) data_close_file();
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return;  // the opener said why
    rec.file = f;
    rec.file_name = name;
    print_format("data will be written to file `%s'\n", name);
    data_recording_on = 1;
    // Numbering restarts with each file, so a trial number chosen by hand has to be set after
    // opening.
    rec.next_record = 1;
    rec.records_written = 0;
    data_sample_count = 0;
}

void data_subcommand(const char* w1, const char* w2, int argc) {
    bool has2 = argc >= 2;
    // The bare command writes a record. A null format stands for "none set" and makes the writer
    // complain instead of printing an empty line.
    if (argc < 1) {
        data_write_record(0, rec.format_set ? rec.format.c_str() : nullptr);
        return;
    }
    if (match_abbrev(w1, "open")) {
        data_open_file(w2, argc - 1);
    } else if (match_abbrev(w1, "close")) {
        data_close_file();
    } else if (match_abbrev(w1, "format")) {
        if (has2) {
            // Run as a header with output off: a bad format is caught here, never while writing.
            std::string candidate = w2;
            // The message about a missing data file is also tied to this flag, so a format can be
            // checked before a file is opened.
            rec.output_enabled = 0;
            int saved_count = data_sample_count;
            int valid = data_write_record(1, candidate.c_str());
            data_sample_count = saved_count;
            // The result of the check becomes the output switch: a rejected format leaves output
            // off until a good one is accepted.
            rec.output_enabled = valid;
            if (valid) {
                rec.format = candidate;
                rec.format_set = true;
            } else {
                rec.format.clear();
                rec.format_set = false;
            }
        }
        if (rec.format_set)
            print_format("current data format is `%s'\n", rec.format.c_str());
        else
            print_text("no data format set\n");
    } else if (match_abbrev(w1, "header")) {
        // A format given here is used for this one header and is not stored.
        data_write_record(1, has2 ? w2 : (rec.format_set ? rec.format.c_str() : nullptr));
    } else if (match_abbrev(w1, "trial")) {
        if (has2) rec.next_record = std::atoi(w2);
        print_format("next data trial number is %d\n", rec.next_record);
    } else if (w1[0] == '+') {
        // Counts one more sample; the next record divides the sums by this count when averaging is
        // on.
        data_sample_count++;
    } else if (match_abbrev(w1, "average")) {
        // Only a nonzero number switches averaging on; a word such as "yes" converts to 0 and
        // switches it off.
        if (has2) data_averaging = std::atoi(w2) != 0;
        print_text("recording averages: ");
        print_text(data_averaging ? "yes\n" : "no\n");
    } else if (std::strcmp(w1, "-n") == 0 && argc == 1) {
        // Leaves the line open so that the next record continues it. The flag is cleared straight
        // afterwards, so it affects this record alone.
        rec.no_newline = 1;
        data_write_record(0, rec.format_set ? rec.format.c_str() : nullptr);
        rec.no_newline = 0;
    } else if (w1[0] == '/' && std::isdigit((unsigned char)w1[1]) && has2) {
        // Any digit after the slash fills the same user field, the one printed by the letter 0.
        data_set_string_field('0', w2);
    }
}

static int data_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    data_subcommand(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argc);
    return 1;
}

void register_data_commands() { register_command("data", data_command); }
