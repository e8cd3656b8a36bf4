// The Alexander polynomial through the QX-alex converter (its value at an integer, the
// determinant, or input for Maple or Mathematica run on the knot's arc crossing file), the
// METAFONT knot characters, and knot identification; the commands of this module.
#include "invariants/alexander.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/data_record.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/child_process.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "invariants/crossings.h"
#include "invariants/homfly.h"
#include "invariants/invariant_services.h"
#include "model/knot_arrays.h"

namespace {

// These settings live as long as the program: alexander_command changes them and compute reads
// them, so a location, a choice of algebra program or a scratch name given once holds for later
// commands.
struct AlexanderSettings {
    std::string maple_location, mathematica_location;
    bool locations_from_environment = false;
    bool use_mathematica = false;
    std::string scratch_name;  // empty: temporary names in the scratch folder
};
AlexanderSettings settings;
// Starts at -1 so that an mf command without a code begins with character 0; after that it
// continues from the last character written.
int last_metafont_char = -1;

// An algebra program runs only from where the user put it: an absolute path to an executable file.
bool usable_program_location(const std::string& path) {
    return !path.empty() && path[0] == '/' && access(path.c_str(), X_OK) == 0;
}

// On a rejected path the slot keeps its earlier value. The path is tested here, when it is stored,
// and compute does not test it again before running it.
bool store_location(std::string* slot, const std::string& path, const char* which) {
    if (!usable_program_location(path)) {
        report_format("!`%s' is not an absolute path to an executable file; the %s location stays", path.c_str(), which);
        return false;
    }
    *slot = path;
    if (params.verbose) print_format("Setting %s executable to `%s'.\n", which, path.c_str());
    return true;
}

void read_locations_from_environment() {
    if (settings.locations_from_environment) return;
    // Set before the variables are looked at, so an unusable path in the environment is reported
    // once and not at every alex command. A slot that already has a location is left alone.
    settings.locations_from_environment = true;
    const char* maple = std::getenv("QUIXORAN_MAPLE_LOCATION");
    const char* mathematica = std::getenv("QUIXORAN_MATHEMATICA_LOCATION");
    if (settings.maple_location.empty() && maple && *maple) store_location(&settings.maple_location, maple, "Maple");
    if (settings.mathematica_location.empty() && mathematica && *mathematica)
        store_location(&settings.mathematica_location, mathematica, "Mathematica");
}

// Guards the converter as well as the algebra program; either of the two modes is enough to
// refuse.
bool programs_allowed(const char* what) {
    if (secure_mode || file_command_mode) {
        report_formatted_string("!secure mode: not running `%s'", what);
        return false;
    }
    return true;
}

// Runs the program with the file on its standard input; every output line (newline removed, cut
// after max_chars) goes to the callback. False when it could not be started.
template <class Line>
bool run_with_input(const std::vector<std::string>& argv, const std::string& input, size_t max_chars, Line on_line) {
    // The file becomes the child's standard input through this descriptor. O_CLOEXEC keeps the
    // descriptor itself from staying open in an executed program.
    int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report_message("!can't open temporary file!");
        return false;
    }
    ChildProcess child;
    bool started = start_child_reading_output(argv, &child, fd);
    // The parent's descriptor is closed whether or not the start succeeded, so no path below leaks
    // it.
    close(fd);
    if (!started) {
        report_message("!can't open pipe!");
        return false;
    }
    std::string line;
    ChildLineResult r;
    // Any result other than kChildLine ends the loop, and the function still returns true. True
    // therefore means that the program was started, not that it succeeded or that it printed
    // anything.
    while ((r = read_child_line(&child, max_chars, 3600.0, &line)) == kChildLine) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
        on_line(line);
    }
    finish_child(&child, r == kChildSilent, 2.0);
    return true;
}

// Accepts blanks, an optional sign and at least one digit, and ignores what follows: "  -3 abc"
// gives -3, while "-", "x3" and an empty line give false and leave *value untouched.
bool leading_integer(const std::string& line, int* value) {
    size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
    // Marks the place before the sign, so that atoi sees the sign too.
    size_t start = i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) i++;
    if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    *value = std::atoi(line.c_str() + start);
    return true;
}

// The two working files: named after the scratch name, or temporary ones in the scratch folder.
struct WorkingFiles {
    // temporary_base is filled only for temporary names; compute takes an empty one to mean that
    // the files are the user's and must stay.
    std::string a, b, temporary_base;
    bool start_algebra = true;
};

