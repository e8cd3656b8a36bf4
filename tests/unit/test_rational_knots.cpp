// The rational knot table (slot layout, E(n), mirror slots), the classical names and their
// commands, the lookup of equivalent fractions and the crossing number.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"

namespace {

// Filling first means a test that gets the table here does not depend on another test having run.
const RationalKnotSlots& table() {
    fill_rational_knot_table();
    return rational_knot_slots;
}

// Fractions with the same p give one knot when q and q2 agree mod p or are inverses mod p: 7/4 and
// 7/2 match, as 4 * 2 - 1 = 7. The product is taken in long long so that it does not overflow int;
// p must not be zero.
bool equivalent(int p, int q, int q2) { return (q - q2) % p == 0 || ((long long)q * q2 - 1) % p == 0; }

TEST(RationalKnotTable, EnumerationExamples) {
    using V = std::vector<std::pair<int, int>>;
    // Mirror images count separately, hence both 3/1 and 3/2. But 5/3 stands alone: its mirror 5/2
    // is the same knot, as 3 * 2 leaves 1 mod 5.
    EXPECT_EQ(enumerate_rational_knots(3), (V{{3, 1}, {3, 2}}));
    EXPECT_EQ(enumerate_rational_knots(4), (V{{5, 3}}));
    EXPECT_EQ(enumerate_rational_knots(5), (V{{5, 1}, {7, 4}, {7, 5}, {5, 4}}));
    V e11 = enumerate_rational_knots(11);
    V start(e11.begin(), e11.begin() + 12);
    EXPECT_EQ(start, (V{{11, 1}, {19, 10}, {25, 17}, {29, 22}, {31, 25}, {31, 26}, {29, 25}, {25, 22}, {19, 17}, {11, 10},
                       {37, 15}, {47, 21}}));
    // Known counts of two-bridge knots counted with chirality, crossing numbers 3 to 13.
    const int counts[] = {2, 1, 4, 5, 14, 21, 48, 85, 182, 341, 704};
    for (int n = 3; n <= 13; ++n) EXPECT_EQ(int(enumerate_rational_knots(n).size()), counts[n - 3]) << n;
}

TEST(RationalKnotTable, SlotLayout) {
    const RationalKnotSlots& t = table();
    // Slots keep mirror pairs side by side, unlike E(n): E(5) runs 5/1, 7/4, 7/5, 5/4, while slots
    // 4 to 7 hold 5/1, 5/4, 7/5, 7/4.
    const int first[][2] = {{1, 1}, {3, 1}, {3, 2}, {5, 3}, {5, 1}, {5, 4}, {7, 5}, {7, 4}, {9, 7},
                            {9, 5}, {11, 4}, {11, 7}, {13, 8}};
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(t.slot_p[k], first[k][0]) << k;
        EXPECT_EQ(t.slot_q[k], first[k][1]) << k;
    }
    const int at16[][2] = {{7, 1}, {7, 6}, {11, 9}, {11, 6}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t.slot_p[16 + k], at16[k][0]);
        EXPECT_EQ(t.slot_q[16 + k], at16[k][1]);
    }
    std::set<int> placeholders;
    int knots = 0;
    for (int k = 0; k < kRationalSlots; ++k) {
        // The placeholder test has to come first: slot 39 is a placeholder with p = 21 and would
        // otherwise count as a knot.
        if (t.slot_q[k] == kPlaceholderQ) placeholders.insert(k);
        else if (t.slot_p[k] || t.slot_q[k]) ++knots;
    }
    std::set<int> expected = {39, 40, 48, 49};
    for (int k = 57; k <= 70; ++k) expected.insert(k);
    EXPECT_EQ(placeholders, expected);
    // The unknot in slot 0 plus the 1407 fractions of E(3) to E(13).
    EXPECT_EQ(knots, 1408);
    EXPECT_EQ(t.slot_p[39], 21);
    EXPECT_EQ(t.slot_p[69], 15);
    // First and last slots of the gaps between crossing numbers; the bitwise or is zero only if p
    // and q both are.
    for (int empty : {13, 15, 30, 31, 71, 79, 128, 145, 231, 276}) EXPECT_EQ(t.slot_p[empty] | t.slot_q[empty], 0) << empty;
    EXPECT_EQ(t.slot_p[277], 11);
    EXPECT_EQ(t.slot_q[277], 1);
    EXPECT_EQ(t.slot_p[286], 11);
    EXPECT_EQ(t.slot_q[286], 10);
    EXPECT_NE(t.slot_p[1503], 0);
}

