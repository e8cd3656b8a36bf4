// Owns the solver's records and context and writes the tsolver script of one solution or of the
// error screen; it never draws or runs anything itself (velmora_solve runs the script).
#include "velmora/solution_records.h"

#include <cstdlib>

#include "core/output.h"
#include "tangles/tangle_fractions.h"

// Collects candidate solutions as records and turns one of them into tsolver script lines. The
// solver creates a record, marks it against the earlier ones and adds titles, annotations and
// equations; emit_solution_script then numbers the records, picks one and appends its lines to
// solver_output_lines. With no record to show, or a number out of range, that list receives an
// error screen and script_ok becomes false. It all works on the one global solver_context, so a
// new solve has to clear records and lines first.
SolverContext solver_context;

static const char kSolverFile[] = "velmora/Velmora";

// Splits at each newline and drops empty pieces, so a trailing newline adds no line:
// "echo\necho\n" gives two entries.
void append_command_lines(const std::string& text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) solver_context.solver_output_lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void clear_solution_records() { solver_context.records.clear(); }

// The returned reference points into the vector, so creating another record or clearing the list
// can leave it dangling; finish with one record before starting the next.
SolutionRecord& new_solution_record(int A, int B, int Z, int V, int free_count, char letter1, char letter2) {
    SolutionRecord r;
    r.A = A, r.B = B, r.Z = Z, r.V = V;
    r.free_count = free_count;
    r.letter1 = letter1, r.letter2 = letter2;
    r.serial = static_cast<int>(solver_context.records.size());
    solver_context.records.push_back(r);
    return solver_context.records.back();
}

// A full list keeps what it has; the extra text is dropped and recorded as an error.
static void add_limited(std::vector<std::string>& list, const std::string& text, const char* refusal) {
    if (list.size() >= static_cast<size_t>(kMaxRecordTexts)) {
        record_solver_error(refusal, __LINE__, kSolverFile);
        return;
    }
    list.push_back(text);
}

void add_solution_title(SolutionRecord& r, const std::string& text) { add_limited(r.titles, text, "too many titles"); }
void add_top_annotation(SolutionRecord& r, const std::string& text) {
    add_limited(r.top_annotations, text, "too many top annotations");
}
void add_bottom_annotation(SolutionRecord& r, const std::string& text) {
    add_limited(r.bottom_annotations, text, "too many bottom annotations");
}

void set_upper_equation(SolutionRecord& r, const std::string& left, const std::string& right) {
    r.upper_left = left, r.upper_right = right;
    if (solver_context.verbose) add_top_annotation(r, left + " " + right);
}

void set_lower_equation(SolutionRecord& r, const std::string& left, const std::string& right) {
    r.lower_left = left, r.lower_right = right;
    if (solver_context.verbose) add_bottom_annotation(r, left + " " + right);
}

// The records compared with a new one: from the head up to, not including, the last of the list
// (the new record itself).
void mark_nonrational_duplicate(SolutionRecord& r, int k1, int k2, int k3, int k4, int k5, int k6, int k7) {
    // The keys are stored whether or not a match is found, so later records are compared with this
    // one too. The first match ends the search, which keeps the duplicate title single.
    r.k1 = k1, r.k2 = k2, r.k3 = k3, r.k4 = k4, r.k5 = k5, r.k6 = k6, r.k7 = k7;
    r.duplicate = 0;
    auto& list = solver_context.records;
    for (size_t n = 0; n + 1 < list.size(); n++) {
        const SolutionRecord& e = list[n];
        if (e.k1 == k1 && e.k2 == k2 && e.k3 == k3 && e.k4 == k4 && e.k5 == k5 && e.k6 == k6 && e.k7 == k7) {
            r.duplicate = 1;
            add_solution_title(r, "(duplicate)");
            return;
        }
    }
}

// The family (a - ...)/(b + ...) with integer parameter: two keys give the same family when their
// |a| and c agree and the b's differ by a multiple t of |a| with d - d' + c t = 0.
void mark_rational_duplicate(SolutionRecord& r, int a, int b, int c, int d) {
    // Moves the sign of a into b, so that a/b and -a/-b get the same key: -3/2 is stored as 3 and
    // -2.
    r.na = std::abs(a);
    r.nb = a >= 0 ? b : -b;
    r.k5 = c, r.k6 = d;
    r.duplicate = 0;
    auto& list = solver_context.records;
    for (size_t n = 0; n + 1 < list.size(); n++) {
        const SolutionRecord& e = list[n];
        if (a != 0) {
            if (e.na != r.na || e.k5 != c) continue;
            // Worked case: an earlier key with |a| = 3, b = 1, c = 2, d = 5 and a new one with b =
            // 7, d = 1 give diff = 6, t = 2 and 1 - 5 + 2 * 2 = 0, a duplicate.
            long long diff = static_cast<long long>(r.nb) - e.nb;
            long long t = diff / r.na;
            if (diff - t * r.na != 0) continue;
            if (static_cast<long long>(d) - e.k6 + static_cast<long long>(c) * t == 0) {
                r.duplicate = 1;
                add_solution_title(r, "(duplicate)");
                return;
            }
        } else if (e.na == 0 && e.k5 == c) {
            // With a = 0 there is no multiple t to compute, so an earlier record with the same c
            // is recorded as an error instead of being divided by zero.
            record_solver_error("Divide by 0", __LINE__, kSolverFile);
            return;
        }
    }
}