WorkingFiles working_files() {
    WorkingFiles w;
    if (!settings.scratch_name.empty()) {
        std::string base = settings.scratch_name;
        // A leading `*' asks for the files without the algebra run: `*foo' gives _foo-A.txt and
        // _foo-B.txt, and start_algebra becomes false.
        if (base[0] == '*') {
            base[0] = '_';
            w.start_algebra = false;
        }
        w.a = base + "-A.txt";
        w.b = base + "-B.txt";
    } else {
        w.temporary_base = make_temp_file_name();
        w.a = w.temporary_base + "A";
        w.b = w.temporary_base + "B";
    }
    if (params.Debug > 3) w.start_algebra = false;
    return w;
}

// The converter found on the execution path; empty after the search's report.
std::string find_converter() { return find_path_on_search_path("QX-alex", "x", true, nullptr); }

// Numeric mode returns the value itself and 0 on failure, so 0 alone does not prove an error: the
// polynomial 2t^2 - 5t + 2 of the knot 6_1 is 0 at 2. In polynomial mode 1 means that the input
// for the algebra program was written.
int compute(bool numeric, int value) {
    if (knot.component_count != 1) {
        report_message("!must be a proper knot");
        return 0;
    }
    if (!knot.component_table[0].closed) {
        report_message("not defined for open-ended knots");
        return 0;
    }
    const char* program_name = settings.use_mathematica ? "Mathematica" : "Maple";
    const std::string& location = settings.use_mathematica ? settings.mathematica_location : settings.maple_location;
    // The numeric value comes from the converter alone, so a missing Maple or Mathematica location
    // matters only when the polynomial itself is wanted.
    if (numeric) {
        if (params.verbose >= 2) print_format("computing absolute value of Alexander polynomial evaluated at %d\n", value);
    } else if (location.empty()) {
        report_formatted_string("!%s executable cannot be found.", program_name);
        print_format("Use command `alex %s the-executable' or use button on `Comp' panel.\n",
                     settings.use_mathematica ? "mathematica" : "maple");
        return 0;
    }
    WorkingFiles w = working_files();
    bool unknot = false;
    // The flag is raised just around this call, after which text_buffer holds the path of the
    // file. The path is copied into a string at once, because the buffer is shared and later calls
    // may reuse it.
    report_found_path = 1;
    bool written = write_arc_crossing_file(w.a.c_str(), &unknot);
    std::string a_path = written ? std::string(text_buffer) : w.a;
    report_found_path = 0;
    int result = 0;
    // Every exit from here on must go through finish, which removes the temporary files; files
    // under a scratch name have no temporary base and are kept.
    auto finish = [&](int r) {
        if (!w.temporary_base.empty()) remove_temporary_files(w.temporary_base.c_str());
        return r;
    };
    if (!written) return finish(0);
    // The unknot's polynomial is 1, hence its value is 1 at every integer and its determinant is
    // 1. It is answered before the search for the converter, so it works without QX-alex and in
    // secure mode too.
    if (unknot) {
        if (numeric) {
            print_text("1\n");
        } else {
            print_text(settings.use_mathematica ? " poly is {1}\n Det = 1\n" : " poly is [1]\n Det = 1\n");
        }
        if (numeric && data_recording_on) {
            data_set_int_field('D', 1);
            data_set_int_field('E', 1);
        }
        return finish(1);
    }
    const std::string converter = find_converter();
    if (converter.empty() || !programs_allowed("QX-alex")) return finish(0);
    if (numeric) {
        bool any = false;
        // Each line is echoed, and if several begin with an integer the last one becomes the
        // result. If none does, the result stays 0.
        run_with_input({converter, "-numeric", std::to_string(value)}, a_path, 107, [&](const std::string& line) {
            print_std_string(line + "\n");
            int v;
            if (leading_integer(line, &v)) {
                result = v;
                any = true;
            }
        });
        if (!any) result = 0;
        if (data_recording_on) {
            data_set_int_field('D', result);
            data_set_int_field('E', result);
        }
    } else {
        FILE* out = open_output_path(w.b);
        if (!out) {
            report_message("!can't open temporary file!");
            return finish(0);
        }
        // The limit of 1048576 characters a line, against 107 in numeric mode, is there because a
        // line cut short would spoil the input of the algebra program.
        run_with_input({converter, settings.use_mathematica ? "-mathm" : "-maple"}, a_path, 1 << 20,
                       [&](const std::string& line) { std::fprintf(out, "%s\n", line.c_str()); });
        // Buffered output may fail only when it is flushed at closing; going on after that would
        // feed the algebra program an incomplete file.
        bool closed = std::fclose(out) == 0;
        if (!closed) {
            report_message("!can't open temporary file!");
            return finish(0);
        }
        if (!w.start_algebra) {
            print_text(settings.use_mathematica ? "not calling Mathematica\n" : "not calling Maple\n");
        } else if (programs_allowed(program_name)) {
            if (params.Debug) {
                std::printf("opening pipe with >> %s << %s <<.\n", location.c_str(), w.b.c_str());
                print_format("opening pipe with >> %s << %s <<.\n", location.c_str(), w.b.c_str());
            }
            // Of all that the algebra program prints, only lines beginning with the eight letters
            // of "Quixoran" are shown, without that prefix: "Quixoran Det = 3" is printed as " Det
            // = 3". Banners and prompts are dropped this way.
            run_with_input({location}, w.b, 349, [](const std::string& line) {
                if (line.compare(0, 8, "Quixoran") == 0) print_std_string(line.substr(8) + "\n");
            });
        }
        // Reached as well when the algebra program was not called, be it for the `*' scratch name,
        // a Debug level above 3 or secure mode.
        result = 1;
    }
    if (!settings.scratch_name.empty() && params.verbose)
        print_format("scratch files `%s' and `%s' created\n", w.a.c_str(), w.b.c_str());
    return finish(result);
}

