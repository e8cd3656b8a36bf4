// Owns the ldna command: the looping model's parameters by keyword, the randomised search with its
// limits and retries, the CSV trial records, the solution files and their reading, browsing,
// loop masses and the figure vectors.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "core/timespec.h"
#include "core/view_requests.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "dynamics/masses.h"
#include "invariants/measures.h"
#include "io/load_save.h"
#include "model/construction_buffer.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/segment_component.h"
#include "model/world.h"

namespace {
// Radians in one degree: multiply by it before sin or cos, divide by it after acos. acos(0) / kDeg
// gives 90.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The CSV recording in progress. A null file means none is open; the numbers already written run
// from first up to but not including next, so next - first is the count. open_time serves only the
// rate printed on closing.
struct RecordFile {
    FILE* file = nullptr;
    std::string name;
    int first = 0, next = 0;
    double open_time = 0;
};
RecordFile records;

// Angle between two vectors of any non-zero length, in degrees. Rounding can push the quotient
// just past 1 for parallel vectors, where acos would give NaN, so it is held within -1 to 1:
// 1.0000000002 becomes 1 and the angle 0.
double angle_deg(const Vec3& a, const Vec3& b) {
    double c = dot_product(&a, &b) / std::sqrt(vector_length_squared(&a) * vector_length_squared(&b));
    return std::acos(c > 1 ? 1 : (c < -1 ? -1 : c)) / kDeg;
}
double cos_deg(double d) { return std::cos(d * kDeg); }
// Crossing number over the whole knot. The writhe comes back through the global gauss_writhe_sum,
// which acn_between reads as well, so it is copied out at once, before another measurement can
// replace it.
double acn_all(int splits, double* writhe) {
    double acn = split_gauss_acn(splits);
    *writhe = gauss_writhe_sum;
    return acn;
}
// Same pattern as acn_all, but through split_gauss_linking; the search uses it for the
// interdomainal figures of the post form.
double acn_between(int splits, double* writhe) {
    double acn = split_gauss_linking(splits);
    *writhe = gauss_writhe_sum;
    return acn;
}
// The hooks are optional: with none installed, the request to redraw does nothing and the command
// still works.
void redisplay() {
    if (dna_loop_hooks.redisplay) dna_loop_hooks.redisplay();
}
void show_caption() {
    if (dna_loop_hooks.show_caption) dna_loop_hooks.show_caption();
}
}  // namespace

// Harmless when nothing is open, so dna_open_record_file can call it unconditionally. The file
// name is cleared last because the message still needs it.
static void dna_close_record_file() {
    if (!records.file) return;
    std::fclose(records.file);
    records.file = nullptr;
    int count = records.next - records.first;
    if (count > 0) {
        print_format("Data written (records #%d to #%d) to file `%s', (%d records total).\n", records.first,
                     records.next - 1, records.name.c_str(), count);
        // The rate is left out when no time has passed on the clock, which avoids dividing by
        // zero.
        double t = elapsed_seconds() - records.open_time;
        if (t > 0)
            print_format("Elapsed time between file open and close is %s (%.1f records per second)\n",
                         format_duration(t).c_str(), count / t);
    } else {
        print_text("No records written.\n");
    }
    records.name.clear();
}

// Starts a recording, ending a previous one first; if the new file can't be opened, no recording
// is active afterwards. word_count includes the keyword itself: "ldna fopen" writes loop.csv from
// record 0, "ldna fopen run 100" writes run.csv from record 100.
static void dna_open_record_file(const char* name, int first, int word_count) {
    dna_close_record_file();
    std::string file_name = std::string(word_count < 2 ? "loop" : name) + ".csv";
    FILE* f = nullptr;
    // The state is filled in only after a successful open, so records.file is never set without
    // its name and numbers.
    if (!open_file_on_search_path(file_name.c_str(), "w", &f) || !f) return;
    records.file = f;
    records.name = file_name;
    records.first = records.next = word_count >= 3 ? first : 0;
    print_format("Recording data on file `%s' (starting at record #%d).\n", file_name.c_str(), records.first);
    records.open_time = elapsed_seconds();
    // The columns must keep the order and number of the values in dna_write_record; a change to
    // one needs the same change in the other. The record number stands at both ends of a row.
    std::fputs("record, acni,swi,acni tot,swi tot,len0i,len1i,  acnd,swd,acnd tot,swd tot,acnd post,swd post,"
               "len0d,len1d,  angt,angu,angv,angw,  intang,arc,  t0-u0,t0-v0,t0-w0,u0-v0,u0-w0,v0-w0,  record\n",
               f);
}

// Writes one row for the solution now in dna_loop and does nothing without an open file, so the
// search calls it after every success. All the measures, the total and post ones included, must be
// filled in beforehand.
static void dna_write_record() {
    if (!records.file) return;
    const DnaLoopState& s = dna_loop;
    std::fprintf(records.file,
                 "%d, %f,%f,%f,%f,%f,%f, %f,%f,%f,%f,%f,%f,%f,%f,  %f,%f,%f,%f, %f,%f, %f,%f,%f,%f,%f,%f,  %d\n",
                 records.next, s.acni, s.swi, s.acni_tot, s.swi_tot, s.len0i, s.len1i, s.acnd, s.swd, s.acnd_tot,
                 s.swd_tot, s.acnd_post, s.swd_post, s.len0d, s.len1d, angle_deg(s.dir_t, s.t0),
                 angle_deg(s.dir_u, s.u0), angle_deg(s.dir_v, s.v0), angle_deg(s.dir_w, s.w0),
                 std::acos(std::fmax(-1.0, std::fmin(1.0, s.interior_cosine))) / kDeg, s.arc_angle,
                 vector_distance(&s.t0, &s.u0), vector_distance(&s.t0, &s.v0), vector_distance(&s.t0, &s.w0),
                 vector_distance(&s.u0, &s.v0), vector_distance(&s.u0, &s.w0), vector_distance(&s.v0, &s.w0),
                 records.next);
    // Advancing next is what makes the row count in the closing message.
    records.next++;
}

