// Owns the braid-word parser, the bead paths of the braid strands and the braid's TeX output; the
// strands it builds replace the current knot and end in knot_changed().
#include "invariants/braid_words.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "invariants/parse_pool.h"
#include "invariants/parse_stack.h"
#include "model/knot_arrays.h"

char braid_quality = 0;
Vec3 braid_hspace = {0, 0, 0};
Vec3 braid_vspace = {0, 0, 0};
Vec3 braid_origin = {0, 0, 0};
static int braid_bead_limit = 0;

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_lower(c) || is_upper(c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- Bead paths ----
//
// A braid step moves every strand down by vspace. In the projection on z, the strand that moves
// left through a crossing of a lower-case generator passes over (z = +0.6 at the middle) and the
// one that moves right under; an upper-case generator negates z, so lower case is a crossing of
// sign +1 and upper case one of -1 (the over strand runs from upper right to lower left, the under
// strand from upper left to lower right: (over x under)_z > 0). Points as designed, before they
// are made relative to the first.
const Vec3 kCheapLeft[] = {{5.000056, 4.6, 0}, {2.499956, 0, 0.600013}, {0, -4.6, 0}};
const Vec3 kCheapRight[] = {{-5.0, 4.6, 1.3e-05}, {-2.500044, 0, -0.6}, {5.6e-05, -4.6, 1.3e-05}};
const Vec3 kCheapStraight[] = {{0, 4.6, 0}, {0, -4.6, 0}};
const Vec3 kLatticeRight[] = {
    {-5.0, 4.6, 1.3e-05}, {-2.500044, 0, -0.6}, {-1.25, -2.3, -0.3}, {5.6e-05, -4.6, 1.3e-05}};
const Vec3 kLuxoLeft[] = {{5.000056, 4.6, 0},         {5.000056, 3.500025, 0},
                          {4.70005, 2.249975, 0.10005}, {3.899938, 1.000069, 0.199956},
                          {2.499956, 0, 0.600013},      {1.099975, -1.000069, 0.199956},
                          {0.300006, -2.249975, 0.10005}, {0, -3.500025, 0},
                          {0, -4.6, 0}};
const Vec3 kLuxoRight[] = {{-5.0, 4.6, 1.3e-05},           {-5.0, 3.500025, 1.3e-05},
                           {-4.699994, 2.249975, -0.100038}, {-3.900025, 1.000069, -0.199944},
                           {-2.500044, 0, -0.6},           {-1.100062, -1.000069, -0.199944},
                           {-0.29995, -2.249975, -0.100038}, {5.6e-05, -3.500025, 1.3e-05},
                           {5.6e-05, -4.6, 1.3e-05}};
const Vec3 kLuxoStraight[] = {{0, 4.6, 0}, {0, 2.3, 0}, {0, 0, 0}, {0, -2.3, 0}, {0, -4.6, 0}};

struct QualityPaths {
    const Vec3* points[3];
    int lengths[3];
};

template <int L, int R, int S>
QualityPaths paths_of(const Vec3 (&left)[L], const Vec3 (&right)[R], const Vec3 (&straight)[S]) {
    return QualityPaths{{left, right, straight}, {L, R, S}};
}

// The paths of a quality letter; false for a letter that has none.
bool quality_paths(char quality, QualityPaths* out) {
    switch (quality) {
    case 'c': *out = paths_of(kCheapLeft, kCheapRight, kCheapStraight); return true;
    case 'r': *out = paths_of(kCheapLeft, kLatticeRight, kCheapStraight); return true;
    case 'l':
    case 's': *out = paths_of(kLuxoLeft, kLuxoRight, kLuxoStraight); return true;
    }
    return false;
}

std::vector<Vec3> bead_paths[3];
char requested_quality = 0;  // the quality of the last build_braid_knot

int longest_path(const std::vector<Vec3>* paths) {
    int n = 0;
    for (int k = 0; k < 3; k++)
        if (static_cast<int>(paths[k].size()) > n) n = static_cast<int>(paths[k].size());
    return n;
}

int longest_path_of(char quality) {
    QualityPaths q;
    if (!quality_paths(quality, &q)) return longest_path(bead_paths);
    int n = 0;
    for (int k = 0; k < 3; k++)
        if (q.lengths[k] > n) n = q.lengths[k];
    return n;
}

// Takes the quality's paths, each relative to its first point, and derives the spacings:
// hspace = (end of right path - end of left path) / 2, vspace = (end of left + end of right) / 2.
void choose_paths(char quality) {
    QualityPaths q;
    if (!quality_paths(quality, &q)) return;
    for (int k = 0; k < 3; k++) {
        const Vec3* p = q.points[k];
        bead_paths[k].clear();
        for (int j = 0; j < q.lengths[k]; j++)
            bead_paths[k].push_back(Vec3{p[j].x - p[0].x, p[j].y - p[0].y, p[j].z - p[0].z});
    }
    const Vec3& l = bead_paths[BRAID_LEFT_PATH].back();
    const Vec3& r = bead_paths[BRAID_RIGHT_PATH].back();
    braid_hspace = Vec3{(r.x - l.x) / 2, (r.y - l.y) / 2, (r.z - l.z) / 2};
    braid_vspace = Vec3{(l.x + r.x) / 2, (l.y + r.y) / 2, (l.z + r.z) / 2};
    braid_quality = quality;
}

// ---- Preprocessing and lexer ----

enum Token { T_END, T_GENERATOR, T_NUMBER, T_STAR, T_OPEN, T_CLOSE, T_POWER, T_OTHER };

struct Lexeme {
    Token token;
    char letter;
    int number;
};

// A digit right after '^' (or after such a digit) is part of an exponent; elsewhere it is a
// generator ('0' the step without a crossing).
struct Lexer {
    const char* cursor;
    bool after_power = false;

    Lexeme next() {
        while (*cursor == ' ' || *cursor == '\t') cursor++;
        char c = *cursor;
        if (!c) return {T_END, 0, 0};
        cursor++;
        if (is_letter(c)) {
            after_power = false;
            return {T_GENERATOR, c, 0};
        }
        if (is_digit(c)) return after_power ? Lexeme{T_NUMBER, c, c - '0'} : Lexeme{T_GENERATOR, c, 0};
        if (c == '^') {
            after_power = true;
            return {T_POWER, c, 0};
        }
        after_power = false;
        switch (c) {
        case '*': return {T_STAR, c, 0};
        case '(': return {T_OPEN, c, 0};
        case ')': return {T_CLOSE, c, 0};
        default: return {T_OTHER, c, 0};
        }
    }
};

// ---- Parser ----
//
// Grammar (values are letter strings, the exponent an integer):
//   start: expr                 the expansion, handed to the final step
//   expr: GENERATOR             the letter
//       | expr '*' expr         the two joined (left-associative)
//       | '(' expr ')'          the inner string
//       | expr '^' number       the string repeated number times (empty below 1)
//   number: DIGIT | number DIGIT
// '^' binds tighter than '*' and applies left to right. The automaton is the LALR(1) machine of
// the grammar with those precedences, reducing by default; so the start rule is reduced (and the
// braid built) as soon as the expression cannot go on, before a stray token is seen as an error.
// Powers are bounded before they are expanded: an exponent above kMaxBraidPower, or a string
// longer than the letter limit, ends the parse.
struct PoolText {
    char* text = nullptr;
    long length = 0;
};

struct Entry {
    int state;
    PoolText value;
    long number;
};

enum Rule { R_START = 1, R_GENERATOR, R_PRODUCT, R_BRACKET, R_POWER, R_DIGIT, R_DIGITS };
constexpr int kRuleLength[] = {0, 1, 1, 3, 3, 3, 1, 2};
constexpr int kAccept = -1;
constexpr int kError = -2;
int reduce_by(Rule r) { return -10 - r; }

int action(int state, Token t) {
    switch (state) {
    case 0: case 2: case 7:
        if (t == T_GENERATOR) return 1;
        if (t == T_OPEN) return 2;
        return kError;
    case 1: return reduce_by(R_GENERATOR);
    case 3: return t == T_END ? kAccept : kError;
    case 4:
        if (t == T_STAR) return 7;
        if (t == T_POWER) return 8;
        return reduce_by(R_START);
    case 5:
        if (t == T_CLOSE) return 9;
        if (t == T_STAR) return 7;
        if (t == T_POWER) return 8;
        return kError;
    case 8: return t == T_NUMBER ? 11 : kError;
    case 9: return reduce_by(R_BRACKET);
    case 10: return t == T_POWER ? 8 : reduce_by(R_PRODUCT);
    case 11: return reduce_by(R_DIGIT);
    case 12: return t == T_NUMBER ? 13 : reduce_by(R_POWER);
    case 13: return reduce_by(R_DIGITS);
    }
    return kError;
}

int goto_state(int state, Rule r) {
    if (r == R_START) return 3;
    if (r == R_DIGIT || r == R_DIGITS) return 12;
    switch (state) {
    case 0: return 4;
    case 2: return 5;
    case 7: return 10;
    }
    return -1;
}

void braid_error(const char* text) { print_format(" *** Braid error: %s\n", text); }

// Runs the automaton; final_step gets the expansion when the start rule is reduced. True when the
// whole text parsed.
bool parse_braid_text(const char* text, long letter_limit, const std::function<void(const PoolText&)>& final_step) {
    ParseStack<Entry> stack;
    stack.push(Entry{0, {}, 0});
    Lexer lexer{text};
    Lexeme look = lexer.next();
    for (;;) {
        int a = action(stack.from_top(0).state, look.token);
        if (a == kError) {
            braid_error("parse error");
            return false;
        }
        if (a == kAccept) return true;
        if (a >= 0) {
            Entry e{a, {}, look.number};
            if (look.token == T_GENERATOR) {
                e.value = PoolText{parse_pool_alloc(2), 1};
                if (!e.value.text) {
                    braid_error("Couldn't get memory during parsing");
                    return false;
                }
                e.value.text[0] = look.letter;
            }
            if (!stack.push(e)) {
                braid_error("parser stack overflow");
                return false;
            }
            look = lexer.next();
            continue;
        }
        Rule r = static_cast<Rule>(-10 - a);
        int n = kRuleLength[r];
        Entry result{0, stack.from_top(n - 1).value, 0};
        switch (r) {
        case R_START: final_step(result.value); break;
        case R_GENERATOR: break;
        case R_BRACKET: result.value = stack.from_top(1).value; break;
        case R_DIGIT: result.number = stack.from_top(0).number; break;
        case R_DIGITS:
            result.number = 10 * stack.from_top(1).number + stack.from_top(0).number;
            if (result.number > kMaxBraidPower) {
                print_format(" *** Braid error: power above %d\n", kMaxBraidPower);
                return false;
            }
            break;
        case R_PRODUCT:
        case R_POWER: {
            const PoolText& left = stack.from_top(2).value;
            long times = r == R_POWER ? stack.from_top(0).number : 1;
            const PoolText* right = r == R_PRODUCT ? &stack.from_top(0).value : &left;
            long length = r == R_PRODUCT ? left.length + right->length : (times < 1 ? 0 : left.length * times);
            if (length > letter_limit) {
                print_format(" *** Braid error: expansion of %ld letters is beyond the bead limit (%ld)\n", length,
                             letter_limit);
                return false;
            }
            char* t = parse_pool_alloc(static_cast<std::size_t>(length) + 1);
            if (!t) {
                braid_error("Couldn't get memory during parsing");
                return false;
            }
            if (r == R_PRODUCT) {
                std::memcpy(t, left.text, left.length);
                std::memcpy(t + left.length, right->text, right->length);
            } else {
                for (long k = 0; k < times; k++) std::memcpy(t + k * left.length, left.text, left.length);
            }
            result.value = PoolText{t, length};
            break;
        }
        }
        stack.pop(n);
        result.state = goto_state(stack.from_top(0).state, r);
        if (!stack.push(result)) {
            braid_error("parser stack overflow");
            return false;
        }
    }
}

// Strands a word needs: the generator of letter k (a or A is 1) crosses strands k and k + 1.
int strands_needed(const std::string& word) {
    int n = 0;
    for (char c : word) {
        int need = is_lower(c) ? c - 'a' + 2 : is_upper(c) ? c - 'A' + 2 : 1;
        if (need > n) n = need;
    }
    return n;
}

// The final step: checks the letters and builds the strands.
bool build_expanded_word(const std::string& word, int strands) {
    for (char c : word) {
        if (!is_letter(c) && c != '0') {
            report_message("!syntax error in braid word");
            return false;
        }
    }
    int used = strands_needed(word);
    if (strands > used) used = strands;
    if (!braid_strands_to_knot(used, static_cast<int>(word.size()), word.c_str())) return false;
    if (params.verbose >= 2) {
        print_format("%d string braid with %d generators (%d beads)\n", used, static_cast<int>(word.size()),
                     knot.bead_count);
        print_std_string(word + "\n");
    }
    return true;
}

// The letter limit of a build with the quality's paths: a strand gains at least one bead per
// letter, and a step may not start beyond braid_bead_limit, so a longer word can never be built.
long letter_limit_for(char quality) {
    long limit = static_cast<long>(knot.bead_capacity) - longest_path_of(quality) - 2;
    return limit < 0 ? 0 : limit;
}

}  // namespace

