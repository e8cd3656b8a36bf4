// The rational knot slot table (its order is part of the distance data format), the names table
// and the fraction lookups; errors are recorded with set_distance_error.
#include "invariants/rational_knots.h"

#include <cstdio>
#include <cstdlib>

#include "invariants/knot_distance.h"

// Builds a fixed table of fractions p/q, with separate slots for a knot and its mirror image where
// they differ, and answers lookups by fraction and by name. The first call that needs the table
// fills the slots: a classical list up to 10 crossings, then enumerated fractions for 11 to 13. It
// then builds a grouped name index over those slots. find_rational_knot accepts any equivalent
// fraction but searches only the arrays it is given and does not fill them, so
// fill_rational_knot_table must run before the global ones are passed. rational_knot_name fills on
// demand but matches only the stored p and q.
RationalKnotSlots rational_knot_slots;

namespace {

std::vector<RationalKnotName> names_table;
uint16_t group_starts[kNameGroups];
// One-shot request from rational_knot_name_paren, consumed by the next rational_knot_name call.
bool next_name_parenthesised = false;

// Same knot: the same p and q' congruent to q or to its inverse modulo p (mirror images differ).
bool same_knot(int p, int q, int q2) {
    // Widened because the product a * b can exceed an int.
    long long a = q, b = q2;
    return (a - b) % p == 0 || (a * b - 1) % p == 0;
}

// Walks every composition of n with an odd number of parts, by length and then lexicographically.
void compositions(int n, int k, std::vector<int>& seq, int left, std::vector<std::vector<int>>& out) {
    // One call yields the compositions of exactly k parts, and the caller steps k through the odd
    // lengths. The last part is forced to be whatever is left.
    if (int(seq.size()) == k - 1) {
        if (left >= 1) {
            seq.push_back(left);
            out.push_back(seq);
            seq.pop_back();
        }
        return;
    }
    int rest = k - 1 - int(seq.size());  // parts still to come after this one
    // Keeps at least 1 for each later part: with n = 5 and k = 3 the first part runs from 1 to 3.
    for (int a = 1; a <= left - rest; ++a) {
        seq.push_back(a);
        compositions(n, k, seq, left - a, out);
        seq.pop_back();
    }
}

// Replaces a fraction by the equivalent one that the enumeration lists, so that slots hold one
// agreed form. For example 7/2 has 5 crossings and becomes 7/4, since 2 * 4 = 8 is 1 modulo 7. A
// fraction with no match comes back unchanged.
std::pair<int, int> standard_of(int p, int q) {
    int n = Nxings(p, q, nullptr);
    for (auto& f : enumerate_rational_knots(n))
        if (f.first == p && same_knot(p, q, f.second)) return f;
    return {p, q};
}

// number is 100 * crossings + index, so 502 is 5.2. A q of 0 marks a knot without a fraction, and
// amphichiral means that the mirror image gets no slot of its own.
struct Classical {
    int number, p, q;
    bool amphichiral;
};

}  // namespace

// p/q = a1 + 1/(a2 + ... + 1/ak), built from the last term; even p is a two-component link.
std::vector<std::pair<int, int>> enumerate_rational_knots(int n) {
    std::vector<std::pair<int, int>> out;
    if (n < 1) return out;
    // Odd lengths suffice: a last term a > 1 can be written as a - 1, 1, which changes the parity
    // but not the value.
    for (int k = 1; k <= n; k += 2) {
        std::vector<std::vector<int>> seqs;
        std::vector<int> seq;
        compositions(n, k, seq, n, seqs);
        for (auto& s : seqs) {
            long long p = s.back(), q = 1;
            for (int i = k - 2; i >= 0; --i) {
                long long np = s[i] * p + q;
                q = p;
                p = np;
            }
            if (p % 2 == 0) continue;
            bool repeat = false;
            // The first form met stays as the representative. For n = 5, 7/5 comes from 1,2,2, and
            // 7/3 from 2,2,1 is then dropped because 3 * 5 - 1 = 14 is divisible by 7.
            for (auto& f : out)
                if (f.first == p && same_knot(int(p), int(q), f.second)) repeat = true;
            if (!repeat) out.push_back({int(p), int(q)});
        }
    }
    return out;
}