// A time limit past this is a slip of the user's (its message would print hundreds of digits):
// refused.
constexpr double kLongestSearchSeconds = 365.24 * 86400.0;

// A trial limit N (integer, no time limit then), a time limit T (real, at most a year), or the
// panel's time limit; the try form reschedules itself every 0.2 s until a trial succeeds.
static int dna_search(const char* value_text, double value, int is_integer, int retry) {
    // A count so high that the time limit normally ends the search first; it applies whenever no
    // integer limit was given.
    int trial_limit = 1123456789;
    double time_limit = dna_search_settings.time_limit;
    // The type of the number picks its meaning: 500 is 500 trials with no time limit, 500.0 is 500
    // seconds. Zero or a negative value matches neither branch and leaves the time limit from the
    // settings.
    if (is_integer && value > 0) {
        trial_limit = static_cast<int>(value);
        time_limit = HUGE_VAL;
    } else if (!is_integer && value > 0) {
        // Written as a negated comparison, which also turns away an infinite value: it fails the
        // <= test and never becomes a time limit.
        if (!(value <= kLongestSearchSeconds)) {
            report_format("!time limit `%s' out of range: a search takes at most a year (%.0f seconds)", value_text,
                          kLongestSearchSeconds);
            return 0;
        }
        time_limit = value;
    }
    DnaLoopState& s = dna_loop;
    if (params.verbose) {
        if (time_limit == HUGE_VAL)
            print_format("trial limit = %d, no time limit\n", trial_limit);
        else
            print_format("trial limit = %d, time limit = %.2fs (%s)\n", trial_limit, time_limit,
                         format_duration(time_limit).c_str());
        print_format("looking for %.3f < acnI < %.3f, ", dna_params.acni_min, dna_params.acni_max);
        print_format("int angle %.2f-%.2f deg", std::acos(dna_params.cos_intangle_min) / kDeg,
                     std::acos(dna_params.cos_intangle_max) / kDeg);
        print_format(", %.3f < acnD < %.3f, Nedges = %d, lengths = %.3f,%.3f R.\n", dna_params.acnd_min,
                     dna_params.acnd_max, dna_params.nedges, dna_params.length0, dna_params.length1);
    }
    // Room is claimed before the solution flag is touched, so a refusal here leaves the previous
    // solution state as it was.
    if (!dna_reserve_loop_room()) return 0;
    const double start = elapsed_seconds();
    dna_loop_solution_found = 0;
    int trials = 0, success = 0;
    bool stopped = false;
    // With no time limit the right side is infinity and the test always holds, leaving the trial
    // count, a success or an interrupt to end the loop.
    while (elapsed_seconds() < start + time_limit) {
        // An interrupt is remembered apart from plain failure, since it must also stop the "try"
        // form from scheduling itself again.
        if (!long_loop_may_go_on("ldna search")) {
            stopped = true;
            break;
        }
        success = dna_random_trial();
        trials++;
        if (success || trials == trial_limit) break;
    }
    if (!success) {
        if (params.verbose) print_format("Search failed after %d trials.", trials);
        // A failed search leaves an empty knot rather than the remains of the last trial;
        // knot_changed comes after both counts are zero so that it reports the final state.
        knot.bead_count = 0;
        knot.component_count = 0;
        knot_changed();
        if (retry && !stopped) {
            char line[300];
            // The user's own text is repeated, not the parsed number, so that the next attempt
            // reads it with the same type: "500" stays a trial limit and "500.0" a time limit.
            std::snprintf(line, sizeof line, "ldna try %s", value_text);
            // Both a missing hook and a hook that declines mean that no retry will come, and the
            // user is told so.
            if (dna_loop_hooks.schedule_command && dna_loop_hooks.schedule_command(0.2, line)) {
                if (params.verbose) print_format(" Trying again in %.2f seconds...\n", 0.2);
            } else {
                if (params.verbose) print_text("\n");
                report_message("!Cannot try again: no timers run without graphics.");
            }
        } else if (params.verbose) {
            print_text("\n");
        }
        show_caption();
    } else {
        dna_loop_solution_found = 1;
        // The order of these measurements matters, as each works on the current knot. The direct
        // total is taken from the knot as the successful trial leaves it, then the post form
        // replaces that knot and is measured, then the inverse one is fetched and measured.
        s.acnd_tot = acn_all(dna_params.acnsplit, &s.swd_tot);
        dna_make_pre_post(104);
        s.acnd_post = acn_between(dna_params.acnsplit, &s.swd_post);
        dna_fetch_configuration(kLoopInverse);
        s.acni_tot = acn_all(dna_params.acnsplit, &s.swi_tot);
        // Brings the direct configuration back, since the measurements above left the inverse one
        // current; this is the knot the user sees after a search.
        dna_fetch_configuration(kLoopDirect);
        // Must follow the measurements, because the row includes the total and post values
        // computed just above.
        dna_write_record();
        params.svdate = 1;
        if (params.verbose) {
            // acnA and acnB in this message are the inverse and direct values, acni and acnd. The
            // interior cosine is clamped before acos for the same reason as in angle_deg.
            print_format("Success after %d trials, acnA = %f, acnB = %f.  Interior angle = %.2f degrees\n", trials,
                         s.acni, s.acnd, std::acos(std::fmax(-1.0, std::fmin(1.0, s.interior_cosine))) / kDeg);
            print_text("I: ");
            print_format("comp #%d, len %f R, sep %f R, len/sep %f; ", 0, s.len0i, s.sep0i, s.len0i / s.sep0i);
            print_format("comp #%d, len %f R, sep %f R, len/sep %f; ", 1, s.len1i, s.sep1i, s.len1i / s.sep1i);
            print_text("\nD: ");
            print_format("comp #%d, len %f R, sep %f R, len/sep %f; ", 0, s.len0d, s.sep0d, s.len0d / s.sep0d);
            print_format("comp #%d, len %f R, sep %f R, len/sep %f; ", 1, s.len1d, s.sep1d, s.len1d / s.sep1d);
            print_text("\n");
        }
        show_caption();
    }
    const double took = elapsed_seconds() - start;
    // A search that ends within one clock tick has no meaningful rate, and the test keeps the
    // division defined.
    if (took > 0 && params.verbose)
        print_format("Search took %.1f seconds (%.1f trials per second)\n", took, trials / took);
    return success;
}