// Writes one line with the values at -1 and -2 and a 0 or 1 for data recording. Each value is a
// full run of compute, working files included, and a failed run puts 0 in its place.
void write_alexander_id(const char* file, int count) {
    if (count < 2 || !file || !*file) {
        report_message("!needs a filename!");
        return;
    }
    // compute prints its results, so output is silenced for the two runs. The old level is
    // restored on the common path at the end, also when the file could not be opened.
    const int saved = params.silent;
    params.silent = 1;
    FILE* f = nullptr;
    if (open_file_on_search_path(file, "w", &f)) {
        int at_minus_one = compute(true, -1);
        int at_minus_two = compute(true, -2);
        std::fprintf(f, "%d %d %d\n", at_minus_one, at_minus_two, data_recording_on ? 1 : 0);
        std::fclose(f);
    }
    params.silent = saved;
}

}  // namespace

// The alexander command: word 1 maple|mathematica|use|quote|id|scratch, or a non-zero integer
// (the value of the normalised polynomial there, printed and returned), or anything else (the
// polynomial through the algebra program; 1 when it ran). type1 is word 1's argument type.
static int alexander_command(const char* word1, const char* word2, const char* word3, int value1, unsigned char type1,
                      int count) {
    read_locations_from_environment();
    if (count >= 1 && (match_abbrev_nocase(word1, "maple") || match_abbrev_nocase(word1, "mathematica"))) {
        // Both names begin with "ma", so the third letter decides: p for maple, t for mathematica.
        // A shorter abbreviation such as "ma" gives 0 here and is refused as ambiguous.
        const char third = std::strlen(word1) >= 3 ? static_cast<char>(std::tolower(static_cast<unsigned char>(word1[2]))) : 0;
        if (third != 'p' && third != 't') {
            report_message("!Unknown option, choose one of (maple mathematica).");
            return 0;
        }
        const bool maple = third == 'p';
        std::string* slot = maple ? &settings.maple_location : &settings.mathematica_location;
        const char* which = maple ? "Maple" : "Mathematica";
        if (count == 1) {
            if (slot->empty())
                print_format("No %s executable location set.\n", which);
            else
                print_format("Current %s executable is `%s'.\n", which, slot->c_str());
        } else if (count == 2) {
            store_location(slot, word2, which);
        } else if (maple ? match_abbrev_nocase(word3, "macos") : match_abbrev(word3, "macos")) {
            store_location(slot, word2, which);
        }
        return 0;
    }
    if (count >= 1 && match_abbrev_nocase(word1, "use")) {
        // The test of *word2 sends a missing second word to the message below. Maple is tried
        // first, so an abbreviation that fits both names selects Maple.
        if (match_abbrev_nocase(word2, "maple") && *word2)
            settings.use_mathematica = false;
        else if (match_abbrev_nocase(word2, "mathematica") && *word2)
            settings.use_mathematica = true;
        else
            report_message("!Unknown option, choose one of:  maple  mathematica ");
        return 0;
    }
    // Accepted without effect; without this line the word would fall through to the end and start
    // a polynomial computation.
    if (count >= 1 && match_abbrev_nocase(word1, "quote")) return 0;
    if (count >= 1 && match_abbrev_nocase(word1, "id")) {
        write_alexander_id(word2, count);
        return 0;
    }
    if (count >= 1 && match_abbrev_nocase(word1, "scratch")) {
        // Without exactly one name after `scratch' the default is used. The files then have fixed
        // names, are overwritten by the next run and are not deleted.
        settings.scratch_name = count == 2 ? word2 : "_QX-alex";
        return 0;
    }
    if (count == 1 && (type1 & ARG_INT)) {
        // The symmetric form of the polynomial has negative powers of t, so it has no value at 0
        // in general.
        if (value1 == 0) {
            report_message("!value should be non-zero");
            return 0;
        }
        return compute(true, value1);
    }
    return compute(false, 0);
}