std::string preprocess_braid_word(char* word) {
    for (char* s = word; *s; s++) {
        if (*s == '[') *s = '(';
        if (*s == ']') *s = ')';
        if (*s == '@') *s = '^';
    }
    std::size_t length = std::strlen(word);
    if (length <= 1) return word;
    std::string out;
    out.reserve(2 * length);
    for (std::size_t k = 0; k < length; k++) {
        char c = word[k], next = word[k + 1];
        out += c;
        if ((is_letter(next) || next == '(') && c != '(' && c != '^' && c != '*') out += '*';
    }
    return out;
}

BraidExpansion expand_braid_word(const char* word, int letter_limit) {
    std::string copy = word;
    std::string text = preprocess_braid_word(&copy[0]);
    BraidExpansion e;
    e.parsed = parse_braid_text(text.c_str(), letter_limit, [&e](const PoolText& v) {
        e.reached = true;
        e.letters.assign(v.text ? v.text : "", static_cast<std::size_t>(v.length));
    });
    parse_pool_free_all();
    return e;
}

bool braid_strands_to_knot(int strands, int length, const char* expanded_word) {
    if (requested_quality != braid_quality) choose_paths(requested_quality);
    // A build before any quality was chosen, or with a letter that has no paths, uses the luxo ones.
    if (bead_paths[BRAID_STRAIGHT_PATH].empty() || bead_paths[BRAID_LEFT_PATH].empty() ||
        bead_paths[BRAID_RIGHT_PATH].empty())
        choose_paths('l');
    braid_bead_limit = knot.bead_capacity - longest_path(bead_paths) - 2;
    // Centres the braid on the origin.
    braid_origin = Vec3{-(braid_hspace.x * (strands - 1) + braid_vspace.x * length) / 2,
                        -(braid_hspace.y * (strands - 1) + braid_vspace.y * length) / 2,
                        -(braid_hspace.z * (strands - 1) + braid_vspace.z * length) / 2};
    if (params.Debug) {
        std::printf("hspace is %.3f %.3f %.3f\n", braid_hspace.x, braid_hspace.y, braid_hspace.z);
        std::printf("vspace is %.3f %.3f %.3f\n", braid_vspace.x, braid_vspace.y, braid_vspace.z);
        std::printf("origin is %.3f %.3f %.3f\n", braid_origin.x, braid_origin.y, braid_origin.z);
        std::fflush(stdout);
    }
    if (strands > knot.component_capacity) {
        // An error, so that it counts as a complaint and a repeated failure is not silenced.
        report_message("!too many strings in braid to make knot");
        return false;
    }
    delete_component(0, "all", 1);
    for (int i = 0; i < strands; i++) {
        // Also a word with few letters on many strands stays inside the arrays.
        if (knot.bead_count > braid_bead_limit) {
            report_formatted_int("!too many beads in braid, limit is %d", braid_bead_limit);
            delete_component(0, "all", 1);
            return false;
        }
        int first = knot.bead_count;
        knot.bead_positions[first] = Vec3{braid_origin.x + i * braid_hspace.x, braid_origin.y + i * braid_hspace.y,
                                          braid_origin.z + i * braid_hspace.z};
        knot.bead_velocities[first] = Vec3{0, 0, 0};
        knot.bead_forces[first] = Vec3{0, 0, 0};
        knot.bead_count++;
        int position = i;
        for (int k = 0; k < length; k++) {
            if (knot.bead_count > braid_bead_limit) {
                report_formatted_int("!too many beads in braid, limit is %d", braid_bead_limit);
                delete_component(0, "all", 1);
                return false;
            }
            char c = expanded_word[k];
            int generator = is_lower(c) ? c - 'a' : is_upper(c) ? c - 'A' : -1;
            const std::vector<Vec3>* path = &bead_paths[BRAID_STRAIGHT_PATH];
            if (generator >= 0 && position == generator) {
                path = &bead_paths[BRAID_RIGHT_PATH];
                position = generator + 1;
            } else if (generator >= 0 && position == generator + 1) {
                path = &bead_paths[BRAID_LEFT_PATH];
                position = generator;
            }
            double z_sign = is_upper(c) ? -1.0 : 1.0;
            Vec3 base = knot.bead_positions[knot.bead_count - 1];
            for (std::size_t j = 1; j < path->size(); j++) {
                const Vec3& d = (*path)[j];
                int b = knot.bead_count++;
                knot.bead_positions[b] = Vec3{base.x + d.x, base.y + d.y, base.z + z_sign * d.z};
                knot.bead_velocities[b] = Vec3{0, 0, 0};
                knot.bead_forces[b] = Vec3{0, 0, 0};
            }
        }
        ComponentRecord& record = knot.component_table[knot.component_count++];
        record.first_bead = first;
        record.last_bead = knot.bead_count - 1;
        record.closed = 0;
    }
    rebuild_bead_links();
    params.dirty = 1;
    knot_changed();
    return true;
}