namespace {
// Loads a stored configuration into an emptied knot, checks its type and refreshes its measures
// at 7 points per segment; 0 after a message.
int refresh_stored(int type) {
    execute_command_line("delete all");
    const bool inverse = type == kLoopInverse;
    // A loop solution has exactly two components. As the knot was emptied first, any other count
    // shows that the fetch did not deliver a usable configuration.
    if (!dna_fetch_configuration(type) || knot.component_count != 2) {
        report_message(inverse ? "`inv' knot (inverse) not found" : "`dir' knot (direct) not found");
        return 0;
    }
    // The low two bits of the configuration word hold the loop type; the higher bits are masked
    // off before comparing it with the requested one.
    if ((dna_loop_configuration & 3) != type) {
        report_message(inverse ? "!DNA loop type is not INVERSE as expected." : "!DNA loop type is not DIRECT as expected.");
        return 0;
    }
    DnaLoopState& s = dna_loop;
    double writhe = 0;
    double acn = dna_loop_acn(7, &writhe);
    double l0 = component_edge_stats(0, 0, nullptr, nullptr, nullptr);
    double l1 = component_edge_stats(0, 1, nullptr, nullptr, nullptr);
    // The fresh measures replace those left by the search in dna_loop, so the report written by
    // dna_write_solution describes the knots as saved.
    if (inverse) { s.acni = acn; s.swi = writhe; s.len0i = l0; s.len1i = l1; }
    else { s.acnd = acn; s.swd = writhe; s.len0d = l0; s.len1d = l1; }
    return 1;
}

void write_vector_line(FILE* f, const char* label, const Vec3& v) { std::fprintf(f, "%s = %f %f %f\n", label, v.x, v.y, v.z); }
}  // namespace