// The determinant of a knot is the absolute value of its Alexander polynomial at -1; for the
// trefoil, t^2 - t + 1 gives 3. The count of 1 and ARG_INT are both needed to reach the integer
// branch; failure gives 0.
int determinant_at_minus_one() { return alexander_command("-1", "", "", -1, ARG_INT, 1); }

// ---- METAFONT knot characters ----

namespace {

// One entry per bead, standing for the segment from that bead to the next. other is the bead of
// the segment it crosses; -102 means none yet and cannot be mistaken for a bead index.
struct Bridge {
    int other = -102;
    int label = 0;
    unsigned char type = 0;  // 0 none, 1 over, 2 under, 3 midpoint
};

// Open only while write_metafont_char runs write_metafont_body. The helpers below print to it
// without a test, so they must not be called at other times.
FILE* metafont_file = nullptr;

struct MetafontScratch {
    std::vector<Vec3> flat;    // the beads with z = 0
    std::vector<Bridge> bridges;
};

void write_point(int b, const MetafontScratch& s) {
    const Vec3& p = s.flat[static_cast<size_t>(b)];
    // Maps coordinates from -10..10 to 0..1 of the character's width and height: x = 5 becomes
    // 0.75w.
    std::fprintf(metafont_file, "p%d = (%fw, %fh);\n", b, (p.x + 10) / 20, (p.y + 10) / 20);
}

// The midpoints before and after bead k along the component.
int midpoint_before(int k, const MetafontScratch& s) {
    // Relies on the midpoints (type 3) having been placed already. If the component has none, the
    // walk comes round to k and returns k itself.
    int b = knot.prev_bead[k];
    while (s.bridges[static_cast<size_t>(b)].type != 3 && b != k) b = knot.prev_bead[b];
    return b;
}
int midpoint_after(int k, const MetafontScratch& s) {
    int b = knot.next_bead[k];
    while (s.bridges[static_cast<size_t>(b)].type != 3 && b != k) b = knot.next_bead[b];
    return b;
}

// Names each of the three beads with its next and previous bead; write_metafont_body must have
// written the points of these neighbours first.
void stringdraw_line(int from, int via, int to) {
    std::fprintf(metafont_file, "stringdraw (%d, %d, %d, %d, %d, %d, %d, %d, %d);\n", from, knot.next_bead[from],
                 knot.prev_bead[from], via, knot.next_bead[via], knot.prev_bead[via], to, knot.next_bead[to],
                 knot.prev_bead[to]);
}

void strand_through(int k, bool erase, const MetafontScratch& s) {
    int from = midpoint_before(k, s), to = midpoint_after(k, s);
    print_format("%s from %d via %d to %d.\n", erase ? "ERASE: " : "DRAW:  ", from, k, to);
    // METAFONT works through the file in order, so the erasing line has to come first: it clears a
    // gap in the strand beneath, and the plain line then draws this strand in the gap.
    if (erase) {
        std::fprintf(metafont_file, "erase");
        stringdraw_line(from, k, to);
    }
    stringdraw_line(from, k, to);
}

// z of segment b (to its next bead) at the point whose projection is q.
double height_on_segment(int b, const Vec3& q, const MetafontScratch& s) {
    const Vec3& p0 = s.flat[static_cast<size_t>(b)];
    const Vec3& p1 = s.flat[static_cast<size_t>(knot.next_bead[b])];
    double length = vector_distance(&p0, &p1);
    // The share of the projected length gives the height by linear interpolation: with z from 1 to
    // 3 and q halfway, the result is 2. A segment that projects to a single point has length 0 and
    // takes the height of its first bead.
    double f = length > 0 ? vector_distance(&p0, &q) / length : 0;
    double z0 = knot.bead_positions[b].z, z1 = knot.bead_positions[knot.next_bead[b]].z;
    return z0 + f * (z1 - z0);
}

bool record_bridge(MetafontScratch& s, int bead, int type, int other, int which, int i, int j, int itype, int jtype) {
    Bridge& r = s.bridges[static_cast<size_t>(bead)];
    // A segment may belong to one crossing only. Most crossings are met twice, from either side,
    // and the second visit passes because type and partner agree; a different partner or type
    // means that the beads are too coarse for this method, and the drawing stops.
    if ((r.type != 0 && r.type != type) || (r.other != -102 && r.other != other)) {
        report_message("!Catastrophic failure of mechanism.");
        print_format("Error #%d: i = %d, j = %d\n", which, i, j);
        print_format("bridge [%d].type = %d, bridge [%d].type = %d,   itype = %d, jtype = %d.\n", i,
                     s.bridges[static_cast<size_t>(i)].type, j, s.bridges[static_cast<size_t>(j)].type, itype, jtype);
        print_format("bridge [%d].other = %d, bridge [%d].other = %d.\n", i, s.bridges[static_cast<size_t>(i)].other, j,
                     s.bridges[static_cast<size_t>(j)].other);
        return false;
    }
    r.type = static_cast<unsigned char>(type);
    r.other = other;
    return true;
}

// The stages depend on each other: crossings, a free starting bead, labels, midpoints, points,
// then strands. After an early return the caller still writes endchar, which leaves a character
// without strokes.
void write_metafont_body() {
    // Scratch arrays of its own: the velocities and forces of a running relaxation stay as they are.
    MetafontScratch s;
    s.flat.resize(static_cast<size_t>(knot.bead_count));
    s.bridges.assign(static_cast<size_t>(knot.bead_count), Bridge{});
    for (int b = 0; b < knot.bead_count; b++) s.flat[static_cast<size_t>(b)] = Vec3{knot.bead_positions[b].x, knot.bead_positions[b].y, 0};
    print_text("Finding crossings ... ");
    for (int i = 0; i < knot.bead_count; i++) {
        // Neighbouring segments share a bead and would count as touching, so they are left out.
        // With 10 beads and i = 0, j runs from 2 to 7; the pair 0 and 8 is tested when i is 8.
        const int stop = knot.prev_bead[knot.prev_bead[knot.prev_bead[i]]];
        for (int j = knot.next_bead[knot.next_bead[i]];; j = knot.next_bead[j]) {
            if (j == i) break;
            Vec3 qi, qj;
            double d = closest_points_on_segments(&s.flat[static_cast<size_t>(i)], &s.flat[static_cast<size_t>(knot.next_bead[i])],
                                                  &s.flat[static_cast<size_t>(j)], &s.flat[static_cast<size_t>(knot.next_bead[j])],
                                                  &qi, &qj);
            if (d <= 0.001) {
                double zi = height_on_segment(i, qi, s), zj = height_on_segment(j, qj, s);
                // At equal heights i counts as over. The mirrored visit would then call the other
                // one over, and record_bridge rejects the contradiction.
                int itype = zi >= zj ? 1 : 2, jtype = itype == 1 ? 2 : 1;
                if (!record_bridge(s, i, itype, j, 1, i, j, itype, jtype) ||
                    !record_bridge(s, j, jtype, i, 2, i, j, itype, jtype))
                    return;
            }
            if (j == stop) break;
        }
    }
    print_text("done.\nFinding bridges ");
    auto typed = [&](int b) { return s.bridges[static_cast<size_t>(b)].type != 0; };
    int start = 0;
    // Looks for a bead that is free of crossings together with the one before it and the two after
    // it, so that labelling starts in a gap. Coming back to bead 0 means that there is no such
    // gap.
    while (typed(start) || typed(knot.prev_bead[start]) || typed(knot.next_bead[start]) ||
           typed(knot.next_bead[knot.next_bead[start]])) {
        start = knot.next_bead[start];
        if (start == 0) {
            report_message("!Hideous data.  Total failure of computation.");
            return;
        }
    }
    if (params.Debug) {
        print_text("\n");
        // Shows up to 12 beads around the wrap from the last index to 0: with 100 beads, 94 to 99
        // and then 0 to 5.
        int b = knot.bead_count - 6 >= 0 ? knot.bead_count - 6 : 0;
        for (int n = 0; n < 12 && n < knot.bead_count; n++, b = (b + 1) % knot.bead_count)
            print_format("%4d:  %d\n", b, s.bridges[static_cast<size_t>(b)].type);
    }
    int labels = 0;
    int b = start;
    do {
        Bridge& r = s.bridges[static_cast<size_t>(b)];
        if (r.type == 1 || r.type == 2) {
            r.label = ++labels;
            print_format(" %d:%d:%d:", r.label, b, r.other);
            print_text(r.type == 1 ? "over " : (r.type == 2 ? "under " : "***?*** "));
        }
        b = knot.next_bead[b];
    } while (b != start);
    // Each crossing is labelled on its over and its under strand, hence the halving: 6 labels are
    // 3 crossings.
    print_format(" done.\nFound %d crossings.\n", labels / 2);
    for (int i = 0; i < knot.bead_count; i++) {
        unsigned char t = s.bridges[static_cast<size_t>(i)].type;
        // Skips the midpoints set by earlier turns of this loop, which must not be taken for
        // crossings.
        if (t != 1 && t != 2) continue;
        int k = 1, c = knot.next_bead[i];
        while (!typed(c) && c != i) {
            c = knot.next_bead[c];
            k++;
        }
        int m = i;
        // k is the number of steps to the next marked bead, and the midpoint goes halfway: from
        // bead 10 to bead 16, k is 6 and bead 13 is marked.
        for (int step = 0; step < k / 2; step++) m = knot.next_bead[m];
        s.bridges[static_cast<size_t>(m)].type = 3;
    }
    for (int i = 0; i < knot.bead_count; i++) {
        unsigned char t = s.bridges[static_cast<size_t>(i)].type;
        if (!t) continue;
        print_format(t == 1 ? "%d:o " : (t == 2 ? "%d:u " : (t == 3 ? "%d:m " : "%d:****** ")), i);
        write_point(i, s);
        // The neighbours are written too because theta is the angle of the line from the previous
        // to the next point, which stands for the strand's direction at this bead; the pen is set
        // at 90 degrees to it.
        write_point(knot.prev_bead[i], s);
        write_point(knot.next_bead[i], s);
        std::fprintf(metafont_file, "theta%d := angle (p%d - p%d);\n", i, knot.next_bead[i], knot.prev_bead[i]);
        std::fprintf(metafont_file, "qxpenpos%d (thin, thick, theta%d + 90);\n", i, i);
        std::fprintf(metafont_file, "labels (%d, %dl, %dr);\n", i, i, i);
    }
    print_text("\n");
    for (int i = 0; i < knot.bead_count; i++) {
        // Starting from the over strands handles each crossing once. The under strand is drawn
        // first, and the over strand then cuts its gap through it.
        if (s.bridges[static_cast<size_t>(i)].type != 1) continue;
        strand_through(s.bridges[static_cast<size_t>(i)].other, false, s);
        strand_through(i, true, s);
    }
}

}  // namespace