// The classical slots of each crossing number hold exactly the fractions of E(n), and every slot
// is one knot of its crossing number; the second of a chiral pair is the mirror p/(p - q).
TEST(RationalKnotTable, ClassicalPartMatchesTheEnumeration) {
    const RationalKnotSlots& t = table();
    // Crossing number, first slot, last slot inclusive. Eight crossings span 39 slots, 18 of them
    // placeholders, which leaves the 21 fractions of E(8).
    const int ranges[][3] = {{3, 1, 2}, {4, 3, 3}, {5, 4, 7}, {6, 8, 12}, {7, 16, 29}, {8, 32, 70}, {9, 80, 127}, {10, 146, 230}};
    for (auto& r : ranges) {
        std::set<std::pair<int, int>> in_slots, enumerated;
        for (int k = r[1]; k <= r[2]; ++k)
            if (t.slot_q[k] != kPlaceholderQ) {
                in_slots.insert({t.slot_p[k], t.slot_q[k]});
                bool ok = true;
                EXPECT_EQ(Nxings(t.slot_p[k], t.slot_q[k], &ok), r[0]) << k;
            }
        for (auto& f : enumerate_rational_knots(r[0])) enumerated.insert(f);
        EXPECT_EQ(in_slots, enumerated) << r[0];
    }
    std::string name;
    // Stops at the last ten-crossing slot, because mirrors are not neighbours further on: 11/1 is
    // in slot 277 and 11/10 in slot 286.
    for (int k = 1; k < 231; ++k) {
        if (t.slot_q[k] == kPlaceholderQ || !t.slot_p[k]) continue;
        ASSERT_TRUE(rational_knot_name(&name, nullptr, 0, t.slot_p[k], t.slot_q[k])) << k;
        if (name.back() == '*') {
            // Comparing q alone would be too strict: slot 6 holds 7/5, whose mirror is 7/2, while
            // slot 7 stores the equivalent 7/4.
            EXPECT_TRUE(equivalent(t.slot_p[k], t.slot_q[k], t.slot_p[k - 1] - t.slot_q[k - 1])) << k;
        }
    }
}

TEST(RationalKnotNames, NamesAndCommands) {
    struct Case {
        int p, q, flags;
        bool paren;
        const char* name;
        const char* command;
    } cases[] = {
        {1, 1, 0, false, "1/1  0.1", "tangle (1/1)"},
        {3, 1, 0, false, "3/1  3.1", "tangle (3/1)"},
        {3, 2, 0x100, false, "3/2  3.1*", "load 3.1;refl z"},
        {7, 4, 0x100, false, "7/4  5.2*", "load 5.2;refl z"},
        {7, 4, 0, false, "7/4  5.2*", "tangle (7/4)"},
        {7, 4, 0, true, "7/4 (5.2*)", nullptr},
        {5, 3, 0, false, "5/3  4.1", "tangle (5/3)"},
        {7, 5, 0, false, "7/5  5.2", "tangle (7/5)"},
        {25, 17, 0x100, false, "S(25,17)", "tangle (25/17)"},
        {11, 10, 0, false, "11/10  11.1*", "tangle (11/10)"},
        {11, 1, 0x100, false, "11/1  11.1", "load 11.1"},
        {89, 55, 0, false, "89/55  10.45", "tangle (89/55)"},
        {23, 21, 0, true, "23/21 (13.2)", nullptr},
    };
    for (const Case& c : cases) {
        std::string name, command;
        bool found = c.paren ? rational_knot_name_paren(&name, c.p, c.q)
                             : rational_knot_name(&name, &command, c.flags, c.p, c.q);
        ASSERT_TRUE(found) << c.p << "/" << c.q;
        EXPECT_EQ(name, c.name);
        if (c.command) {
            EXPECT_EQ(command, c.command);
        }
    }
    std::string name;
    // 5/2 is the same knot as the stored 5/3, so a caller needs find_rational_knot to get the
    // stored fraction before asking for a name.
    EXPECT_FALSE(rational_knot_name(&name, nullptr, 0, 5, 2));  // only the stored fraction has a name
    EXPECT_FALSE(rational_knot_name(&name, nullptr, 0, 15, 1));
    EXPECT_TRUE(rational_knot_name(&name, nullptr, 0, 3, 1));
    EXPECT_EQ(name, "3/1  3.1") << "the parenthesised form lasts one call";
    EXPECT_EQ(rational_knot_names().size(), 1409u);
}

TEST(RationalKnotLookup, EquivalentFractionsAndErrors) {
    const RationalKnotSlots& t = table();
    struct Case {
        int p, q, slot, stored_q;
    } cases[] = {{5, 2, 3, 3}, {-3, -1, 1, 1}, {7, 2, 7, 4}, {3, 1, 1, 1}, {1, 1, 0, 1}, {11, 1, 277, 1}};
    for (const Case& c : cases) {
        // Working copies, because the lookup writes the stored fraction back through the pointers:
        // 7/2 returns with q = 4, the inverse of 2 mod 7.
        int p = c.p, q = c.q;
        bool ok = true;
        EXPECT_EQ(find_rational_knot(t.slot_p, t.slot_q, &p, &q, &ok), c.slot) << c.p << "/" << c.q;
        EXPECT_EQ(q, c.stored_q);
        EXPECT_TRUE(ok);
    }
    int p = 15, q = 1;
    bool ok = true;
    // Slot 0 is also the right answer for 1/1, so only ok tells a failed lookup from the unknot.
    EXPECT_EQ(find_rational_knot(t.slot_p, t.slot_q, &p, &q, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(distance_error, "rational knot 15/1 not found in database");
}

TEST(RationalKnotCrossings, ContinuedFractionSums) {
    bool ok = true;
    // 7/4 = 1 + 1/(1 + 1/3), and the terms 1 + 1 + 3 add up to 5.
    EXPECT_EQ(Nxings(7, 4, &ok), 5);
    EXPECT_EQ(Nxings(5, 1, &ok), 5);
    EXPECT_EQ(Nxings(1, 1, &ok), 0);
    EXPECT_EQ(Nxings(-7, 4, &ok), 5);
    EXPECT_EQ(Nxings(5, 0, &ok), 0);
    EXPECT_TRUE(ok);
    // 5/0 gives zero too, but with ok still true, so the result alone does not show the error.
    EXPECT_EQ(Nxings(0, 0, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(distance_error, "Nxings called with 0, 0");
}

}  // namespace