// Writes a solution as two knot files and a text report. Each configuration is refreshed and saved
// before the next is fetched, because both pass through the one current knot. Each failure returns
// at once, leaving files already written in place, and on success the direct knot stays current.
static void dna_write_solution(const char* name) {
    if (!dna_loop_solution_found) {
        report_message("!No DNA loop solution found");
        return;
    }
    char report[300];
    // The eight characters held back leave room for the ".txt" suffix added next.
    std::snprintf(report, sizeof report - 8, "%s", name);
    add_suffix_if_missing(".txt", report);
    const std::string iname = std::string(name) + "I.k", dname = std::string(name) + "D.k";
    if (!refresh_stored(kLoopInverse)) return;
    if (!execute_command_line(("save " + iname).c_str())) return;
    if (!refresh_stored(kLoopDirect)) return;
    if (!execute_command_line(("save " + dname).c_str())) return;
    FILE* f = nullptr;
    if (!open_file_on_search_path(report, "w", &f) || !f) return;
    const DnaLoopState& s = dna_loop;
    const double R = utility_sphere_radius;
    std::fputs("Point locations (on unit sphere)\n", f);
    write_vector_line(f, "t0", s.t0);
    write_vector_line(f, "u0", s.u0);
    write_vector_line(f, "v0", s.v0);
    write_vector_line(f, "w0", s.w0);
    std::fputs("\nLinear and angular distances (on unit sphere)\n", f);
    const Vec3* pts[4] = {&s.t0, &s.u0, &s.v0, &s.w0};
    const char* pnames[4] = {"t0", "u0", "v0", "w0"};
    const Vec3* dirs[4] = {&s.dir_t, &s.dir_u, &s.dir_v, &s.dir_w};
    const char* dnames[4] = {"dir_t", "dir_u", "dir_v", "dir_w"};
    // Starting j at i + 1 takes each pair once, six in all, with no point compared to itself. Each
    // line has the straight distance and then the angle: two points 90 degrees apart on the unit
    // sphere give 1.414214 and 90.
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            std::fprintf(f, "%s to %s = %f   %f\n", pnames[i], pnames[j], vector_distance(pts[i], pts[j]),
                         angle_deg(*pts[i], *pts[j]));
    std::fputs("\nLoop end vectors\n", f);
    for (int i = 0; i < 4; i++) write_vector_line(f, dnames[i], *dirs[i]);
    std::fputs("\nDirection cosines and angles\n", f);
    // The same six pairs for the loop end directions, this time with the cosine in place of the
    // distance.
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            std::fprintf(f, "%s to %s  %f  %f\n", dnames[i], dnames[j], dot_product(dirs[i], dirs[j]),
                         angle_deg(*dirs[i], *dirs[j]));
    std::fputs("\nUser set parameters\n", f);
    std::fprintf(f, "Arc angle t0/u0 and v0/w0 range = %f to %f\n", dna_params.arc_min, dna_params.arc_max);
    std::fprintf(f, "Cone angle range = %f\n", dna_params.cone);
    std::fprintf(f, "Fan angle range = %f\n", dna_params.fangle);
    std::fprintf(f, "Angle between dir_t and dir_w = %f\n", angle_deg(s.dir_t, s.dir_w));
    std::fprintf(f, "Angle between dir_u and dir_v = %f\n", angle_deg(s.dir_u, s.dir_v));
    std::fprintf(f, "Angle between w0-v0 and t0-u0 (interior angle) range = %f to %f\n", dna_params.intangle_min,
                 dna_params.intangle_max);
    std::fprintf(f, "Closest arc distance allowed between t0/v0, t0/w0, u0/v0, u0/w0 = %f\n", dna_params.close);
    std::fprintf(f, "Radius of utility sphere, R = %f\n", R);
    std::fprintf(f, "Target lengths of component 0: %f R\n", dna_params.length0);
    std::fprintf(f, "Target lengths of component 1: %f R\n", dna_params.length1);
    std::fprintf(f, "Number of edges = %d and %d\n", s.edges0, s.edges1);
    std::fputs("\nRandomly chosen parameters\n", f);
    std::fprintf(f, "Arc angle t0/u0 and v0/w0 = %f\n", s.arc_angle);
    std::fprintf(f, "Cone angle at t0 = %f\n", s.cone_angle_t);
    std::fprintf(f, "Cone angle at v0 = %f\n", s.cone_angle_v);
    std::fprintf(f, "Fan angle at u0 = %f\n", s.fan_angle_u);
    std::fprintf(f, "Fan angle at w0 = %f\n", s.fan_angle_w);
    std::fprintf(f, "Angle between w0-v0 and t0-u0 (interior angle) = %f\n",
                 std::acos(std::fmax(-1.0, std::fmin(1.0, s.interior_cosine))) / kDeg);
    std::fprintf(f, "\nI knot (inverse) %s\n", iname.c_str());
    std::fprintf(f, "ACN = %f (interdomainal)\n", s.acni);
    std::fprintf(f, "space writhe = %f (interdomainal)\n", s.swi);
    std::fprintf(f, "ACN = %f (total)\n", s.acni_tot);
    std::fprintf(f, "space writhe = %f (total)\n", s.swi_tot);
    // Each length is printed twice, first in sphere radii and then as refresh_stored measured it.
    std::fprintf(f, "length component 0 = %f R, %f\n", s.len0i / R, s.len0i);
    std::fprintf(f, "length component 1 = %f R, %f\n", s.len1i / R, s.len1i);
    std::fprintf(f, "\nD knot (direct) %s\n", dname.c_str());
    std::fprintf(f, "ACN = %f (interdomainal)\n", s.acnd);
    std::fprintf(f, "space writhe = %f (interdomainal)\n", s.swd);
    std::fprintf(f, "ACN = %f (total)\n", s.acnd_tot);
    std::fprintf(f, "space writhe = %f (total)\n", s.swd_tot);
    std::fprintf(f, "ACN = %f (post, interdomainal)\n", s.acnd_post);
    std::fprintf(f, "space writhe = %f (post, interdomainal)\n", s.swd_post);
    std::fprintf(f, "length component 0 = %f R, %f\n", s.len0d / R, s.len0d);
    std::fprintf(f, "length component 1 = %f R, %f\n", s.len1d / R, s.len1d);
    // Output is buffered, so a write error may show only at closing; the success message waits for
    // that result.
    if (std::fclose(f) == 0)
        print_format("Data written to files `%s', `%s', and `%s'.\n", report, iname.c_str(), dname.c_str());
}

// Reads a pair of knot files and stores each half as a configuration. The solution flag is cleared
// first and set only when both halves have loaded, so after a missing partner dna_write_solution
// still refuses.
static void dna_read_solution(const char* name) {
    dna_loop_solution_found = 0;
    std::string first = std::string(name) + "I.k", partner = std::string(name) + "D.k";
    if (!load_knot_file(first.c_str(), "", 1)) {
        first = std::string(name) + "A.k";
        partner = std::string(name) + "B.k";
        if (!load_knot_file(first.c_str(), "", 1)) {
            report_format("!Can't load either `%sI.k' or '%sA.k'.", name, name);
            return;
        }
    }
    // A zero word names no loop type, so the first file of the pair is taken as the inverse one
    // and its partner, further down, as the direct one.
    if (dna_loop_configuration == 0) {
        dna_loop_configuration = kLoopInverse;
        print_text("Setting loop type to INVERSE.\n");
    }
    // The slot follows the type bits of the configuration word, not the letter in the file name.
    dna_store_configuration(dna_loop_configuration & 3);
    if (load_knot_file(partner.c_str(), "", 1)) {
        if (dna_loop_configuration == 0) {
            dna_loop_configuration = kLoopDirect;
            print_text("Setting loop type to DIRECT.\n");
        }
        dna_store_configuration(dna_loop_configuration & 3);
        dna_loop_solution_found = 1;
    }
    // The loop ends lie on the utility sphere, so the first bead's distance from the centre gives
    // the radius that the file was made with. The factor 1.0001 ignores rounding in the file: with
    // a radius of 1, a distance of 1.00005 changes nothing, while 1.01 becomes the new radius.
    if (knot.bead_count > 0) {
        double d = vector_distance(&knot.bead_positions[0], &utility_sphere_centre);
        const double R = utility_sphere_radius;
        if (d > 1.0001 * R || d < R / 1.0001) {
            utility_sphere_radius = d;
            print_format("Setting radius of utility sphere to %f.\n", d);
        }
    }
}