static void write_metafont_char(int value1, const char* word1, unsigned char type1, const char* file_word,
                         const char* mode_word, int count) {
    if (knot.bead_count < 7) return;
    int code;
    bool quoted;
    if (count < 1) {
        // Adding 1 to INT_MAX would overflow, so the user has to name a code.
        if (last_metafont_char == INT_MAX) {
            report_formatted_int("!no character code follows %d: give one", last_metafont_char);
            return;
        }
        code = last_metafont_char + 1;
        // Printable ASCII goes out as a quoted character, except the double quote, which would end
        // the METAFONT string: after 65 comes "B", but code 34 is written as a number.
        quoted = code >= 32 && code <= 126 && code != '"';
    } else if (type1 & ARG_TEXT) {
        // Only the first character of the word counts, and the cast keeps bytes above 127 from
        // becoming negative codes.
        code = static_cast<unsigned char>(word1[0]);
        quoted = code != '"';
    } else {
        code = value1;
        quoted = false;
    }
    std::string name = count >= 2 ? file_word : "knotchar";
    const char* mode = count >= 3 ? mode_word : "a";
    // Checked before the file is opened, because "w" empties an existing file; the default "a"
    // adds the character at its end.
    if (std::strcmp(mode, "a") && std::strcmp(mode, "w")) {
        report_formatted_string("!unknown open mode `%s' (a or w)", mode);
        return;
    }
    name += ".mf";
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), mode, &f)) return;
    metafont_file = f;
    if (quoted)
        std::fprintf(f, "\nbeginknotchar (\"%c\");  ", code);
    else
        std::fprintf(f, "\nbeginknotchar (%d);  ", code);
    if (quoted && std::isalpha(code))
        std::fprintf(f, "\"The letter %c\";\n", code);
    else if (quoted && std::isdigit(code))
        std::fprintf(f, "\"The numeral %c\";\n", code);
    else if (quoted && std::ispunct(code))
        std::fprintf(f, "\"The punctuation %c\";\n", code);
    else
        std::fprintf(f, "\n");
    write_metafont_body();
    std::fprintf(f, "endchar;\n\n");
    // Cleared before the close, so that no stale pointer remains for the helpers.
    metafont_file = nullptr;
    if (std::fclose(f) == 0)
        print_format("Data written to file `%s' as character [%d].\n", name.c_str(), code);
    // Also reached when the drawing stopped early, so the next mf without a code moves on to a new
    // character; a file that could not be opened leaves the number as it was.
    last_metafont_char = code;
}