void fill_rational_knot_table() {
    static const Classical classical[] = {
        {301, 3, 1, false}, {401, 5, 3, true}, {501, 5, 1, false}, {502, 7, 5, false}, {601, 9, 7, false},
        {602, 11, 4, false}, {603, 13, 8, true},
        {701, 7, 1, false}, {702, 11, 9, false}, {703, 13, 10, false}, {704, 15, 4, false}, {705, 17, 7, false},
        {706, 19, 11, false}, {707, 21, 8, false},
        {801, 13, 11, false}, {802, 17, 6, false}, {803, 17, 13, true}, {804, 19, 5, false}, {805, 21, 0, false},
        {806, 23, 10, false}, {807, 23, 18, false}, {808, 25, 14, false}, {809, 25, 18, true}, {810, 27, 0, false},
        {811, 27, 19, false}, {812, 29, 17, true}, {813, 29, 18, false}, {814, 31, 12, false}, {815, 33, 0, false},
        {816, 35, 0, false}, {817, 37, 0, false}, {818, 45, 0, false}, {819, 3, 0, false}, {820, 9, 0, false},
        {821, 15, 0, false},
        {901, 9, 1, false}, {902, 15, 13, false}, {903, 19, 16, false}, {904, 21, 17, false}, {905, 23, 6, false},
        {906, 27, 11, false}, {907, 29, 13, false}, {908, 31, 17, false}, {909, 31, 9, false}, {910, 33, 10, false},
        {911, 33, 26, false}, {912, 35, 27, false}, {913, 37, 26, false}, {914, 37, 14, false}, {915, 39, 22, false},
        {917, 39, 14, false}, {918, 41, 29, false}, {919, 41, 16, false}, {920, 41, 15, false}, {921, 43, 18, false},
        {923, 45, 19, false}, {926, 47, 34, false}, {927, 49, 31, false}, {931, 55, 21, false},
        {1001, 17, 15, false}, {1002, 23, 8, false}, {1003, 25, 21, false}, {1004, 27, 7, false}, {1005, 33, 28, false},
        {1006, 37, 16, false}, {1007, 43, 35, false}, {1008, 29, 6, false}, {1009, 39, 32, false}, {1010, 45, 17, false},
        {1011, 43, 13, false}, {1012, 47, 36, false}, {1013, 53, 41, false}, {1014, 57, 22, false}, {1015, 43, 34, false},
        {1016, 47, 37, false}, {1017, 41, 32, true}, {1018, 55, 23, false}, {1019, 51, 14, false}, {1020, 35, 16, false},
        {1021, 45, 31, false}, {1022, 49, 34, false}, {1023, 59, 23, false}, {1024, 55, 39, false}, {1025, 65, 24, false},
        {1026, 61, 17, false}, {1027, 71, 50, false}, {1028, 53, 19, false}, {1029, 63, 26, false}, {1030, 67, 49, false},
        {1031, 57, 25, false}, {1032, 69, 50, false}, {1033, 65, 47, true}, {1034, 37, 20, false}, {1035, 49, 27, false},
        {1036, 51, 20, false}, {1037, 53, 30, true}, {1038, 59, 25, false}, {1039, 61, 22, false}, {1040, 75, 44, false},
        {1041, 71, 41, false}, {1042, 81, 31, false}, {1043, 73, 46, true}, {1044, 79, 30, false}, {1045, 89, 55, true},
    };
    // The table is built once, so the reference returned by rational_knot_names stays valid.
    static bool filled = false;
    if (filled) return;
    filled = true;
    RationalKnotSlots& t = rational_knot_slots;
    for (int i = 0; i < kRationalSlots; ++i) t.slot_p[i] = t.slot_q[i] = 0;
    struct Named {
        int slot, crossings, index;
        bool star;
    };
    std::vector<Named> named;
    t.slot_p[0] = 1;
    t.slot_q[0] = 1;
    named.push_back({0, 0, 1, false});
    // First slot of each crossing number. The blocks are wider than their contents in places: 6
    // crossings fill slots 8 to 12, and 13 to 15 stay 0/0.
    static const int first_slot[11] = {0, 0, 0, 1, 3, 4, 8, 16, 32, 80, 146};
    int slot = 0, crossings = 0;
    for (const Classical& c : classical) {
        int cr = c.number / 100, index = c.number % 100;
        if (cr != crossings) {
            crossings = cr;
            slot = first_slot[cr];
        }
        // A non-rational knot takes two slots to keep the later numbers in place, but it gets no
        // name entry.
        if (c.q == 0) {
            for (int k = 0; k < 2; ++k, ++slot) {
                t.slot_p[slot] = c.p;
                t.slot_q[slot] = kPlaceholderQ;
            }
            continue;
        }
        t.slot_p[slot] = c.p;
        t.slot_q[slot] = c.q;
        named.push_back({slot++, cr, index, false});
        if (!c.amphichiral) {
            // The mirror image of p/q is p/(p - q): 5.2 is 7/5, its mirror 7/2, stored as 7/4. For
            // an amphichiral knot both are the same knot, as with 5/3 and 5/2.
            std::pair<int, int> m = standard_of(c.p, c.p - c.q);
            t.slot_p[slot] = m.first;
            t.slot_q[slot] = m.second;
            named.push_back({slot++, cr, index, true});
        }
    }
    slot = 277;
    for (int n = 11; n <= 13; ++n)
        for (auto& f : enumerate_rational_knots(n)) {
            t.slot_p[slot] = f.first;
            t.slot_q[slot] = f.second;
            named.push_back({slot++, 0, 0, false});
        }
    static const struct { int p, q, c, i; bool star; } beyond[] = {
        {11, 1, 11, 1, false}, {11, 10, 11, 1, true}, {19, 17, 11, 2, false}, {21, 19, 12, 2, false},
        {13, 1, 13, 1, false}, {13, 12, 13, 1, true}, {23, 21, 13, 2, false},
    };
    // Compares the stored p and q literally, so an equivalent but different fraction in this list
    // would leave its entry unnamed.
    for (Named& nm : named)
        for (auto& b : beyond)
            if (t.slot_p[nm.slot] == b.p && t.slot_q[nm.slot] == b.q) nm = {nm.slot, b.c, b.i, b.star};
    // Names grouped by (q mod p) mod 47, each group in slot order.
    names_table.clear();
    for (int g = 0; g < kNameGroups; ++g) {
        group_starts[g] = static_cast<uint16_t>(names_table.size());
        for (const Named& nm : named) {
            int p = t.slot_p[nm.slot], q = t.slot_q[nm.slot];
            if ((q % p) % kNameGroups != g) continue;
            // An unnamed entry stores 0 crossings; 3.1* is stored as 0x83.
            uint8_t cr = static_cast<uint8_t>((nm.index ? nm.crossings : 0) | (nm.star ? 0x80 : 0));
            names_table.push_back({uint16_t(p), uint16_t(q), uint8_t(nm.index), cr});
        }
    }
    // The zero name_p ends the scan in rational_knot_name.
    names_table.push_back({0, 0, 0, 0});
}