namespace {
void load_browse_number() {
    char line[300];
    std::snprintf(line, sizeof line, "ldna read %0*d", dna_search_settings.browse_digits,
                  dna_search_settings.browse_number);
    execute_command_line(line);
    redisplay();
}
}  // namespace

// Loads the solution whose number is already in the settings. A number off either end is only
// moved to the opposite end, and that call returns without loading.
void dna_browse_load() {
    DnaSearchSettings& b = dna_search_settings;
    if (b.browse_number < 0) {
        b.browse_number = b.browse_count - 1;
        return;
    }
    if (b.browse_number >= b.browse_count) {
        b.browse_number = 0;
        return;
    }
    load_browse_number();
}

// Moves by delta with wrap-around and loads the result at once. An empty collection is turned away
// first, as the remainder by zero is undefined.
void dna_browse_step(int delta) {
    DnaSearchSettings& b = dna_search_settings;
    if (b.browse_count <= 0) return;
    // The remainder takes the sign of its left operand in C++, hence the added count and second
    // remainder. From number 0 with delta -1 and 10 solutions: -1 % 10 is -1, plus 10 is 9, and 9
    // % 10 is 9.
    b.browse_number = ((b.browse_number + delta) % b.browse_count + b.browse_count) % b.browse_count;
    load_browse_number();
}

void dna_browse_format() {
    print_format("Browsing solutions %0*d to %0*d.\n", dna_search_settings.browse_digits, 0,
                 dna_search_settings.browse_digits, dna_search_settings.browse_count - 1);
}

// Mass k on the k-th bead from either end of every loop (value 0 on the ends, which are pinned to
// the sphere); masses are kept as reciprocals by the model.
static void dna_set_loop_masses(const double* values, int count) {
    // Every bead goes back to 1 first, so nothing remains of an earlier mass pattern beyond the
    // reach of the new list.
    for (int i = 0; i < knot.bead_count; i++) knot.bead_masses[i] = 1.0;
    if (knot.component_count > 0 && count > 0) {
        for (int c = 0; c < knot.component_count; c++) {
            const ComponentRecord& r = knot.component_table[c];
            for (int k = 0; k < count; k++) {
                int a = r.first_bead + k, b = r.last_bead - k;
                // The two ends have met, and going on would overwrite values already set from the
                // other side. With beads 0 to 4 and values 0, 2, 3, 5: beads 0 and 4 get 0, beads
                // 1 and 3 get 2, bead 2 gets 3, and the 5 is not used.
                if (a > b) break;
                knot.bead_masses[a] = values[k];
                knot.bead_masses[b] = values[k];
                print_format("Setting masses of beads #%d and #%d to %f\n", a, b, values[k]);
            }
        }
    }
    params.dirty = 1;
    params.locdirty = 1;
    execute_command_line("mass on");
}

// Replaces the knot with straight segments that sample the allowed end directions: nc of them in
// the cones at v0 and t0 in turn, nf in the fans at u0 and w0 in turn. A height of zero or less
// selects the one in dna_params, and a count of zero or less draws none of that kind.
void dna_figure_vectors(int nc, int nf, double hc, double hf) {
    // Counted in 64 bits (counts near the int range must be refused, not wrap round) and asked
    // before the knot is deleted, so that a refused figure keeps it.
    const long long segments = static_cast<long long>(nc > 0 ? nc : 0) + (nf > 0 ? nf : 0);
    // Each segment is a component of its own with two beads. Totals past the int range are cut to
    // INT_MAX instead of wrapping to a small or negative request: 2000000000 segments would need
    // 4000000000 beads and ask for 2147483647.
    if (!reserve_for_construction(static_cast<int>(std::min<long long>(2 * segments, INT_MAX)),
                                  static_cast<int>(std::min<long long>(segments, INT_MAX)), 1))
        return;
    execute_command_line("delete all");
    const DnaLoopState& s = dna_loop;
    const double R = utility_sphere_radius;
    // Turns the cone's height into the length of its slanted side, used for every vector: a 60
    // degree cone of height 1 gives 1 / cos(30), about 1.1547 radii.
    const double cone_len = (hc > 0 ? hc : dna_params.cone_height) * R / std::cos(dna_params.cone * kDeg / 2);
    for (int i = 0; i < nc; i++) {
        // Even numbers go to v0 and odd ones to t0, so an odd nc gives v0 one more.
        const Vec3& p = (i & 1) ? s.t0 : s.v0;
        Vec3 u, w, d, dir, base, tip;
        perpendicular_pair(&u, &w, &p);
        random_direction_in_cone(&d, dna_params.cone * kDeg);
        // d is expressed in a local frame whose third axis is the point's own direction; this sum
        // carries it into space along u, w and p. Indexing from x relies on the three coordinates
        // of Vec3 lying next to each other.
        for (int k = 0; k < 3; k++) (&dir.x)[k] = d.x * (&u.x)[k] + d.y * (&w.x)[k] + d.z * (&p.x)[k];
        mult_vector(&base, &p, R);
        mult_vector(&tip, &dir, cone_len);
        add_vector(&tip, &tip, &base);
        add_segment_component(&tip, &base);
    }
    const double fan_len = (hf > 0 ? hf : dna_params.fan_height) * R;
    for (int i = 0; i < nf; i++) {
        const Vec3& direction = (i & 1) ? s.dir_t : s.dir_v;
        const Vec3& point = (i & 1) ? s.w0 : s.u0;
        // fangle is the full width of the fan, so half goes to either side: 40 degrees allows -20
        // to 20.
        double angle = random_between(-dna_params.fangle, dna_params.fangle) / 2;
        Vec3 out, base, tip;
        perpendicular_at_angle(&out, &direction, &point, angle * kDeg);
        // The points are kept on the unit sphere, so multiplying by the radius puts the foot of
        // the vector on the utility sphere.
        mult_vector(&base, &point, R);
        mult_vector(&tip, &out, fan_len);
        add_vector(&tip, &tip, &base);
        add_segment_component(&tip, &base);
    }
}