static std::string velmora_version_text() {
    return format_to_string("Velmora-%c Redux Version %s", solver_context.edition_letter, __DATE__);
}

void add_version_title(SolutionRecord* r) {
    std::string text = velmora_version_text();
    if (!r)
        append_command_lines(format_to_string("nstring cm -20 \"%s\"\n", text.c_str()));
    else
        add_solution_title(*r, text);
}

static void solution_error_exit(const std::string& message) {
    solver_context.script_ok = false;
    const char* m = message.c_str();
    append_command_lines(format_to_string("echo\necho\necho \" *** %s\"\necho\n", m));
    append_command_lines(format_to_string("tsolver init\nspec vwt\nnstring\nnstring cm cm \"%s\" 1\n", m));
    add_version_title(nullptr);
    // No "history delete last" here: only the legacy solve puts a line (its construct command) in
    // the history, and its constructor takes it out; in process it would delete the user's entry.
    record_solver_error("something went wrong", __LINE__, kSolverFile);
}

void emit_solution_script(int k, int i_value, int j_value) {
    SolverContext& c = solver_context;
    c.script_ok = true;
    // Numbers the records to show from 0 in creation order. With ignore set, duplicates keep -1
    // and use up no number: if the second of three is a duplicate, the ordinals are 0, -1, 1 and
    // count is 2.
    int count = 0;
    for (SolutionRecord& r : c.records) {
        r.ordinal = -1;
        if (!c.ignore || r.duplicate == 0) r.ordinal = count++;
    }
    const int A = c.problem_A, B = c.problem_B, Z = c.problem_Z, V = c.problem_V;
    const int f1 = c.move_f1, g1 = c.move_g1, f2 = c.move_f2, g2 = c.move_g2;
    if (count == 0) {
        std::string message;
        if (c.crossing_change) {
            append_command_lines(format_to_string(
                "scenery init\ntxt init\ntxt on\ntxt centre\ntxt fcolour hsv:102/.6/.6\ntxt fill on\ntxt font 4\n"
                "txt c 150 \"find path between N(%d/%d) and N(%d/%d)\" \"velmora 3drp short %d %d %d %d\"\n",
                A, B, Z, V, A, B, Z, V));
            message = format_to_string("It is not possible to convert N(%d/%d) into N(%d/%d) via a single crossing change.",
                                       A, B, Z, V);
        } else {
            // d is the cross product of the two move fractions. When it lies outside -1 to 1 the
            // refusal is worded as definite: 0/1 to 2/1 gives d = 1 * 2 - 0 * 1 = 2.
            long long d = static_cast<long long>(g1) * f2 - static_cast<long long>(f1) * g2;
            if ((d < -1 || d > 1) || (A == 1 && Z % 2 == 0 && std::abs(V) == 1))
                message = format_to_string("It is not possible to convert N(%d/%d) into N(%d/%d) by an (%d/%d, %d/%d) move.",
                                           A, B, Z, V, f1, g1, f2, g2);
            else
                message = "No solution found, but Velmora-R may not find all solutions in this case.";
        }
        solution_error_exit(message);
        return;
    }
    if (k < 0 || k >= count) {
        solution_error_exit(format_to_string("Solution requested (%d) out of range 1 to %d", k + 1, count));
        return;
    }
    // Ordinals run from 0 to count - 1 without gaps and k has passed the range check, so r is set
    // when the loop ends.
    SolutionRecord* r = nullptr;
    for (SolutionRecord& e : c.records)
        if (e.ordinal == k) r = &e;
    append_command_lines(format_to_string("tsolver new %d %d %c %c\n", count, r->free_count, r->letter1, r->letter2));
    // With one free parameter j_value is not used. Z and V come from the record, not from the
    // problem, since the solver also records solutions under -Z and -V.
    if (r->free_count == 2)
        append_command_lines(format_to_string(
            "tsolver title \"Solution #%d of %d for %c = %d, %c = %d: A = %d, B = %d, Z = %d, V = %d\"\n", k + 1, count,
            r->letter1, i_value, r->letter2, j_value, r->A, r->B, r->Z, r->V));
    else if (r->free_count == 1)
        append_command_lines(format_to_string("tsolver title \"Solution #%d of %d for %c = %d: A = %d, B = %d, Z = %d, V = %d\"\n",
                                              k + 1, count, r->letter1, i_value, r->A, r->B, r->Z, r->V));
    // These titles are stored in the record itself, before its list is written below; emitting the
    // same records again would add them again.
    add_version_title(r);
    if (c.filter_f2g2 && !c.crossing_change) add_solution_title(*r, format_to_string("Filtering f2/g2 to %d/%d", f2, g2));
    for (const std::string& t : r->titles) append_command_lines(format_to_string("tsolver title \"%s\"\n", t.c_str()));
    append_command_lines(
        format_to_string("tsolver eqbox \"%s\" \"%s\"\n", r->upper_left.c_str(), r->upper_right.c_str()));
    for (const std::string& t : r->top_annotations)
        append_command_lines(format_to_string("tsolver annote \"%s\"\n", t.c_str()));
    append_command_lines(
        format_to_string("tsolver eqbox \"%s\" \"%s\"\n", r->lower_left.c_str(), r->lower_right.c_str()));
    for (const std::string& t : r->bottom_annotations)
        append_command_lines(format_to_string("tsolver annote \"%s\"\n", t.c_str()));
}
