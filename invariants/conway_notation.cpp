// Owns the table of basic polyhedra and the translation of Conway notation into tangle-calculator
// strings: the prefix scan, the normaliser and the LALR(1) parser of the tangle part.
#include "invariants/conway_notation.h"

#include <cstdio>
#include <cstring>

#include "core/output.h"
#include "invariants/parse_pool.h"
#include "invariants/parse_stack.h"

PolyhedronTable polyhedron_table = {};

void init_polyhedra_table() {
    if (polyhedron_table.count > 0) return;
    struct Row {
        char letter;
        int vertices, dots;
    };
    static const Row rows[kPolyhedronRoom] = {{'N', 1, 1},  {'S', 3, 1},  {'a', 6, 1},  {'b', 6, 2},
                                              {'c', 6, 3},  {'f', 8, 1},  {'g', 9, 1},  {'h', 10, 1},
                                              {'j', 10, 2}, {'k', 10, 3}, {'m', 11, 1}};
    for (const Row& r : rows) {
        Polyhedron& p = polyhedron_table.entries[polyhedron_table.count++];
        p.vertices = r.vertices;
        p.dots = r.dots;
        p.letter = r.letter;
        int n = std::snprintf(p.name, sizeof p.name, "%d", r.vertices);
        for (int k = 0; k < r.dots && n < static_cast<int>(sizeof p.name) - 1; k++) p.name[n++] = '*';
        p.name[n] = '\0';
    }
}

int polyhedron_by_letter(char* name_out, char letter) {
    init_polyhedra_table();
    for (int k = 0; k < polyhedron_table.count; k++) {
        const Polyhedron& p = polyhedron_table.entries[k];
        if (p.letter != letter) continue;
        if (name_out) std::strcpy(name_out, p.name);
        return p.vertices;
    }
    return 0;
}