// ---- Identification ----

void read_polynomial_lines(std::istream& in, std::map<std::string, std::vector<std::string>>* table) {
    // The first field of a line is the key and the rest are its values: "3_1|1,-1,1" stores 1, -1,
    // 1 under 3_1. Blanks are kept as part of a field.
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        for (char c : line) {
            if (c == '|' || c == ',') {
                // Empty fields are dropped, so "a||b" has two fields and the positions of later
                // values shift.
                if (!field.empty()) fields.push_back(field);
                field.clear();
            } else {
                field.push_back(c);
            }
        }
        if (!field.empty()) fields.push_back(field);
        // A blank line is stored under the empty key with no values. A repeated key replaces the
        // earlier entry.
        std::string key = fields.empty() ? std::string() : fields[0];
        std::vector<std::string> values;
        if (fields.size() > 1) values.assign(fields.begin() + 1, fields.end());
        (*table)[key] = values;
    }
}

// The id command: the crossing input check, then the identification scripts.
static void identify_knot() {
    if (!check_knot_for_crossings(kMostRawHomflyCrossings)) return;
    if (!invariant_scripts_available()) {
        report_message("!identification needs the Lua scripts, which are not available here");
        return;
    }
    // The object has to be a named local: its scope covers both scripts below, and it ends on
    // return.
    EchoSuspended script_lines;
    // The identification runs only if the settings script reported success.
    if (run_invariant_script("zovaruSettings", "zovaru")) run_invariant_script("QX-identify", "zovaru");
}

namespace {

int alexander_handler(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    // ints[0] and types[0] describe the first argument, which argument_word counts as word 1. The
    // computed value is dropped here; it reaches the user through what compute prints.
    alexander_command(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argument_word(argv, 3, argc), ints[0],
                      types[0], argc);
    return 1;
}

int determinant_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    // Runs the same path as typing `alex -1', so the value is printed and, with recording on,
    // stored in the fields D and E.
    execute_command_line("alex -1");
    return 1;
}

int metafont_handler(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    write_metafont_char(ints[0], argument_word(argv, 1, argc), types[0], argument_word(argv, 2, argc),
                        argument_word(argv, 3, argc), argc);
    return 1;
}

int identify_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    identify_knot();
    return 1;
}

}  // namespace

void register_alexander_commands() {
    // A comma separates the names under which one handler can be called.
    register_command("alexander,alex", alexander_handler);
    register_command("mf", metafont_handler);
    register_command("determinant,det", determinant_handler, kOpenInClosedWorld);
    register_command("id,identify", identify_handler);
}