// count includes the keyword, so 2 means that a type was given. Without one, or after an unknown
// word, the setting stays and the closing message reports it.
static void dna_set_join_type(const char* word, int count) {
    if (count >= 2) {
        if (match_abbrev_nocase(word, "bezier")) dna_params.join_type = 1;
        else if (match_abbrev_nocase(word, "line")) dna_params.join_type = 2;
        else report_message("!Unrecognized option.");
    }
    print_text(dna_params.join_type == 1 ? "Join type set to `bezier'.\n" : "Join type set to `line'.\n");
}

// The cosine is kept beside the angle in degrees and must be derived again after each change of
// dna_params.close. The zones hook runs before the redraw so that the drawing, asked for only when
// bit 32 of the display flags is set, finds the new zones.
void dna_set_close_angle() {
    dna_params.cos_close = cos_deg(dna_params.close);
    if (dna_loop_hooks.zones_changed) dna_loop_hooks.zones_changed();
    if (sphere_display_flags & 32) redisplay();
}

namespace {
// Gives an optional number, or the fallback if the command had fewer words. The figure command's
// height of the cones is word 4 and thus doubles[3]; its fallback of 0 makes dna_figure_vectors
// use the configured height.
double value_or(double* doubles, unsigned char* types, int argc, int k, double fallback) {
    // word k (k >= 2) holds value index k - 1 of the handler's arrays
    return argc >= k ? doubles[k - 1] : fallback;
}

// The degrees are worked back from the cosines, so the message is also right after "parallel",
// which sets the cosines directly: 1 and 0 print as 0 to 90, 1 and -1 as 0 to 180.
void set_interior_cosines_message() {
    if (params.verbose)
        print_format("Requiring I to have interior angle from %.2f to %.2f degrees\n",
                     std::acos(dna_params.cos_intangle_min) / kDeg, std::acos(dna_params.cos_intangle_max) / kDeg);
}

// Searched in order with the first match winning, so an abbreviation that fits several words goes
// to the earliest. The handler then compares the full spelling found here, so a new entry needs
// its own branch there.
const char* const kKeywords[] = {"Nedges", "minmaxA", "acnA",  "acnI",    "minmaxB", "acnB",   "acnD",  "length",
                                 "parallel", "arc",   "cone",  "fangle",  "intangle", "close", "write", "browse",
                                 "svlevel", "mass",   "acnsplit", "pre",  "post",    "read",   "load",  "draw",
                                 "remake",  "join",   "figure", "fopen",  "fclose",  "exclude", "method"};

void print_search_usage() {
    print_text("usage: ldna N (at most N trials; a real N is a time limit in seconds)\n"
               "       ldna try N (the same, trying again every 0.2 s until a trial succeeds)\n");
}

// Takes the two bounds in either order and stores the smaller as lo. A missing bound counts as 0,
// so "acnI 5" asks for 0 to 5. The fourth letter of now chooses the message.
void set_acn_range(double* lo, double* hi, int argc, double* doubles, const char* typed, const char* now) {
    double a = argc >= 2 ? doubles[1] : 0, b = argc >= 3 ? doubles[2] : 0;
    *lo = a < b ? a : b;
    *hi = a < b ? b : a;
    if (params.verbose) print_format(now[3] == 'I' ? "Requiring %f < acnI < %f\n" : "Requiring %f < acnD < %f\n", *lo, *hi);
    // The length is checked before the fourth letter is read, as the user may have typed a shorter
    // abbreviation. Only the word as typed shows whether one of the older spellings was used,
    // since both lead to the same setting.
    const size_t n = std::strlen(typed);
    if (typed[0] == 'm' || typed[0] == 'M' || (n >= 4 && (typed[3] == 'A' || typed[3] == 'a' || typed[3] == 'B' || typed[3] == 'b')))
        report_formatted_string("!This keyword is deprecated, use %s instead.", now);
}
}  // namespace