bool build_braid_knot(char quality, int strands, int tex_given, const char* tex_file, const char* tex_macro,
                      char* word) {
    requested_quality = quality;
    std::string text = preprocess_braid_word(word);
    if (params.Debug) {
        print_format("quality = %c, nstr = %d ", quality, strands);
        if (tex_given) print_format("TeXfile = %s, TeXmacro = %s", tex_file, tex_macro);
        print_text("\n");
        print_std_string(std::string("Braid word: ") + word + "\n");
        print_std_string("Preprocessed: " + text + "\n");
    }
    bool built = false;
    parse_braid_text(text.c_str(), letter_limit_for(quality), [&](const PoolText& v) {
        built = build_expanded_word(std::string(v.text ? v.text : "", static_cast<std::size_t>(v.length)), strands);
    });
    if (tex_given) write_braid_tex(word, tex_file, tex_macro);
    parse_pool_free_all();
    return built;
}

// sigma_k is the k-th standard generator (a is sigma_1); an inverse is written with exponent -1,
// and a power of an inverse with the negated exponent.
void write_braid_tex(const char* word, const char* tex_file, const char* tex_macro) {
    std::string name = tex_file ? tex_file : "";
    if (!has_suffix_nocase(".tex", name.c_str())) name += ".tex";
    FILE* stream = nullptr;
    if (!open_file_on_search_path(name.c_str(), "a", &stream)) return;
    std::string tex = std::string("\\def\\") + (tex_macro ? tex_macro : "") + "{$ ";
    for (std::size_t k = 0; word[k]; k++) {
        char c = word[k];
        if (c == '(' || c == '[') {
            tex += "(";
        } else if (c == ')' || c == ']') {
            tex += ")";
        } else if (c == '*') {
            tex += " \\relax ";
        } else if (is_letter(c)) {
            tex += format_to_string("\\sigma_{%d}", is_lower(c) ? c - 'a' + 1 : c - 'A' + 1);
            if (is_upper(c) && word[k + 1] != '^') tex += "^{-1} ";
        } else if (c == '^') {
            // Only a power of the inverse letter itself is negated: (AB)^2 is (A B)^{2}.
            tex += "^{";
            if (k > 0 && is_upper(word[k - 1])) tex += "-";
            while (is_digit(word[k + 1])) tex += word[++k];
            tex += "}";
        }
    }
    tex += " $}\n";
    std::fputs(tex.c_str(), stream);
    if (close_file(stream)) print_format("TeX written to file `%s'.\n", name.c_str());
}

void set_braid_path(BraidPath path, const Vec3* points, int n) {
    if (path < BRAID_LEFT_PATH || path > BRAID_STRAIGHT_PATH) return;
    bead_paths[path].assign(points, points + (n > 0 ? n : 0));
}