const std::vector<RationalKnotName>& rational_knot_names() {
    fill_rational_knot_table();
    return names_table;
}

bool rational_knot_name(std::string* name_out, std::string* command_out, int flags, int p, int q) {
    // Read and cleared before any return, so a failed lookup cannot pass the request on to a later
    // call.
    bool paren = next_name_parenthesised;
    next_name_parenthesised = false;
    fill_rational_knot_table();
    // Must precede the modulo below: p = 0 would divide by zero, and a negative q could give a
    // negative group.
    if (p <= 0 || q < 0) return false;
    size_t i = group_starts[(q % p) % kNameGroups];
    // Starts at the group but does not stop at its end, so a miss runs on to the end entry.
    for (; i < names_table.size() && names_table[i].name_p != 0; ++i) {
        const RationalKnotName& e = names_table[i];
        // Only the stored form matches: 7/4 is found, the equivalent 7/2 is not.
        if (e.name_p != p || e.name_q != q) continue;
        char buf[64];
        int c = e.name_crossings & 0x7f, idx = e.name_index;
        bool star = e.name_crossings & 0x80;
        // 7/4 gives "7/4  5.2*", or "7/4 (5.2*)" when parenthesised.
        if (idx) std::snprintf(buf, sizeof buf, paren ? "%d/%d (%d.%d%s)" : "%d/%d  %d.%d%s", p, q, c, idx, star ? "*" : "");
        else std::snprintf(buf, sizeof buf, "S(%d,%d)", p, q);
        if (name_out) *name_out = buf;
        if (command_out) {
            // The load form needs both the flag bit and a classical name; otherwise the command
            // builds the tangle from the fraction.
            if ((flags & 0x100) && idx) std::snprintf(buf, sizeof buf, "load %d.%d%s", c, idx, star ? ";refl z" : "");
            else std::snprintf(buf, sizeof buf, "tangle (%d/%d)", p, q);
            *command_out = buf;
        }
        return true;
    }
    return false;
}