namespace {

void conway_message(const char* text) { print_format("conway: %s\n", text); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_tangle_letter(char c) { return c >= 'A' && c <= 'L'; }

// ---- Prefix scan and the choice of polyhedron ----
//
// A notation is a polyhedron prefix (digits and stars, e.g. 6**) and a tangle part whose '.' and
// ':' separate the tangles of the polyhedron's vertices (':' stands for two separators). Without a
// prefix a notation with no separators is one tangle in 1*, and one with separators fills 6*, or
// 6** when it starts with a dot.
struct PolyhedronChoice {
    bool error = false;
    int vertices = 0;
    int letter = '^';  // none found
    int skip = 0;      // characters of the prefix
    int tangle_dots = 0;
};

PolyhedronChoice choose_polyhedron(const char* notation) {
    PolyhedronChoice choice;
    int state = 0, digits = 0, stars = 0;
    bool leading_dot = false;
    for (const char* s = notation; *s; s++) {
        char c = *s;
        if (is_digit(c)) {
            if (state <= 1) {
                digits++;
                state = 1;
            } else {
                state = 3;
            }
        } else if (c == ':') {
            choice.tangle_dots += 2;
            state = 3;
        } else if (c == '.') {
            if (state == 0) leading_dot = true;
            choice.tangle_dots += 1;
            state = 3;
        } else if (c == '*') {
            if (state == 0) {
                conway_message("Invalid polyhedron specification");
                choice.error = true;
                stars++;
                state = 2;
            } else if (state <= 2) {
                stars++;
                state = 2;
            }
        } else {
            state = 3;
        }
    }
    int dots;
    if (digits > 0 && stars > 0) {
        // The vertex count saturates: no table entry is near the cap, so the lookup refuses it.
        long vertices = 0;
        for (int k = 0; k < digits; k++) {
            vertices = 10 * vertices + (notation[k] - '0');
            if (vertices > 1000000) vertices = 1000000;
        }
        choice.vertices = static_cast<int>(vertices);
        dots = stars;
        choice.skip = digits + stars;
        if (choice.tangle_dots >= choice.vertices) {
            conway_message("Too many dots for indicated polyhedron type");
            choice.error = true;
        }
    } else if (choice.tangle_dots == 0) {
        choice.vertices = 1;
        dots = 1;
    } else {
        choice.vertices = 6;
        dots = 1;
        if (leading_dot) {
            dots = 2;
            choice.skip = 1;
            choice.tangle_dots -= 1;
        }
        if (choice.tangle_dots >= 6) {
            conway_message("Too many dots for indicated polyhedron type");
            choice.error = true;
        }
    }
    init_polyhedra_table();
    for (int k = 0; k < polyhedron_table.count; k++) {
        const Polyhedron& p = polyhedron_table.entries[k];
        if (p.vertices == choice.vertices && p.dots == dots) choice.letter = p.letter;
    }
    if (choice.letter == '^') {
        conway_message("Unknown polyhedron.");
        choice.error = true;
    } else if (choice.letter == 'c') {
        // The calculator reads 'c' as its cube operator, and no template file stands behind 6***:
        // the notation would silently build a different link.
        conway_message("6*** is not available");
        choice.error = true;
    }
    return choice;
}

// ---- Normaliser ----
//
// Makes the products explicit (23 is 2*3, (3,2)2 is (3,2)*2) and turns the separators into single
// dots with an explicit tangle 1 where a vertex is left empty (2:2 is 2.1.2), then pads with ".1"
// so that every vertex of the polyhedron receives a tangle. The text can grow four characters per
// input character (a ':' after a separator is "1.1."), so it is built in a string of its own size.
bool ends_product_operand(char c) { return is_digit(c) || is_tangle_letter(c) || c == ')' || c == '+' || c == '-'; }
bool starts_product_operand(char c) { return is_digit(c) || is_tangle_letter(c) || c == '('; }

std::string normalise_tangle_part(char* rest, int padding) {
    std::string out;
    int length = static_cast<int>(std::strlen(rest));
    if (length == 0) {
        out = "1";
    } else {
        for (int k = 0; k < length; k++) {
            if (rest[k] == '[') rest[k] = '(';
            if (rest[k] == ']') rest[k] = ')';
        }
        if (length == 1) {
            out = rest;
        } else {
            for (int k = 0; k < length - 1; k++) {
                char c = rest[k];
                bool after_separator = k > 0 && (rest[k - 1] == ':' || rest[k - 1] == '.');
                if (c == ':') {
                    out += after_separator ? "1.1." : ".1.";
                } else if (c == '.') {
                    out += after_separator ? "1." : ".";
                } else {
                    out += c;
                    if (ends_product_operand(c) && starts_product_operand(rest[k + 1])) out += '*';
                }
            }
            out += rest[length - 1];
        }
    }
    for (int k = 0; k < padding; k++) out += ".1";
    return out;
}

// ---- Parser ----
//
// Grammar (values are calculator strings):
//   start: expr END                 expr with the 'n' markers removed, then the polyhedron letter
//   expr: TANGLE                    the tangle character
//       | expr '*' expr             left right "*"            (product)
//       | expr ',' expr             left "r" right "r#"       (ramification; a left side that is
//                                   itself an unbracketed ramification drops its "r")
//       | '(' expr ')'              inner "n"                 (marker: a bracketed ramification
//                                   is not merged)
//       | expr '+' | expr '-'       value "+" / value "-"
//       | expr '.' expr             left right                (the next vertex)
// Binding, tightest first: postfix + and - with infix * (one level, left to right); then ','
// (left); then '.' (left). The automaton below is the LALR(1) machine of this grammar with those
// precedences resolving its conflicts, reducing by default where a state has one reduction.
enum Token { T_END, T_TANGLE, T_DOT, T_COMMA, T_PLUS, T_MINUS, T_STAR, T_OPEN, T_CLOSE, T_OTHER };

struct Lexeme {
    Token token;
    char value;
};

Lexeme next_lexeme(const char*& s) {
    while (*s == ' ' || *s == '\t') s++;
    char c = *s;
    if (!c) return {T_END, 0};
    s++;
    if (is_digit(c) || is_tangle_letter(c) || c == 'i') return {T_TANGLE, c};
    switch (c) {
    case '.': return {T_DOT, c};
    case ',': return {T_COMMA, c};
    case '+': return {T_PLUS, c};
    case '-': return {T_MINUS, c};
    case '*': return {T_STAR, c};
    case '(': return {T_OPEN, c};
    case ')': return {T_CLOSE, c};
    default: return {T_OTHER, c};
    }
}

struct PoolText {
    char* text = nullptr;
    std::size_t length = 0;
};

struct Entry {
    int state;
    PoolText value;
};

// Joins up to four pieces into a new pool string; false when memory is short.
bool join(PoolText* out, std::initializer_list<PoolText> parts) {
    std::size_t n = 0;
    for (const PoolText& p : parts) n += p.length;
    char* t = parse_pool_alloc(n + 1);
    if (!t) return false;
    std::size_t at = 0;
    for (const PoolText& p : parts) {
        if (p.length) std::memcpy(t + at, p.text, p.length);
        at += p.length;
    }
    *out = PoolText{t, n};
    return true;
}

PoolText literal(const char* s) { return PoolText{const_cast<char*>(s), std::strlen(s)}; }

enum Rule { R_START = 1, R_TANGLE, R_PRODUCT, R_RAMIFY, R_BRACKET, R_PLUS, R_MINUS, R_VERTEX };
constexpr int kRuleLength[] = {0, 2, 1, 3, 3, 3, 2, 2, 3};
constexpr int kAccept = -1;
constexpr int kError = -2;

// The action of a state on a token: a state to shift to (>= 0), a reduction (-10 - rule), accept
// or error.
int shift_to(int s) { return s; }
int reduce_by(Rule r) { return -10 - r; }

int action(int state, Token t) {
    switch (state) {
    case 0: case 2: case 8: case 9: case 12:
        if (t == T_TANGLE) return shift_to(1);
        if (t == T_OPEN) return shift_to(2);
        return kError;
    case 1: return reduce_by(R_TANGLE);
    case 3: return kAccept;
    case 4: case 5:
        switch (t) {
        case T_END: return state == 4 ? shift_to(7) : kError;
        case T_CLOSE: return state == 5 ? shift_to(13) : kError;
        case T_STAR: return shift_to(8);
        case T_COMMA: return shift_to(9);
        case T_PLUS: return shift_to(10);
        case T_MINUS: return shift_to(11);
        case T_DOT: return shift_to(12);
        default: return kError;
        }
    case 7: return reduce_by(R_START);
    case 10: return reduce_by(R_PLUS);
    case 11: return reduce_by(R_MINUS);
    case 13: return reduce_by(R_BRACKET);
    case 14: return reduce_by(R_PRODUCT);
    case 15:
        if (t == T_STAR) return shift_to(8);
        if (t == T_PLUS) return shift_to(10);
        if (t == T_MINUS) return shift_to(11);
        return reduce_by(R_RAMIFY);
    case 16:
        if (t == T_STAR) return shift_to(8);
        if (t == T_PLUS) return shift_to(10);
        if (t == T_MINUS) return shift_to(11);
        if (t == T_COMMA) return shift_to(9);
        return reduce_by(R_VERTEX);
    }
    return kError;
}

// The state after reducing to expr (or to start, rule 1) on top of the given state.
int goto_state(int state, Rule r) {
    if (r == R_START) return 3;
    switch (state) {
    case 0: return 4;
    case 2: return 5;
    case 8: return 14;
    case 9: return 15;
    case 12: return 16;
    }
    return -1;
}

bool ends_with_ramification(const PoolText& v) {
    return v.length >= 3 && v.text[v.length - 2] == 'r' && v.text[v.length - 1] == '#';
}

// Runs the automaton over the normalised text. Returns the result, or nothing after a message.
std::optional<std::string> parse_tangle_part(const char* text, char letter) {
    ParseStack<Entry> stack;
    stack.push(Entry{0, {}});
    const char* cursor = text;
    Lexeme look = next_lexeme(cursor);
    std::string result;
    for (;;) {
        int state = stack.from_top(0).state;
        int a = action(state, look.token);
        if (a == kError) {
            conway_message("parse error");
            return std::nullopt;
        }
        if (a == kAccept) return result;
        if (a >= 0) {
            PoolText value;
            if (look.token == T_TANGLE) {
                value = PoolText{parse_pool_alloc(2), 1};
                if (!value.text) {
                    conway_message("Couldn't get memory during parsing");
                    return std::nullopt;
                }
                value.text[0] = look.value;
            }
            if (!stack.push(Entry{a, value})) {
                conway_message("parser stack overflow");
                return std::nullopt;
            }
            look = next_lexeme(cursor);
            continue;
        }
        Rule r = static_cast<Rule>(-10 - a);
        int n = kRuleLength[r];
        // Right-hand side values: v0 the leftmost symbol.
        PoolText v0 = stack.from_top(n - 1).value;
        PoolText v2 = n == 3 ? stack.from_top(0).value : PoolText{};
        PoolText value;
        bool ok = true;
        switch (r) {
        case R_START:
            for (std::size_t k = 0; k < v0.length; k++)
                if (v0.text[k] != 'n') result += v0.text[k];
            result += letter;
            break;
        case R_TANGLE: value = v0; break;
        case R_PRODUCT: ok = join(&value, {v0, v2, literal("*")}); break;
        case R_RAMIFY:
            if (ends_with_ramification(v0))
                ok = join(&value, {v0, v2, literal("r#")});
            else
                ok = join(&value, {v0, literal("r"), v2, literal("r#")});
            break;
        case R_BRACKET: ok = join(&value, {stack.from_top(1).value, literal("n")}); break;
        case R_PLUS: ok = join(&value, {v0, literal("+")}); break;
        case R_MINUS: ok = join(&value, {v0, literal("-")}); break;
        case R_VERTEX: ok = join(&value, {v0, v2}); break;
        }
        if (!ok) {
            conway_message("Couldn't get memory during parsing");
            return std::nullopt;
        }
        stack.pop(n);
        int next = goto_state(stack.from_top(0).state, r);
        if (!stack.push(Entry{next, value})) {
            conway_message("parser stack overflow");
            return std::nullopt;
        }
    }
}

}  // namespace

std::optional<std::string> conway_to_tangle_string(char* notation) {
    PolyhedronChoice choice = choose_polyhedron(notation);
    // After a scan error the choice is not trusted: nothing is normalised or parsed.
    if (choice.error) return std::nullopt;
    std::string normalised =
        normalise_tangle_part(notation + choice.skip, choice.vertices - choice.tangle_dots - 1);
    std::optional<std::string> result = parse_tangle_part(normalised.c_str(), static_cast<char>(choice.letter));
    parse_pool_free_all();
    return result;
}
