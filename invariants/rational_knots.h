// The table of rational (two-bridge) knots p/q up to 13 crossings, their classical names, the
// lookup of a fraction in any equivalent form, and the crossing number of a fraction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kRationalSlots = 1504;
constexpr int kPlaceholderQ = -3;  // slot_q of a slot that stands for a non-rational knot

struct RationalKnotSlots {
    int slot_p[kRationalSlots];
    int slot_q[kRationalSlots];
};
extern RationalKnotSlots rational_knot_slots;

struct RationalKnotName {
    uint16_t name_p;
    uint16_t name_q;
    uint8_t name_index;      // number within its crossing number, 0 for none
    uint8_t name_crossings;  // bits 0-6 crossing number, bit 7 mirror image (starred)
};
constexpr int kNameGroups = 47;
const std::vector<RationalKnotName>& rational_knot_names();  // 1408 entries then an end entry

void fill_rational_knot_table();
// E(n): the standard fractions of crossing number n, in enumeration order.
std::vector<std::pair<int, int>> enumerate_rational_knots(int n);

bool rational_knot_name(std::string* name_out, std::string* command_out, int flags, int p, int q);
bool rational_knot_name_paren(std::string* name_out, int p, int q);
int find_rational_knot(const int* slot_p, const int* slot_q, int* p, int* q, bool* ok);
int Nxings(int p, int q, bool* ok);