bool rational_knot_name_paren(std::string* name_out, int p, int q) {
    next_name_parenthesised = true;
    return rational_knot_name(name_out, nullptr, 0, p, q);
}

int find_rational_knot(const int* slot_p, const int* slot_q, int* p, int* q, bool* ok) {
    // Moves the sign to q, in the caller's variables too.
    if (*p < 0) {
        *p = -*p;
        *q = -*q;
    }
    long long P0 = *p, Q0 = *q;
    for (int k = 0; k < kRationalSlots; ++k) {
        int P = slot_p[k], Q = slot_q[k];
        // An empty 0/0 slot would satisfy the cross product below for every input.
        if ((P == 0 && Q == 0) || Q == kPlaceholderQ) continue;
        // Equal as fractions, so an unreduced 14/10 finds 7/5; p and q are left as given.
        if (Q0 * P == P0 * Q) return k;
        // Equivalent modulo p: 7/2 finds the slot of 7/4, and q is rewritten to 4 so that the name
        // lookup can match it.
        if (P == P0 && P0 != 0 && ((Q0 - Q) % P0 == 0 || (Q0 * Q - 1) % P0 == 0)) {
            *q = Q;
            return k;
        }
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "rational knot %d/%d not found in database", *p, *q);
    set_distance_error(buf);
    // ok is written only on failure, so the caller must set it to true first. The returned 0 is
    // also the slot of 1/1, and only ok tells the two apart.
    if (ok) *ok = false;
    return 0;
}

// Crossing number of a two-bridge knot: the sum of the continued-fraction terms of p/q.
int Nxings(int p, int q, bool* ok) {
    if (p == 0 && q == 0) {
        set_distance_error("Nxings called with 0, 0");
        if (ok) *ok = false;
        return 0;
    }
    if (p == 0 || q == 0) return 0;
    long long a = std::llabs(p), b = std::llabs(q);
    // Without this case 1/1, the unknot, would count 1 crossing.
    if (b == 1) return a == 1 ? 0 : int(a);
    long long sum = 0;
    for (int steps = 0; steps < 1024; ++steps) {
        // Euclid's algorithm, adding up the quotients: 7/5 gives 1 + 2 + 2 = 5.
        sum += a / b;
        long long r = a % b;
        if (r == 0) return int(sum);
        a = b;
        b = r;
    }
    set_distance_error("mistake in Nxings()");
    if (ok) *ok = false;
    return 1;
}