// Handles every form of ldna. Word k of argv has its parsed values at index k - 1 of ints, doubles
// and types, so the first value after a keyword is argv[2] and doubles[1]. Most keywords without a
// value change nothing and just report the setting.
static int ldna_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* word = argument_word(argv, 1, argc);
    int index = -1;
    if (argc >= 1)
        for (int i = 0; i < static_cast<int>(sizeof kKeywords / sizeof kKeywords[0]); i++)
            if (match_abbrev_nocase(word, kKeywords[i])) {
                index = i;
                break;
            }
    // the first value word is word 2: its entries sit at index 1 of the value arrays
    const int values = argc - 1;
    // The full spelling replaces whatever abbreviation was typed, so the branches below can
    // compare exactly.
    const char* key = index >= 0 ? kKeywords[index] : "";
    DnaLoopParameters& p = dna_params;
    auto verbose = [](const char* text) { print_if_verbose(text); };
    char buf[400];
    if (index < 0) {
        // the search forms
        if (argc == 1) {
            // Text that is neither a keyword nor a number ends here, before it could be taken as a
            // search limit of zero.
            if (types[0] == ARG_TEXT) {
                report_message("!Unrecognized option.");
                return 1;
            }
            dna_search(argv[1], doubles[0], types[0] == ARG_INT, 0);
        } else if (argc == 2) {
            // "try" must be written in full, as it is not in the keyword table. Its limit is word
            // 2, hence index 1 in the value arrays.
            if (std::strcmp(argv[1], "try") != 0 || types[1] == ARG_TEXT) {
                report_message("!Unrecognized option.");
                return 1;
            }
            dna_search(argv[2], doubles[1], types[1] == ARG_INT, 1);
        } else {
            print_search_usage();
        }
        return 1;
    }
    if (!std::strcmp(key, "Nedges")) {
        // Each loop is a polygon of at least one edge; the setting is kept on a refusal.
        if (values >= 1 && ints[1] < 1) {
            report_message("!the shorter loop needs at least one edge");
            return 1;
        }
        if (values >= 1) p.nedges = ints[1];
        std::snprintf(buf, sizeof buf, "Number of edges in shorter loop set to %d.\n", p.nedges);
        verbose(buf);
    } else if (!std::strcmp(key, "minmaxA") || !std::strcmp(key, "acnA") || !std::strcmp(key, "acnI")) {
        set_acn_range(&p.acni_min, &p.acni_max, argc, doubles, word, "acnI");
    } else if (!std::strcmp(key, "minmaxB") || !std::strcmp(key, "acnB") || !std::strcmp(key, "acnD")) {
        set_acn_range(&p.acnd_min, &p.acnd_max, argc, doubles, word, "acnD");
    } else if (!std::strcmp(key, "length")) {
        auto finite = [&](int i) { return (types[i] == ARG_INT || types[i] == ARG_REAL) && std::isfinite(doubles[i]); };
        if (values >= 1 && !(finite(1) && (values < 2 || finite(2)))) {
            report_message("!the lengths of arcs must be finite numbers");
            return 1;
        }
        if (values >= 1) {
            p.length0 = doubles[1];
            // One length sets both loops, the second at twice the first: "length 3" gives 3 and 6
            // radii.
            p.length1 = values >= 2 ? doubles[2] : 2 * doubles[1];
        }
        std::snprintf(buf, sizeof buf, "Length of arcs %f / %f sphere radii.\n", p.length0, p.length1);
        verbose(buf);
    } else if (!std::strcmp(key, "parallel")) {
        int n = values >= 1 ? ints[1] : 0;
        // The names follow the angle, not the cosine: the smallest angle, 0 degrees, has the
        // largest cosine, 1. A non-zero value ends the range at 90 degrees, zero or no value at
        // 180.
        p.cos_intangle_min = 1;
        p.cos_intangle_max = n ? 0 : -1;
        set_interior_cosines_message();
    } else if (!std::strcmp(key, "arc")) {
        if (values >= 1) {
            p.arc_min = doubles[1];
            // A single value fixes the arc angle by making both ends of the range equal.
            p.arc_max = values >= 2 ? doubles[2] : doubles[1];
        }
        std::snprintf(buf, sizeof buf, "Arc length between t0 and u0 (v0 and w0) set from %.2f to %.2f degrees.\n",
                      p.arc_min, p.arc_max);
        verbose(buf);
    } else if (!std::strcmp(key, "cone")) {
        if (values >= 1) p.cone = doubles[1];
        std::snprintf(buf, sizeof buf, "Cone angle at t0 and v0 set to %.2f degrees.\n", p.cone);
        verbose(buf);
        if (argc >= 3) {
            p.cone_height = doubles[2];
            // A cone needs at least three slices and one stack to be a solid; smaller numbers are
            // passed over and the old setting stays.
            if (values >= 3 && ints[3] > 2) p.slices = ints[3];
            if (values >= 4 && ints[4] > 0) p.stacks = ints[4];
            std::snprintf(buf, sizeof buf, "Cone height = %.2f R, slices = %d, stacks = %d\n", p.cone_height, p.slices,
                          p.stacks);
            verbose(buf);
        }
    } else if (!std::strcmp(key, "fangle")) {
        if (values >= 1) p.fangle = doubles[1];
        std::snprintf(buf, sizeof buf, "Fan angle at u0 and w0 set to %.2f degrees.\n", p.fangle);
        verbose(buf);
        if (argc >= 3) {
            p.fan_height = doubles[2];
            std::snprintf(buf, sizeof buf, "Fan height = %.2f\n", p.fan_height);
            verbose(buf);
        }
    } else if (!std::strcmp(key, "intangle")) {
        double a = values >= 1 ? doubles[1] : 0, b = values >= 2 ? doubles[2] : 0;
        // The bounds may come in either order, and a missing one counts as 0: "intangle 40" means
        // 0 to 40 degrees, with cosines 1 and about 0.766.
        p.intangle_max = a > b ? a : b;
        p.intangle_min = a > b ? b : a;
        p.cos_intangle_min = cos_deg(p.intangle_min);
        p.cos_intangle_max = cos_deg(p.intangle_max);
        set_interior_cosines_message();
    } else if (!std::strcmp(key, "close")) {
        if (values >= 1) p.close = doubles[1];
        dna_set_close_angle();
        std::snprintf(buf, sizeof buf, "Closest arc distance t0-v0, u0-v0, t0-w0, u0-w0 is %.2f degrees.\n", p.close);
        verbose(buf);
    } else if (!std::strcmp(key, "write")) {
        // The name is taken as text, so a purely numeric one such as 0037 keeps its leading zeros.
        dna_write_solution(values >= 1 ? argv[2] : "loop");
    } else if (!std::strcmp(key, "browse")) {
    } else if (!std::strcmp(key, "svlevel")) {
        if (values >= 1) dna_search_settings.save_level = ints[1];
        std::snprintf(buf, sizeof buf, "DNA save level set to %d.\nSaving: ", dna_search_settings.save_level);
        verbose(buf);
        if (dna_search_settings.save_level == 1 || dna_search_settings.save_level == 2)
            verbose("ACN, space writhe, loop lengths, sphere radius, ");
        verbose("loop type, points, directions\n");
    } else if (!std::strcmp(key, "mass")) {
        double list[kMaxWords];
        int n = 0;
        // The end beads always get 0, so the user's values start at the second bead from each end:
        // "mass 2 3" becomes the list 0, 2, 3.
        list[n++] = 0.0;
        // Stops at the size of the array, which the leading zero has already shortened by one
        // place.
        for (int k = 1; k <= values && n < kMaxWords; k++) list[n++] = doubles[k];
        dna_set_loop_masses(list, n);
    } else if (!std::strcmp(key, "acnsplit")) {
        if (values >= 1) p.acnsplit = ints[1];
        std::snprintf(buf, sizeof buf, "ACN sgauss split value is %d\n", p.acnsplit);
        verbose(buf);
    } else if (!std::strcmp(key, "pre") || !std::strcmp(key, "post")) {
        // The second letter tells "pre" from "post": r selects 103, o selects 104, the same code
        // the search uses for its post measurement.
        dna_make_pre_post(key[1] == 'r' ? 103 : 104);
        knot_changed();
    } else if (!std::strcmp(key, "read") || !std::strcmp(key, "load")) {
        dna_read_solution(values >= 1 ? argv[2] : "loop");
    } else if (!std::strcmp(key, "draw")) {
        if (values >= 1 && types[1] == ARG_INT) {
            sphere_display_flags = ints[1];
            // The lowest bit of the display flags also sets the knot drawing mode, so the two
            // change together: "draw 33" stores 33 and sets the mode to 1.
            knot_drawing_mode = ints[1] & 1;
            redisplay();
        } else {
            std::snprintf(buf, sizeof buf, "Draw mode set to %d.\n", sphere_display_flags);
            verbose(buf);
        }
    } else if (!std::strcmp(key, "remake")) {
        dna_remake_loops();
    } else if (!std::strcmp(key, "join")) {
        dna_set_join_type(argument_word(argv, 2, argc), argc);
    } else if (!std::strcmp(key, "figure")) {
        // Heights such as inf or 1e308 would put the figure's tips out of range: the knot is kept.
        FiniteResultGuard guard;
        dna_figure_vectors(values >= 1 ? ints[1] : 0, values >= 2 ? ints[2] : 0, value_or(doubles, types, argc, 4, 0),
                           value_or(doubles, types, argc, 5, 0));
        // Judged only once the whole figure is built, since any one of its tips could be out of
        // range.
        guard.keep_if_finite();
    } else if (!std::strcmp(key, "fopen")) {
        dna_open_record_file(argument_word(argv, 2, argc), values >= 2 ? ints[2] : 0, argc);
    } else if (!std::strcmp(key, "fclose")) {
        dna_close_record_file();
    } else if (!std::strcmp(key, "exclude")) {
        if (values >= 1) p.exclude = ints[1];
        std::snprintf(buf, sizeof buf, "Calculation of ACN set to %s intradomainal crossings.\n",
                      p.exclude ? "exclude" : "include");
        verbose(buf);
    } else if (!std::strcmp(key, "method")) {
        if (values >= 1) {
            if (match_abbrev_nocase(argv[2], "default")) p.method = 1;
            else if (match_abbrev_nocase(argv[2], "planar")) p.method = 2;
            else report_message("!Unrecognized method.\n");
        }
        verbose(p.method == 1 ? "Method set to `default'.\n" : "Method set to `planar'.\n");
    }
    // Reached by every keyword that did not return early, including those that only reported a
    // value; the search forms and refused values leave before this point.
    params.dirty = 1;
    params.locdirty = 1;
    return 1;
}

// The command is unknown to the interpreter until this has run, and that includes the "ldna read"
// and "ldna try" lines that this code issues itself.
void register_dna_looping_command() { register_command("ldna", ldna_command); }
